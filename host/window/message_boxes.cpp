/*
 * Runs the modal box as a handshake between an asking thread and the thread that feeds keys and
 * clicks. ask puts the view in current_ and blocks on changed_ until answer_locked records an
 * answer for its ticket or close() marks the boxes closed. Each change then calls the listener
 * outside mutex_.
 */
#include "host/window/message_boxes.h"

#include <utility>

namespace host::window {

namespace {
// The index of the No button, returned when a Yes/No box ends without an answer.
constexpr int BUTTON_NO = 1;
}

void WindowMessageBoxes::set_change_listener(std::function<void()> listener) {
    std::lock_guard<std::mutex> lock(listener_mutex_);
    listener_ = std::move(listener);
}

void WindowMessageBoxes::changed() {
    std::lock_guard<std::mutex> lock(listener_mutex_);
    // The listener runs under listener_mutex_, so it must not call set_change_listener itself.
    if (listener_) listener_();
}

int WindowMessageBoxes::ask(BoxView view) {
    std::unique_lock<std::mutex> lock(mutex_);
    // One box at a time, should two threads ever ask.
    changed_.wait(lock, [&] { return closed_ || !current_; });
    if (closed_) return view.yes_no ? BUTTON_NO : 0;
    current_ = std::move(view);
    // answer_locked sets answered_ to asked_; with one box at a time, that equals this ticket.
    const uint64_t ticket = ++asked_;
    // Unlocked first, because the listener must run outside mutex_.
    lock.unlock();
    changed();  // the box is up: it needs a frame
    lock.lock();
    changed_.wait(lock, [&] { return closed_ || answered_ >= ticket; });
    if (answered_ < ticket) {
        // Closed before an answer.
        const int button = current_ && current_->yes_no ? BUTTON_NO : 0;
        current_.reset();
        // Wakes any thread waiting to ask; it sees closed_ and returns at once.
        changed_.notify_all();
        lock.unlock();
        changed();
        return button;
    }
    return *answer_;
}

bool WindowMessageBoxes::yes_no(const std::string& caption, const std::string& text) {
    return ask(BoxView{caption, text, true, 0}) == 0;
}

void WindowMessageBoxes::ok(const std::string& caption, const std::string& text) {
    ask(BoxView{caption, text, false, 0});
}

std::optional<BoxView> WindowMessageBoxes::view() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_;
}

bool WindowMessageBoxes::showing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return current_.has_value();
}

void WindowMessageBoxes::answer_locked(int button) {
    answer_ = button;
    answered_ = asked_;
    current_.reset();
    changed_.notify_all();
}

void WindowMessageBoxes::key(const std::string& key) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!current_) return;
        // A nullopt result means the key only moved the focus or did nothing.
        if (auto button = apply_box_key(*current_, key)) answer_locked(*button);
    }
    changed();  // answered, or the focus may have moved
}

void WindowMessageBoxes::click_cell(int row, int col) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!current_) return;
        // Laid out the same way draw_box lays it out, so a click hits what is shown; a click off
        // the buttons changes nothing.
        const int button = button_at_cell(layout_box(*current_), row, col);
        if (button < 0) return;
        answer_locked(button);
    }
    changed();
}

void WindowMessageBoxes::close() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    changed();
}

}  // namespace host::window
