// Waits, the beep, the clock texts, the checked arithmetic, the end prompt and the
// file operations under the statement model, on a virtual clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

#include <unistd.h>

#include "host/host.h"
#include "tests/host/host_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using hosttest::HostTest;

class Delay : public HostTest {};

TEST_F(Delay, WaitsOnTheVirtualClockAtNoRealCost) {
    // Virtual milliseconds that pass: the value times 1000, at least 1.
    const std::pair<double, int64_t> cases[] = {{2.0, 2000}, {0.25, 250}, {0.009, 9},  {0.010, 10},
                                                {0.0, 1},    {0.0004, 1}, {60.0, 60000}};
    const auto real_start = std::chrono::steady_clock::now();
    for (const auto& [seconds, ms] : cases) {
        const int64_t before = clock.now_ms();
        host.delay_seconds(seconds);
        EXPECT_EQ(clock.now_ms() - before, ms) << seconds;
        EXPECT_FALSE(host.error_pending());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - real_start, std::chrono::seconds(2));
}

TEST_F(Delay, OutsideItsRangeFailsWithoutWaiting) {
    for (double seconds : {-0.001, -1e300, 2147483.648, std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()}) {
        host.arm_trap();
        host.delay_seconds(seconds);
        EXPECT_EQ(clock.now_ms(), 0) << seconds;
        EXPECT_THROW(host.check_events(1), host::TrapEntry) << seconds;
        EXPECT_EQ(host.err_code(), 5);
        host.resume_from_trap();
    }
}

TEST_F(Delay, ServesACloseRequestWithinOneStepEvenWithTheFlagClear) {
    // The request arrives inside a sleep; the event flag is wiped, so only the
    // delay's own statement ends can find it.
    clock.at(1000, [this] {
        host.request_stop();
        host.events_pending.store(0);
    });
    EXPECT_THROW(host.delay_seconds(2000), host::ThreadHalted);
    EXPECT_TRUE(host.parked());
    EXPECT_GE(clock.now_ms(), 1000);
    EXPECT_LE(clock.now_ms(), 1009);
}

TEST_F(Delay, TimeWaitedBeforeTheClockStepsBackStillCounts) {
    clock.at(100, [this] { clock.step(-100000); });
    host.delay_seconds(0.25);
    // Slept in all: the 250 ms, plus at most the one 9 ms step in which the clock moved.
    const int64_t slept = clock.now_ms() + 100000;
    EXPECT_GE(slept, 250);
    EXPECT_LE(slept, 259);
}

TEST_F(Delay, PauseHoldsTheStatementEnd) {
    host.set_pause(true);
    clock.at(500, [this] { host.set_pause(false); });
    host.check_events(3);
    // Released at 500; the pause's wait comes round at least once a frame (16 ms).
    EXPECT_GE(clock.now_ms(), 500);
    EXPECT_LE(clock.now_ms(), 516);
}

TEST_F(HostTest, BeepQueuesTheToneAndPausesAQuarterSecond) {
    host.beep_tone();
    EXPECT_EQ(sound.beeps(), 1);
    EXPECT_EQ(clock.now_ms(), 250);
    // A BEL in a printed text does the same and is not shown.
    host.print_string("a\ab", true);
    EXPECT_EQ(sound.beeps(), 2);
    EXPECT_EQ(clock.now_ms(), 500);
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(cursor_row(), 2);
}

TEST_F(HostTest, BelAfterColumn80IsTheTextsLastCharacter) {
    // The character in column 80 is not the last of the text: the cursor moves on at
    // once; the BEL then ends the text, so a line end is still owed.
    const std::string full(80, 'b');
    host.print_string(full + "\a", true);
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_col(), 1);
    host.cls_clear();
    host.print_string(full + "\a", false);
    host.print_string("c", false);  // no hold to release: c goes to row 2
    EXPECT_EQ(row(2), "c");
    EXPECT_EQ(sound.beeps(), 2);
}

TEST_F(HostTest, DateAndTimeTextsFromTheLocalClock) {
    setenv("TZ", "UTC", 1);
    tzset();
    const std::tuple<std::time_t, const char*, const char*> cases[] = {
        {0, "01-01-1970", "00:00:00"},
        {1562231130, "07-04-2019", "09:05:30"},  // 4 July 2019, 9:05:30
        {951868799, "02-29-2000", "23:59:59"},
    };
    for (const auto& [t, date, time] : cases) {
        clock.set_wall_time(t);
        EXPECT_EQ(host.date_string(), date);
        EXPECT_EQ(host.time_string(), time);
    }
    clock.set_wall_time(0, false);
    host.arm_trap();
    EXPECT_EQ(host.date_string(), "");
    EXPECT_THROW(host.check_events(2), host::TrapEntry);
    EXPECT_EQ(host.err_code(), 5);
    host.resume_from_trap();
    EXPECT_EQ(host.time_string(), "");
    EXPECT_TRUE(host.error_pending());
}

// One call; the error it raises (0: none).
template <typename F>
int32_t error_of(host::Host& h, F f) {
    h.arm_trap();
    f();
    if (!h.error_pending()) return 0;
    try {
        h.check_events(1);
    } catch (const host::TrapEntry&) {
    }
    const int32_t code = h.err_code();
    h.resume_from_trap();
    return code;
}

