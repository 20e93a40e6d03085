#pragma once
// The host's message boxes as a modal box of the window: the calculator thread
// asks and blocks; the main thread shows the box in the frames, takes keys and
// clicks for it, and hands the answer back.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "host/platform.h"
#include "host/window/message_box_view.h"

namespace host::window {

class WindowMessageBoxes final : public host::MessageBoxes {
public:
    bool yes_no(const std::string& caption, const std::string& text) override;
    void ok(const std::string& caption, const std::string& text) override;

    // The box on show, for the frame builder.
    std::optional<BoxView> view() const;
    bool showing() const;
    // A key (one byte, or 0 + scan code) or a click on a cell while a box is up.
    void key(const std::string& key);
    void click_cell(int row, int col);
    // The window is going away: an open box is answered No (or OK), and so is
    // every later one, so a waiting thread can never be left hanging.
    void close();
    // Called, outside the box's lock, whenever what the box shows changes (the frame
    // builder listens); nullptr for none.
    void set_change_listener(std::function<void()> listener);

private:
    int ask(BoxView view);
    void answer_locked(int button);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<BoxView> current_;
    std::optional<int> answer_;
    uint64_t asked_ = 0, answered_ = 0;
    bool closed_ = false;
    std::mutex listener_mutex_;
    std::function<void()> listener_;
    void changed();
};

}  // namespace host::window
