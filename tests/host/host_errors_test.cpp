// The statement model: a failing operation leaves a pending error, the rest of the
// statement does nothing, and the statement end hands the error to the trap or to
// the host's own boxes.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "tests/host/host_fixture.h"

namespace {

using hosttest::HostTest;

// Uses the HostTest fixture as it is; the name groups the statement-model tests.
class ErrorState : public HostTest {};

TEST_F(ErrorState, OperationsAfterAFailureInTheSameStatementDoNothing) {
    host.print_string("before", true);
    // With the trap armed, the statement end throws TrapEntry instead of showing a box.
    host.arm_trap();
    // Label 130 is what err_line reports once the trap is entered further down.
    host.set_location_label(130);
    host.locate_cursor(26, 1);  // fails: error 5
    EXPECT_TRUE(host.error_pending());
    // The failure raises the event count to 1, so the statement end knows it has work to do.
    EXPECT_EQ(host.events_pending.load(), 1);

    // Every call from here runs with code 5 pending: none changes the screen, colour or title, and
    // the second raise_error does not replace the first code.
    host.print_string("after", true);
    host.cls_clear();
    host.color_set(12);
    host.window_title_set("changed");
    host.raise_error(53);  // the first error wins
    // Calls that return a value give an empty or zero result instead of their real one.
    EXPECT_EQ(host.chr_string(65), "");
    EXPECT_EQ(host.log_checked(10), 0.0);
    EXPECT_EQ(host.array_index_check(1, 10), 0u);
    EXPECT_EQ(host.string_concat("a", "b"), "");
    // Neither the delay nor the beep may move the virtual clock or reach the sound sink while an
    // error is pending.
    const int64_t before = clock.now_ms();
    host.delay_seconds(1);
    host.beep_tone();
    EXPECT_EQ(clock.now_ms(), before);
    EXPECT_EQ(sound.beeps(), 0);

    // Only the first print got through: row 2 stays blank and the cursor stays where that print's
    // line end left it.
    EXPECT_EQ(row(1), "before");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(host.snapshot().title, "Untitled");
    host.print_make_fit("x");

    // The statement end enters the trap with the code, the label and the location.
    EXPECT_THROW(host.check_events(777), host::TrapEntry);
    // The 777 passed to check_events is kept as the source line, apart from the label 130.
    EXPECT_EQ(host.err_code(), 5);
    EXPECT_EQ(host.err_line(), 130.0);
    EXPECT_EQ(host.error_source_line(), 777);
    // Entering the trap clears both the pending error and the event count.
    EXPECT_FALSE(host.error_pending());
    EXPECT_EQ(host.events_pending.load(), 0);

    // The trap's own screen works again; resuming clears the code, not the label.
    host.print_string("trap", true);
    EXPECT_EQ(row(2), "trap");
    host.resume_from_trap();
    EXPECT_EQ(host.err_code(), 0);
    EXPECT_EQ(host.err_line(), 130.0);
    // With the trap armed, no box was shown at any point.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ErrorState, CodesAtOrBelowZeroAreRecordedAsIllegalFunctionCall) {
    // Each pass arms the trap and resumes from it, so every code starts with no error pending.
    for (int32_t code : {0, -1, -32768}) {
        host.arm_trap();
        host.raise_error(code);
        EXPECT_THROW(host.check_events(1), host::TrapEntry);
        EXPECT_EQ(host.err_code(), 5) << code;
        host.resume_from_trap();
    }
}

TEST_F(ErrorState, LabelInForceIsTheLastOnePassed) {
    host.arm_trap();
    host.raise_error(62);
    EXPECT_THROW(host.check_events(5), host::TrapEntry);
    EXPECT_EQ(host.err_line(), 0.0);  // none passed yet
    host.resume_from_trap();
    // Of two labels set in a row, only the later one, 100, is reported.
    host.set_location_label(20);
    host.set_location_label(100);
    host.raise_error(62);
    EXPECT_THROW(host.check_events(6), host::TrapEntry);
    EXPECT_EQ(host.err_line(), 100.0);
}

TEST_F(ErrorState, StatementEndWithoutEventsDoesNothing) {
    // The event flag is set but no error is pending: the statement end only clears the flag and
    // records no source line.
    host.events_pending.store(1);
    host.check_events(3);
    EXPECT_EQ(host.events_pending.load(), 0);
    EXPECT_EQ(host.error_source_line(), 0);
}

// One row of the unhandled-error table: the case, the scripted answer and the exact caption and
// text the box must show.
struct BoxCase {
    const char* name;
    bool trap_armed;  // when armed, the first error puts the run into the trap state
    int32_t code;
    // The source line passed to check_events; the box shows it as "Line: N".
    int32_t location;
    bool answer_yes;
    std::string caption, text;
};

class UnhandledErrorBox : public HostTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(UnhandledErrorBox, YesContinuesNoEndsTheRun) {
    const BoxCase& c = GetParam();
    // The first error enters the trap; the error raised next, inside the trap, then goes to a box
    // like an untrapped one.
    if (c.trap_armed) {
        host.arm_trap();
        host.raise_error(53);
        ASSERT_THROW(host.check_events(10), host::TrapEntry);
    }
    // The answer is scripted before the raise, since the box is shown at the statement end.
    boxes.answer_with(c.answer_yes);
    host.raise_error(c.code);
    if (c.answer_yes) {
        // Yes: the statement end returns normally, the error is gone and printing works again.
        host.check_events(c.location);
        EXPECT_FALSE(host.error_pending());
        host.print_string("goes on", false);
        EXPECT_EQ(row(1), "goes on");
        EXPECT_FALSE(host.exit_requested.load());
    } else {
        // No: the statement end throws ThreadHalted, asks for an exit and parks the thread, but
        // the process-exit callback is not called.
        EXPECT_THROW(host.check_events(c.location), host::ThreadHalted);
        EXPECT_TRUE(host.exit_requested.load());
        EXPECT_TRUE(host.parked());
    }
    // Exactly one box, because the first error, handled by the trap, showed none.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].first, c.caption);
    EXPECT_EQ(boxes.shown()[0].second, c.text);
    EXPECT_EQ(host.error_source_line(), c.location);
    EXPECT_EQ(exits, 0);
}

// Test names come from the name field; code 1234 has no message, so its box says "Unprintable
// error".
INSTANTIATE_TEST_SUITE_P(
    Boxes, UnhandledErrorBox,
    testing::Values(
        BoxCase{"in_trap_yes", true, 62, 1071, true, "Unhandled Error #62",
                "Line: 1071 (in main module)\nInput past end of file\nContinue?"},
        BoxCase{"in_trap_no", true, 70, 1080, false, "Unhandled Error #70",
                "Line: 1080 (in main module)\nPermission denied\nContinue?"},
        BoxCase{"no_trap_yes", false, 9, 42, true, "Unhandled Error #9",
                "Line: 42 (in main module)\nSubscript out of range\nContinue?"},
        BoxCase{"unknown_code", false, 1234, 7, false, "Unhandled Error #1234",
                "Line: 7 (in main module)\nUnprintable error\nContinue?"}),
    [](const auto& p) { return std::string(p.param.name); });

struct CriticalCase {
    int32_t code;
    std::string caption, text;
};

class CriticalError : public HostTest, public testing::WithParamInterface<CriticalCase> {};

// These codes are handled inside raise_error itself: the throw comes from that call, the trap is
// ignored, and the exit callback runs once with code 0.
TEST_P(CriticalError, ShowsItsBoxAndEndsTheProcessAtOnce) {
    const CriticalCase& c = GetParam();
    host.arm_trap();
    EXPECT_THROW(host.raise_error(c.code), host::ThreadHalted);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(exit_code, 0);
    EXPECT_FALSE(host.error_pending());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0], std::pair(c.caption, c.text));
}

