// The window's threads meeting each other and the calculator's: the message box
// hand-over, frames passed between builder and drawer, the housekeeping rounds and
// the shutdown, on a real host without a window.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "host/clock.h"
#include "host/host.h"
#include "host/window/frame.h"
#include "host/window/housekeeping.h"
#include "host/window/message_boxes.h"
#include "host/window/screen_font.h"
#include "host/window/shutdown.h"
#include "screen_reader.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace host::window;
using namespace std::chrono_literals;

const std::string CAPTION = "Unhandled Error #53";
const std::string TEXT = "Line: 272 (in main module)\nFile not found\nContinue?";

// The asking thread blocks until the window side answers.
class AskedBox : public ::testing::Test {
protected:
    WindowMessageBoxes boxes;

    // Runs yes_no on its own thread because it blocks until answered, and returns only once the
    // box is showing, so the keys and clicks a test sends afterwards reach a box that is already
    // up instead of racing the question.
    std::future<bool> ask_yes_no() {
        auto f = std::async(std::launch::async, [this] { return boxes.yes_no(CAPTION, TEXT); });
        wait_showing();
        return f;
    }
    void wait_showing() {
        // Polls at 1 ms steps for up to 2000 rounds, about two seconds, before the assertion
        // decides.
        for (int i = 0; i < 2000 && !boxes.showing(); ++i) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(boxes.showing());
    }
};

TEST_F(AskedBox, AnswersByKey) {
    struct Case {
        std::string key;
        bool yes;
    };
    // Two keys answer yes and two answer no, y and Enter against n and Escape; each round asks a
    // fresh question, so this also checks that the box can be asked again after every kind of
    // answer.
    for (const Case& c : {Case{"y", true}, Case{"n", false}, Case{"\r", true}, Case{"\x1b", false}}) {
        auto answer = ask_yes_no();
        auto v = boxes.view();
        ASSERT_TRUE(v);
        EXPECT_EQ(v->caption, CAPTION);
        EXPECT_EQ(v->text, TEXT);
        // A timeout here shows the asking thread is still blocked while the box is up.
        EXPECT_EQ(answer.wait_for(50ms), std::future_status::timeout) << "still waiting for the user";
        // A key that is none of the answer keys must leave the box showing and the asker waiting,
        // as the next line checks.
        boxes.key("q");  // no answer
        EXPECT_EQ(answer.wait_for(20ms), std::future_status::timeout);
        boxes.key(c.key);
        // The key is printed as a number on failure because Enter and Escape do not print.
        EXPECT_EQ(answer.get(), c.yes) << int(c.key[0]);
        EXPECT_FALSE(boxes.showing());
    }
}

TEST_F(AskedBox, AnswersByClick) {
    auto answer = ask_yes_no();
    // The layout is computed from the box's own view, so the clicks below land on cells of the
    // real buttons.
    const BoxLayout l = layout_box(*boxes.view());
    // The cell at row 1, column 1 is expected to be on no button, so the question stays open.
    boxes.click_cell(1, 1);
    EXPECT_EQ(answer.wait_for(20ms), std::future_status::timeout);
    // Clicking two columns into the second button checks that a click anywhere inside it counts,
    // not only its first cell, and that this button answers no.
    boxes.click_cell(l.buttons[1].row, l.buttons[1].col + 2);
    EXPECT_FALSE(answer.get());

    auto ok = std::async(std::launch::async, [this] { boxes.ok("Critical Error", "Division by zero"); });
    wait_showing();
    const BoxLayout lo = layout_box(*boxes.view());
    // An ok box is expected to have one button, at index 0; the click must let ok return within
    // two seconds.
    boxes.click_cell(lo.buttons[0].row, lo.buttons[0].col);
    EXPECT_EQ(ok.wait_for(2s), std::future_status::ready);
}

TEST_F(AskedBox, ClosingTheWindowAnswersNoNowAndLater) {
    auto answer = ask_yes_no();
    // Closing answers the pending question with no, and from then on yes_no returns false and ok
    // returns without showing anything.
    boxes.close();
    EXPECT_FALSE(answer.get());
    EXPECT_FALSE(boxes.showing());
    EXPECT_FALSE(boxes.yes_no("again", "t"));
    boxes.ok("and", "ok");  // returns at once
}