TEST_F(HostTest, CheckedArithmetic) {
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.log_checked(0.0), 0.0); }), 5);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.log_checked(-0.0), 0.0); }), 5);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.log_checked(-1e-300), 0.0); }), 5);
    EXPECT_EQ(error_of(host, [&] { EXPECT_TRUE(std::isnan(host.log_checked(std::nan("")))); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.log_checked(1.0), 0.0); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.log_checked(10.0), std::log(10.0)); }), 0);

    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.power_checked(-8.0L, 1.0L / 3), 0.0L); }), 5);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.power_checked(-2.0L, std::nanl("")), 0.0L); }), 5);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.power_checked(-2.0L, 3.0L), -8.0L); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.power_checked(2.0L, -1.0L), 0.5L); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.power_checked(4.0L, 0.5L), 2.0L); }), 0);

    // pi is the double 3.141592653589793, carried in extended precision.
    EXPECT_EQ(host.pi_value(5.0, 0), static_cast<long double>(3.141592653589793));
    EXPECT_EQ(host.pi_value(2.0, 1), 2.0L * static_cast<long double>(3.141592653589793));
    EXPECT_NE(host.pi_value(0.0, 0), 3.14159265358979323846L);

    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.array_index_check(91, 92), 91u); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.array_index_check(92, 92), 0u); }), 9);
    // An index below the lower bound wraps to a large offset.
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.array_index_check(0xFFFFFFFFu, 92), 0u); }), 9);

    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.chr_string(34), "\""); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.chr_string(0), std::string(1, '\0')); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.chr_string(255), "\xff"); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.chr_string(256), ""); }), 5);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.chr_string(-1), ""); }), 5);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.string_equal("ab", "ab"), -1); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.string_not_equal("ab", "aB"), -1); }), 0);
    // The conversions raise the codes the pure functions report.
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.val_parse("&H1" + std::string(16, '0')), 0.0L); }), 6);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.val_parse(" 1 5E-3"), 0.015L); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.print_using_double("+#.##", 1.234), "+1.23"); }), 0);
    EXPECT_EQ(error_of(host, [&] { EXPECT_EQ(host.print_using_double("+#.##", std::nan("")), ""); }), 5);
}

class EndPrompt : public HostTest {};

TEST_F(EndPrompt, BottomRowPromptDiscardsEarlierKeysAndAKeyEnds) {
    host.print_string("message", true);
    for (int i = 0; i < 30; ++i) host.print_string("line " + std::to_string(i), true);
    const std::string row24 = row(24);
    host.color_set(12);
    host.push_key("a");
    host.push_key(std::string("\0H", 2));
    clock.at(1000, [this] { host.push_key("k"); });
    EXPECT_THROW(host.end_program(), host::ThreadHalted);
    EXPECT_TRUE(host.exit_requested.load());
    EXPECT_TRUE(host.parked());
    // Polled every 100 ms: the key of t=1000 ends it then, not before.
    EXPECT_GE(clock.now_ms(), 1000);
    EXPECT_LE(clock.now_ms(), 1100);
    EXPECT_EQ(row(24), row24);
    EXPECT_EQ(row(25), "Press any key to continue");
    EXPECT_EQ(host.snapshot().cells[24 * 80].fg, 12);
    EXPECT_EQ(cursor_row(), 25);
    EXPECT_EQ(cursor_col(), 26);
}

TEST_F(EndPrompt, ACloseRequestParksWithoutAnExitRequest) {
    clock.at(300, [this] { host.request_stop(); });
    EXPECT_THROW(host.end_program(), host::ThreadHalted);
    EXPECT_FALSE(host.exit_requested.load());
    EXPECT_LE(clock.now_ms(), 400);
}

class Files : public HostTest {
protected:
    Files() { host.set_program_folder(folder.string()); }
    std::string read(const std::string& name) { return support::read_file(temp.file(name)); }
    support::TempFolder temp{"host_files"};
    const std::filesystem::path folder = temp.path();
};

TEST_F(Files, RelativeNamesInTheProgramFolderAndTheStatementModel) {
    host.arm_trap();
    host.file_open("out.txt", host::FileMode::Output, 2);
    host.file_print(2, "G/T", true);
    host.file_print(-1, "never", true);  // a negative number does nothing at all
    EXPECT_FALSE(host.error_pending());
    host.file_close(2, true);
    EXPECT_EQ(read("out.txt"), "G/T\r\n");

    // An error pending: the open does nothing, not even create the file.
    host.raise_error(5);
    host.file_open("second.txt", host::FileMode::Output, 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "second.txt"));
    EXPECT_THROW(host.check_events(1), host::TrapEntry);
    host.resume_from_trap();

    EXPECT_EQ(error_of(host, [&] { host.file_open("missing.txt", host::FileMode::Input, 1); }), 53);
    std::string line = "kept";
    EXPECT_EQ(error_of(host, [&] { host.file_line_input(1, line); }), 52);
    EXPECT_EQ(line, "kept");
    EXPECT_EQ(error_of(host, [&] { host.file_open("out.txt", host::FileMode::Input, 1); }), 0);
    EXPECT_EQ(error_of(host, [&] { host.file_line_input(1, line); }), 0);
    EXPECT_EQ(line, "G/T");
    EXPECT_EQ(error_of(host, [&] { host.file_line_input(1, line); }), 62);
    // The housekeeping side closes everything: number 1 is free again.
    host.close_all_files();
    EXPECT_EQ(error_of(host, [&] { host.file_open("out.txt", host::FileMode::Input, 1); }), 0);
}

}  // namespace