// Division by zero and out of stack space show no number in the caption; the memory codes show the
// numbers listed.
INSTANTIATE_TEST_SUITE_P(Codes, CriticalError,
                         testing::Values(CriticalCase{11, "Critical Error", "Division by zero"},
                                         CriticalCase{256, "Critical Error", "Out of stack space"},
                                         CriticalCase{257, "Critical Error #1", "Out of memory"},
                                         CriticalCase{502, "Critical Error #2", "Out of memory"},
                                         CriticalCase{518, "Critical Error #18", "Out of memory"}));

// Code 300 does not end the process at raise_error; the statement end shows a critical box with
// the line and no question, exits once, and err_code stays 0 because the trap is never entered.
TEST_F(ErrorState, MemoryCodesNeverReachTheTrap) {
    host.arm_trap();
    host.raise_error(300);
    EXPECT_THROW(host.check_events(55), host::ThreadHalted);
    EXPECT_EQ(host.err_code(), 0);
    EXPECT_EQ(exits, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].first, "Critical Error #300");
    EXPECT_EQ(boxes.shown()[0].second.rfind("Line: 55 (in main module)\n", 0), 0u);
    EXPECT_EQ(boxes.shown()[0].second.find("Continue?"), std::string::npos);
}

TEST(ErrorMessages, OfTheCodesTheCalculatorCanRaise) {
    // Codes outside the known set, including 0 and negatives, give "Unprintable error".
    const std::pair<int32_t, const char*> table[] = {
        {5, "Illegal function call"},   {9, "Subscript out of range"}, {52, "Bad file name or number"},
        {53, "File not found"},         {54, "Bad file mode"},         {55, "File already open"},
        {62, "Input past end of file"}, {64, "Bad file name"},         {68, "Device unavailable"},
        {70, "Permission denied"},      {75, "Path/File access error"}, {76, "Path not found"},
        {0, "Unprintable error"},       {999, "Unprintable error"},    {-5, "Unprintable error"}};
    for (const auto& [code, message] : table) EXPECT_STREQ(host::error_message(code), message) << code;
}