TEST(FrameExchange, FramesStayWholeBetweenThreads) {
    // The builder fills each frame with the low byte of its loop count; the reader checks that
    // every taken frame is uniform and that its first byte matches its serial's low byte, so a
    // frame mixed from two publishes is caught.
    FrameExchange x;
    std::atomic<bool> done{false};
    std::thread builder([&] {
        Frame f;
        for (int i = 1; i <= 3000; ++i) {
            f.rgba.assign(4096, static_cast<uint8_t>(i));
            x.publish(f);
        }
        done = true;
    });
    Frame shown;
    uint64_t last = 0;
    int taken = 0;
    for (;;) {
        // The flag is read before trying to take: done is set only after the last publish, so if
        // it was already true and the take then finds nothing, the newest frame has been taken and
        // nothing can follow.
        const bool finished = done.load();
        if (x.take_newest(shown)) {
            ++taken;
            ASSERT_GT(shown.serial, last);
            last = shown.serial;
            ASSERT_EQ(shown.rgba.size(), 4096u);
            for (uint8_t b : shown.rgba) ASSERT_EQ(b, shown.rgba[0]) << "a frame mixed from two";
            ASSERT_EQ(shown.rgba[0], static_cast<uint8_t>(shown.serial));
        } else if (finished) {
            break;
        }
    }
    // take_newest may skip frames in between, but serial 3000, the final publish, must be the last
    // one seen.
    EXPECT_EQ(last, 3000u) << "the last frame is never lost";
    builder.join();
    EXPECT_GT(taken, 0);
}

class CountingSound final : public host::SoundSink {
public:
    void play_beep() override { ++beeps; }
    // Atomic because the host may call play_beep from a thread other than the test's.
    std::atomic<int> beeps{0};
};

// A host as the program has it, with the calculator's thread replaced by a
// procedure, and a shutdown whose process exit is recorded instead.
class HostSide : public ::testing::Test {
protected:
    host::RealClock clock;
    CountingSound sound;
    WindowMessageBoxes boxes;
    // Members are built in declaration order, so the clock, sound sink and boxes exist before the
    // host that takes them, and the host and boxes before the shutdown.
    host::Host host{clock, sound, boxes};
    std::atomic<bool> audio_closed{false};
    // -1 means the shutdown has not yet reached its exit step.
    std::atomic<int> exit_code{-1};
    // The last callback records the exit code instead of ending the process, so the test keeps
    // running after a shutdown.
    Shutdown shutdown{host, boxes, [this] { audio_closed = true; }, [this](int code) { exit_code = code; }};
    std::thread calculator;
    support::TempFolder temp{"window_threads"};
    const std::string folder = temp.path();

    void SetUp() override { host.set_program_folder(folder); }
    void TearDown() override {
        // The stop request and the closed boxes free a calculator blocked at a prompt or a box;
        // the join is required because destroying a joinable std::thread calls std::terminate.
        if (calculator.joinable()) {
            host.request_stop();
            boxes.close();
            calculator.join();
        }
    }

    // Runs `procedure` as the calculator would: a halt unwinds it to here.
    void run_calculator(std::function<void()> procedure) {
        // The procedure is copied into the thread; catching ThreadHalted lets halt_program_thread
        // unwind it and end the thread quietly.
        calculator = std::thread([this, procedure] {
            try {
                procedure();
            } catch (const host::ThreadHalted&) {
            }
        });
    }

    // The calculator waits at a line input, as at any prompt.
    void wait_at_prompt() {
        run_calculator([this] {
            float value = 0;
            if (!host.input_values(&value, true)) host.halt_program_thread();
        });
        ASSERT_TRUE(host.wait_idle_or_parked(5000));
    }

    static int open_descriptors_on(const std::string& path) {
        int n = 0;
        // Counts this process's descriptors by resolving each /proc/self/fd link; a link that
        // cannot be read yields an empty path and is not counted.
        for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            if (std::filesystem::read_symlink(e.path(), ec) == path) ++n;
        }
        return n;
    }
};

