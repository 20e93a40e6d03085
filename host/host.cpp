// The Host's frame: construction, the flags other threads set, the screen
// operations, and the two ways the calculator thread stops for good.
#include "host/host.h"

#include <chrono>
#include <cstdlib>

#include "host/host_impl.h"

namespace host {

namespace {
constexpr int64_t END_PROMPT_WAIT_MS = 100;
}

Host::Host(Clock& clock, SoundSink& sound, MessageBoxes& boxes)
    : impl_(std::make_unique<Impl>(clock, sound, boxes)) {
    impl_->exit_process = [this](int exit_code) {
        close_all_files();
        std::_Exit(exit_code);
    };
}

Host::~Host() { close_all_files(); }

void Host::set_process_exit(std::function<void(int)> exit_now) { impl_->exit_process = std::move(exit_now); }

// ---- flags and the other side ---------------------------------------------------

void Host::request_stop() {
    impl_->stop.store(true);
    events_pending.store(1);
    impl_->wake_waiters();
}

bool Host::stop_flag() const { return impl_->stop.load(); }

void Host::set_pause(bool on) {
    impl_->pause.store(on);
    if (on) events_pending.store(1);
    impl_->wake_waiters();
}

bool Host::parked() const { return impl_->parked.load(); }

bool Host::idle() const {
    std::lock_guard lock(impl_->key_mutex);
    return impl_->idle;
}

bool Host::wait_idle_or_parked(int64_t timeout_ms) {
    std::unique_lock lock(impl_->key_mutex);
    return impl_->key_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                  [this] { return impl_->idle || impl_->parked.load(); });
}

Snapshot Host::snapshot() const {
    Snapshot shot;
    std::lock_guard lock(impl_->screen_mutex);
    shot.cells = impl_->screen.cells();
    shot.cursor_row = impl_->screen.row();
    shot.cursor_col = impl_->screen.col();
    shot.cursor_visible = impl_->cursor_visible;
    shot.title = impl_->title;
    return shot;
}

void Host::Impl::display_changed() {
    display_version.fetch_add(1);
    // Through the lock, so the wake cannot fall between a waiter's test and its wait.
    { std::lock_guard lock(display_mutex); }
    display_cv.notify_all();
}

uint64_t Host::display_version() const { return impl_->display_version.load(); }

void Host::wait_display_change(uint64_t seen, int64_t timeout_ms) {
    std::unique_lock lock(impl_->display_mutex);
    impl_->display_cv.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                               [&] { return impl_->display_version.load() != seen; });
}

void Host::display_changed() { impl_->display_changed(); }

void Host::Impl::close_all_files_locked() {
    if (files && files_close_all) files_close_all(*files);
}

void Host::close_all_files() {
    std::lock_guard lock(impl_->files_mutex);
    impl_->close_all_files_locked();
}

bool Host::try_close_all_files() {
    std::unique_lock lock(impl_->files_mutex, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    impl_->close_all_files_locked();
    return true;
}

void Host::set_program_folder(const std::string& folder) {
    std::lock_guard lock(impl_->files_mutex);
    impl_->program_folder = folder;
    if (impl_->files && impl_->files_set_base) impl_->files_set_base(*impl_->files, folder);
}

// ---- the end of the calculator thread ----------------------------------------------

void Host::halt_program_thread() {
    {
        std::lock_guard lock(impl_->key_mutex);
        impl_->idle = false;
        impl_->parked.store(true);
    }
    impl_->key_cv.notify_all();
    // The frame builder carries out an exit request: it must look now.
    impl_->display_changed();
    throw ThreadHalted{};
}

void Host::end_program() {
    close_all_files();
    {
        Impl::ScreenEdit edit(*impl_);
        Screen& s = impl_->screen;
        s.set_bottom_row_only_scrolling(true);
        s.cls();  // clears the one scrolling row, in the current colours
        s.put_text("Press any key to continue", false);
    }
    {
        std::lock_guard lock(impl_->key_mutex);
        impl_->keys.clear();
    }
    for (;;) {
        if (impl_->stop.load()) halt_program_thread();
        // A look for a key every 100 ms at the latest; a key or a close ends the wait at once.
        if (!impl_->take_key(END_PROMPT_WAIT_MS, false).empty()) {
            exit_requested.store(true);
            halt_program_thread();
        }
    }
}

// ---- text screen and window ------------------------------------------------------------

void Host::cls_clear() {
    if (impl_->error_pending()) return;
    Impl::ScreenEdit edit(*impl_);
    impl_->screen.cls();
}

void Host::color_set(uint32_t foreground) { color_set(foreground, 0, 1); }

void Host::color_set(uint32_t foreground, uint32_t background, uint32_t flags) {
    if (impl_->error_pending() || (flags & 3u) == 0) return;
    const bool fg_given = (flags & 1u) != 0, bg_given = (flags & 2u) != 0;
    if ((fg_given && foreground > 31) || (bg_given && background > 15)) {
        raise_error(ERR_ILLEGAL_FUNCTION_CALL);
        return;
    }
    std::lock_guard lock(impl_->screen_mutex);
    Screen& s = impl_->screen;
    s.set_colors(fg_given ? static_cast<uint8_t>(foreground) : s.fg(),
                 bg_given ? static_cast<uint8_t>(background % 8) : s.bg());
}

void Host::print_string(const Text& text, bool line_end) {
    if (impl_->error_pending()) return;
    // A BEL is written like any other character (a held cursor moves on first), then
    // sounds outside the screen lock; the screen looks as if the text went in whole.
    size_t start = 0;
    for (size_t bel = text.find('\a'); bel != Text::npos; bel = text.find('\a', start)) {
        {
            Impl::ScreenEdit edit(*impl_);
            impl_->screen.put_text(std::string_view(text).substr(start, bel + 1 - start), false);
        }
        start = bel + 1;
        beep_tone();
    }
    Impl::ScreenEdit edit(*impl_);
    impl_->screen.put_text(std::string_view(text).substr(start), line_end);
}

void Host::print_make_fit(const Text& text) {
    if (impl_->error_pending()) return;
    Impl::ScreenEdit edit(*impl_);
    impl_->screen.make_fit(text);
}

void Host::text_newline() {
    if (impl_->error_pending()) return;
    Impl::ScreenEdit edit(*impl_);
    impl_->screen.newline();
}

void Host::locate_cursor(int32_t row, int32_t column) {
    if (impl_->error_pending()) return;
    bool ok;
    {
        Impl::ScreenEdit edit(*impl_);
        ok = impl_->screen.locate(row, column);
    }
    if (!ok) raise_error(ERR_ILLEGAL_FUNCTION_CALL);
}

void Host::window_title_set(const Text& title) {
    if (impl_->error_pending()) return;
    Impl::ScreenEdit edit(*impl_);
    impl_->title = title;
}

}  // namespace host
