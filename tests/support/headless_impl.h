#pragma once
// The state of one headless run, shared by the harness's two source files (the
// calculator's part lives apart, so a run of plain procedures links without it).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "calculator/calculator.h"
#include "host/clock.h"
#include "host/host.h"
#include "tests/support/headless.h"
#include "tests/support/headless_parts.h"

namespace support {

struct HeadlessRun::Impl {
    explicit Impl(const std::string& program_folder);

    void run_on_thread(std::function<void()> procedure);
    void watch();
    void mark_ended();
    bool shutdown_started() const;

    host::VirtualClock clock;
    RecordingSound sound;
    ScriptedBoxes boxes;
    host::Host host{clock, sound, boxes};
    std::unique_ptr<calc::Calculator> calculator;  // made when a test asks for it

    std::thread calculator_thread;
    std::thread watcher;
    std::atomic<bool> started{false};
    std::atomic<bool> close_requested{false};
    std::atomic<bool> finished{false};
    std::atomic<bool> ended{false};
    std::atomic<int> exit_code{-1};
    std::mutex mutex;
    std::condition_variable changed;
};

}  // namespace support