TEST_F(HostSide, ShutdownParksTheCalculatorClosesFilesAndAudioAndExitsWithZero) {
    const std::string results = folder + "/results.txt";
    run_calculator([this] {
        host.file_open("results.txt", host::FileMode::Output, 2);
        float value = 0;
        if (!host.input_values(&value, true)) host.halt_program_thread();
    });
    ASSERT_TRUE(host.wait_idle_or_parked(5000));
    // Exactly one descriptor must be open on the file before the shutdown, so the check after it
    // proves the shutdown closed that descriptor.
    ASSERT_EQ(open_descriptors_on(results), 1);
    const auto started = std::chrono::steady_clock::now();
    shutdown.run();
    // A calculator parked at a prompt must let the whole shutdown finish in under a second.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_TRUE(host.parked());
    EXPECT_TRUE(shutdown.parked_in_time());
    EXPECT_TRUE(host.stop_flag());
    EXPECT_EQ(open_descriptors_on(results), 0);
    EXPECT_TRUE(audio_closed);
    EXPECT_EQ(exit_code, 0);
    calculator.join();
}

// A write that the system does not complete (here a terminal nobody reads, as it
// could be a hung file system) holds the files; the shutdown must end the process
// all the same, within its limit, and say what it did.
TEST_F(HostSide, ShutdownEndsWhileAWriteHangs) {
    // The pseudo-terminal's other end is never read, so a large write to its device fills the
    // buffer and blocks.
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string device = ::ptsname(terminal);
    std::atomic<bool> write_returned{false};
    run_calculator([&] {
        host.file_open(device, host::FileMode::Output, 2);
        // 1 << 20 is 1,048,576 bytes, far more than such a buffer holds.
        host.file_print(2, std::string(1 << 20, 'x'), true);
        write_returned = true;
    });
    std::this_thread::sleep_for(300ms);
    // If the write has already returned after 300 ms, the test would not exercise a hang, so it
    // stops here.
    ASSERT_FALSE(write_returned.load()) << "the write did not hang";

    constexpr int64_t LIMIT_MS = 200;
    // The sixth argument limits how long this shutdown waits for the calculator to park, 200 ms
    // here.
    Shutdown limited{host, boxes, [this] { audio_closed = true; }, [this](int code) { exit_code = code; }, LIMIT_MS};
    const std::string said = temp.file("stderr.txt");
    // Standard error is sent to a file for the length of the shutdown so that its message can be
    // read back, then restored from the kept copy.
    const int kept_stderr = ::dup(2);
    const int to_file = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(to_file, 2);
    const auto started = std::chrono::steady_clock::now();
    limited.run();
    const auto took = std::chrono::steady_clock::now() - started;
    ::dup2(kept_stderr, 2);
    ::close(kept_stderr);
    ::close(to_file);

    // One second of slack over the limit allows for scheduling delays.
    EXPECT_LT(took, std::chrono::milliseconds(LIMIT_MS) + 1s);
    // The calculator is stuck in the write, so it cannot have parked within the limit, yet the
    // exit code must still be zero.
    EXPECT_FALSE(limited.parked_in_time());
    EXPECT_EQ(exit_code, 0);
    EXPECT_TRUE(audio_closed);
    EXPECT_NE(support::read_file(said).find("a file operation does not complete"), std::string::npos)
        << support::read_file(said);
    // The terminal goes away: the write fails and the thread ends.
    ::close(terminal);
    calculator.join();
    EXPECT_TRUE(write_returned.load());
}