TEST(Colours, OutOfRangeNumbersFailAndChangeNothing) {
    // fg, bg and flags are passed to color_set; fails, fg_after and bg_after are what the pending
    // state and the blanked first cell must show.
    struct Case {
        uint32_t fg, bg, flags;
        bool fails;
        uint8_t fg_after, bg_after;
    };
    // As the rows show, flags 1 selects the foreground and 2 the background: 31 is the highest
    // foreground, a background of 15 is kept as 15 mod 8 = 7 while 16 fails, and a colour whose
    // flag is not given is neither checked nor applied.
    const Case cases[] = {
        {31, 0, 1, false, 31, 0},  {32, 0, 1, true, 7, 0},   {9, 15, 3, false, 9, 7},  // background modulo 8
        {9, 16, 3, true, 7, 0},    {12, 99, 1, false, 12, 0}, {40, 3, 2, false, 7, 3},  // only what the flags give
        {40, 40, 0, false, 7, 0},
    };
    for (const Case& c : cases) {
        // A fresh host for each case, so every case starts from the default colours 7 on 0.
        host::VirtualClock clock;
        support::RecordingSound sound;
        support::ScriptedBoxes boxes;
        boxes.answer_with(true);
        host::Host h(clock, sound, boxes);
        h.color_set(c.fg, c.bg, c.flags);
        EXPECT_EQ(h.error_pending(), c.fails) << c.fg << "/" << c.bg << "/" << c.flags;
        h.check_events(1);  // no trap armed: the box, answered Yes, clears the error
        h.cls_clear();      // blanks in the current colours
        const host::Snapshot shot = h.snapshot();
        EXPECT_EQ(shot.cells[0].fg, c.fg_after) << c.fg << "/" << c.bg << "/" << c.flags;
        EXPECT_EQ(shot.cells[0].bg, c.bg_after) << c.fg << "/" << c.bg << "/" << c.flags;
    }
}

}  // namespace
