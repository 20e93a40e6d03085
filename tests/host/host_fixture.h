#pragma once
// A Host on a virtual clock, with a counting sound sink and scripted boxes, driven
// from the test's own thread.
#include <gtest/gtest.h>

#include <string>

#include "host/clock.h"
#include "host/host.h"
#include "tests/support/headless_parts.h"

namespace hosttest {

inline std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

class HostTest : public testing::Test {
protected:
    HostTest() {
        host.set_process_exit([this](int code) {
            exits += 1;
            exit_code = code;
        });
    }

    std::string row(int r) const {
        const host::Snapshot shot = host.snapshot();
        std::string s;
        for (int c = 0; c < host::SCREEN_COLS; ++c) s += static_cast<char>(shot.cells[(r - 1) * host::SCREEN_COLS + c].ch);
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    int cursor_row() const { return host.snapshot().cursor_row; }
    int cursor_col() const { return host.snapshot().cursor_col; }

    host::VirtualClock clock;
    support::RecordingSound sound;
    support::ScriptedBoxes boxes;
    host::Host host{clock, sound, boxes};
    int exits = 0;
    int exit_code = -1;
};

}  // namespace hosttest