TEST_F(HostSide, ShutdownFreesACalculatorWaitingForABoxAnswer) {
    // An error with no trap armed goes to the "Unhandled Error" box, which blocks.
    run_calculator([this] {
        // With no trap armed, the raised error goes to a blocking box when the events are checked;
        // the box caption must match CAPTION.
        host.raise_error(host::ERR_FILE_NOT_FOUND);
        host.check_events(272);
    });
    for (int i = 0; i < 2000 && !boxes.showing(); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(boxes.showing());
    EXPECT_EQ(boxes.view()->caption, "Unhandled Error #53");
    // The shutdown must answer the open box so that the calculator parks in time.
    shutdown.run();
    EXPECT_TRUE(shutdown.parked_in_time());
    EXPECT_EQ(exit_code, 0);
    calculator.join();
}

TEST_F(HostSide, ASecondShutdownRequestDoesNotRunItAgain) {
    wait_at_prompt();
    shutdown.run();
    // Resetting the recorded results makes any work done by the second run visible.
    exit_code = -1;
    audio_closed = false;
    shutdown.run();
    EXPECT_EQ(exit_code, -1);
    EXPECT_FALSE(audio_closed);
    calculator.join();
}

TEST_F(HostSide, HousekeepingDrawsTheScreenAndTheTitle) {
    FrameExchange frames;
    std::string error;
    // On failure the loader leaves a message in error, which the assertion prints.
    const auto font = host::window::load_screen_font(error);
    ASSERT_TRUE(font) << error;
    Housekeeping housekeeping(host, boxes, *font, frames, shutdown);
    host.color_set(14);
    host.print_string(" Orvane", true);
    host.window_title_set("the title");
    // The first step at time 0 must publish a frame that carries the title.
    housekeeping.step(0);
    Frame shown;
    ASSERT_TRUE(frames.take_newest(shown));
    EXPECT_EQ(shown.title, "the title");
    const auto cells = wintest::read_screen(*font, [&](int x, int y) {
        // Pixels are RGBA, 4 bytes each, with rows FRAME_WIDTH pixels long; pixel (2, 1) starts at
        // byte (FRAME_WIDTH + 2) * 4, and its red, green and blue bytes are packed as 0xRRGGBB,
        // dropping alpha.
        const uint8_t* p = &shown.rgba[(static_cast<size_t>(y) * FRAME_WIDTH + static_cast<size_t>(x)) * 4];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    });
    EXPECT_EQ(wintest::trimmed(wintest::row_text(cells, 1)), " Orvane");
    EXPECT_TRUE(wintest::row_in_colour(cells, 1, 14));
    // Building a frame must not have set off the shutdown.
    EXPECT_EQ(exit_code, -1);
}

TEST_F(HostSide, HousekeepingBuildsAFrameOnlyWhenSomethingChanged) {
    FrameExchange frames;
    Font font;
    Housekeeping housekeeping(host, boxes, font, frames, shutdown);
    Frame shown;
    housekeeping.step(0);
    // The first step always yields a frame; after it, a frame comes only when the screen, the
    // blink phase or the title differs.
    ASSERT_TRUE(frames.take_newest(shown));
    housekeeping.step(FRAME_PERIOD_MS);
    EXPECT_FALSE(frames.take_newest(shown)) << "nothing changed";
    host.print_string("x", false);
    housekeeping.step(2 * FRAME_PERIOD_MS);
    EXPECT_TRUE(frames.take_newest(shown)) << "a character";
    housekeeping.step(CURSOR_BLINK_MS);
    EXPECT_FALSE(frames.take_newest(shown)) << "nothing blinks: the phase makes no difference";
    // Per the test's own message, 16 + 12 makes the next character a blinking one, so the blink
    // phase starts to matter.
    host.color_set(16 + 12);
    host.print_string("b", false);
    housekeeping.step(CURSOR_BLINK_MS);
    ASSERT_TRUE(frames.take_newest(shown)) << "a blinking character";
    housekeeping.step(2 * CURSOR_BLINK_MS);
    EXPECT_TRUE(frames.take_newest(shown)) << "the blink phase";
    // One millisecond later the phase is the same, so no frame is expected.
    housekeeping.step(2 * CURSOR_BLINK_MS + 1);
    EXPECT_FALSE(frames.take_newest(shown));
    host.window_title_set("new");
    housekeeping.step(2 * CURSOR_BLINK_MS + 2);
    ASSERT_TRUE(frames.take_newest(shown)) << "the title";
    EXPECT_EQ(shown.title, "new");
}

// A key wait is a wait for an event: it comes round about 60 times a second while
// nobody types, and a key ends it at once, not at the end of the frame.
TEST_F(HostSide, AKeyWaitComesRoundAFrameAtATimeAndTakesAKeyAtOnce) {
    constexpr int KEYS = 5;
    std::atomic<int> looks{0};
    std::atomic<int> taken{0};
    std::atomic<int64_t> pushed_at_us{0};
    // Only the fastest key matters: a single prompt wake-up shows that the wait is woken by the
    // key rather than by the end of a frame.
    std::atomic<int64_t> fastest_us{INT64_MAX};
    const auto t0 = std::chrono::steady_clock::now();
    auto us_now = [t0] {
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    run_calculator([&] {
        while (taken.load() < KEYS) {
            ++looks;
            if (!host.inkey_read().empty()) {
                fastest_us = std::min(fastest_us.load(), us_now() - pushed_at_us.load());
                ++taken;
            }
            // check_events is where the calculator waits, expected to wait about one frame unless
            // a key comes.
            if (host.events_pending.load() != 0) host.check_events(142);
        }
    });
    std::this_thread::sleep_for(500ms);
    const int in_half_a_second = looks.load();
    // At about 60 rounds a second, half a second gives about 30 looks; the bounds of 10 and 60
    // leave room for a slow host but catch a loop that does not wait at all.
    EXPECT_GE(in_half_a_second, 10);
    EXPECT_LE(in_half_a_second, 60) << "the wait is not an event wait";
    for (int k = 0; k < KEYS; ++k) {
        // Right after a wait has begun: a wait that only slept would hold the key a frame.
        const int seen = looks.load();
        while (looks.load() == seen) std::this_thread::yield();
        pushed_at_us = us_now();
        host.push_key("k");
        while (taken.load() == k) std::this_thread::sleep_for(1ms);
    }
    calculator.join();
    // 8000 µs is under half of a 60 Hz frame, which lasts about 16.7 ms.
    EXPECT_LT(fastest_us.load(), 8000) << "a key waited for the end of the frame";
}

// The frame builder sleeps while nothing changes, and a change wakes it at once.
TEST_F(HostSide, HousekeepingDrawsAChangeAtOnceAfterAQuietWhile) {
    FrameExchange frames;
    Font font;
    Housekeeping housekeeping(host, boxes, font, frames, shutdown);
    housekeeping.start();
    Frame shown;
    // The first frame is awaited for up to one second; after that, 300 quiet milliseconds must
    // produce nothing.
    for (int i = 0; i < 200 && !frames.take_newest(shown); ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(frames.take_newest(shown)) << "nothing changed, no frame";
    host.print_string("x", false);
    const auto changed = std::chrono::steady_clock::now();
    bool drawn = false;
    while (!drawn && std::chrono::steady_clock::now() - changed < 2s) {
        drawn = frames.take_newest(shown);
        if (!drawn) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(drawn);
    // The change must be drawn within 200 ms, well before a sleeping builder would wake on its
    // own.
    EXPECT_LT(std::chrono::steady_clock::now() - changed, 200ms);
    // A box is drawn the same way: it comes from another object than the screen.
    auto answer = std::async(std::launch::async, [this] { return boxes.yes_no(CAPTION, TEXT); });
    const auto asked = std::chrono::steady_clock::now();
    drawn = false;
    while (!drawn && std::chrono::steady_clock::now() - asked < 2s) {
        drawn = frames.take_newest(shown);
        if (!drawn) std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(drawn);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 200ms);
    boxes.key("n");
    EXPECT_FALSE(answer.get());
    housekeeping.stop();
}

TEST_F(HostSide, HousekeepingEndsTheProcessOnTheExitRequest) {
    FrameExchange frames;
    Font font;
    Housekeeping housekeeping(host, boxes, font, frames, shutdown);
    wait_at_prompt();
    housekeeping.start();
    std::this_thread::sleep_for(100ms);
    Frame shown;
    // After 100 ms at least one frame must have been published.
    EXPECT_TRUE(frames.take_newest(shown)) << "frames come about every 32 ms";
    EXPECT_EQ(exit_code, -1);
    host.exit_requested = true;
    // Polls for up to two seconds for the housekeeping thread to run the shutdown.
    for (int i = 0; i < 200 && exit_code != 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(exit_code, 0);
    EXPECT_TRUE(host.parked());
    EXPECT_TRUE(audio_closed);
    housekeeping.stop();
    calculator.join();
}

}  // namespace
