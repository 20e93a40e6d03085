// The line input as a user types it: keys in, the entry left on the screen, the
// value the variable gets. Keys are queued before the call, so the input reads
// them all on the test's own thread.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>

#include "host/host.h"
#include "tests/host/host_fixture.h"

namespace {

using hosttest::HostTest;

constexpr char EXT = '\x01';  // in a key script: the next byte is an extended key's scan code

// Adds a key-script helper to HostTest.
class LineInput : public HostTest {
protected:
    // Pushes one key per byte; EXT followed by a byte becomes a two-byte key, NUL and then the
    // scan code, while an EXT as the last byte is pushed as a plain key.
    void keys(const std::string& script) {
        for (size_t i = 0; i < script.size(); ++i) {
            if (script[i] == EXT && i + 1 < script.size()) {
                host.push_key(std::string{'\0', script[++i]});
            } else {
                host.push_key(std::string(1, script[i]));
            }
        }
    }
};

// keys is the script typed, value is what the text variable gets and row 1 shows after the prompt,
// and beeps is the number of BELs that sounded.
struct TextCase {
    const char* name;
    std::string keys;
    std::string value;
    int beeps;
};

class TextEntry : public LineInput, public testing::WithParamInterface<TextCase> {};

TEST_P(TextEntry, EchoesAndStoresWhatWasTyped) {
    const TextCase& c = GetParam();
    // The prompt is printed in two parts with no line end, so the entry starts at column 7 of row
    // 1.
    host.print_string("Name", false);
    host.print_string("? ", false);
    keys(c.keys);
    // The old contents are replaced by the entry, not appended to.
    host::Text value = "old";
    // true asks for a line end after Enter, which is why the cursor ends at row 2, column 1.
    ASSERT_TRUE(host.input_values(&value, true));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(row(1), hosttest::rtrim("Name? " + c.value));
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_col(), 1);
    EXPECT_EQ(sound.beeps(), c.beeps);
}

// A tab pads the entry to the next multiple of 8: "ab" gets 6 blanks to reach 8, and "12345678"
// gets 8 more to reach 16.
INSTANTIATE_TEST_SUITE_P(
    Keys, TextEntry,
    testing::Values(TextCase{"plain", "abc\r", "abc", 0},
                    TextCase{"empty", "\r", "", 0},
                    TextCase{"backspace", "abd\bc\r", "abc", 0},
                    TextCase{"backspace_on_empty", "\b\bx\r", "x", 0},
                    TextCase{"backspace_all", "ab\b\b\r", "", 0},
                    TextCase{"tab_to_8", "ab\tc\r", "ab      c", 0},
                    TextCase{"tab_at_8_gives_8", "12345678\tc\r", "12345678        c", 0},
                    TextCase{"bel_beeps_not_added", "a\ab\r", "ab", 1},
                    TextCase{"ignored_controls", "a\n\x0b\x0c\x1c\x1d\x1e\x1f" "b\r", "ab", 0},
                    TextCase{"extended_keys_ignored", "a\x01H\x01\x3b" "b\r", "ab", 0},
                    TextCase{"esc_is_a_character", "a\x1b" "b\r", "a\x1b" "b", 0},
                    TextCase{"comma_refused", "a,b\r", "ab", 0},
                    TextCase{"keys_after_enter_stay", "ab\rcd", "ab", 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(LineInput, QuotedTextKeepsCommasWithoutTheQuotes) {
    host.print_string("? ", false);
    keys("\"a,b\"c\r");  // nothing may follow the closing quote
    host::Text value;
    ASSERT_TRUE(host.input_values(&value, true));
    EXPECT_EQ(value, "a,b");
    // The echo keeps both quotes but not the c typed after the closing one.
    EXPECT_EQ(row(1), "? \"a,b\"");
}

// shown is the echo after "? ", and value is the number the variable must hold.
struct NumberCase {
    std::string keys;
    std::string shown;
    double value;
};

class IntegerEntry : public LineInput, public testing::WithParamInterface<NumberCase> {};

TEST_P(IntegerEntry, RefusesKeysThatBreakTheNumber) {
    const NumberCase& c = GetParam();
    host.print_string("? ", false);
    keys(c.keys + "\r");
    // 99 is overwritten even when nothing is typed: an empty entry stores 0.
    int16_t value = 99;
    ASSERT_TRUE(host.input_values(&value, true));
    EXPECT_EQ(value, static_cast<int16_t>(c.value)) << c.keys;
    EXPECT_EQ(row(1), hosttest::rtrim("? " + c.shown)) << c.keys;
}

// "007" shows only "0", since a digit after a leading zero is refused; in "32768" the last 8 is
// refused because the number would pass 32767; "&HFFFF" is stored as -1; a leading "+" or tab is
// not echoed.
INSTANTIATE_TEST_SUITE_P(Keys, IntegerEntry,
                         testing::Values(NumberCase{"", "", 0}, NumberCase{"12x3", "123", 123},
                                         NumberCase{"-", "-", 0}, NumberCase{"-45", "-45", -45},
                                         NumberCase{"+5", "5", 5}, NumberCase{"007", "0", 0},
                                         NumberCase{"32767", "32767", 32767},
                                         NumberCase{"32768", "3276", 3276},
                                         NumberCase{"-32768", "-32768", -32768},
                                         NumberCase{"1.5", "15", 15}, NumberCase{"1 2", "12", 12},
                                         NumberCase{"12\b\b7", "7", 7},
                                         NumberCase{"&HFFFF", "&HFFFF", -1},
                                         NumberCase{"\t5", "5", 5}));

class SingleEntry : public LineInput, public testing::WithParamInterface<NumberCase> {};

TEST_P(SingleEntry, RefusesKeysThatBreakTheNumber) {
    const NumberCase& c = GetParam();
    host.print_string("? ", false);
    keys(c.keys + "\r");
    float value = 99;
    ASSERT_TRUE(host.input_values(&value, true));
    EXPECT_EQ(value, static_cast<float>(c.value)) << c.keys;
    EXPECT_EQ(row(1), hosttest::rtrim("? " + c.shown)) << c.keys;
}

// "1.2.5" refuses the second point, "1.23456789" is cut to "1.2345678" while "123456789" is kept
// whole, and the comma in "1,5" is refused.
INSTANTIATE_TEST_SUITE_P(Keys, SingleEntry,
                         testing::Values(NumberCase{"", "", 0}, NumberCase{"290", "290", 290},
                                         NumberCase{"1.5", "1.5", 1.5}, NumberCase{"+1", "1", 1},
                                         NumberCase{"1.2.5", "1.25", 1.25}, NumberCase{"-0.5", "-0.5", -0.5},
                                         NumberCase{"abc", "", 0}, NumberCase{"-.", "-.", 0},
                                         NumberCase{"1.23456789", "1.2345678", 1.2345678},
                                         NumberCase{"123456789", "123456789", 123456789},
                                         NumberCase{"2.5e3", "2.5e3", 2500}, NumberCase{"1,5", "15", 15}));

// The entry fills to 255 characters and the remaining x's are ignored; the one Backspace then
// leaves 254.
TEST_F(LineInput, At255CharactersFurtherKeysAreIgnored) {
    host.print_string("? ", false);
    keys(std::string(300, 'x') + "\b\r");
    host::Text value;
    ASSERT_TRUE(host.input_values(&value, true));
    EXPECT_EQ(value, std::string(254, 'x'));
    // "? " and 254 characters: 80 + 80 + 80 + 16 cells.
    EXPECT_EQ(row(1), "? " + std::string(78, 'x'));
    EXPECT_EQ(row(2), std::string(80, 'x'));
    EXPECT_EQ(row(3), std::string(80, 'x'));
    EXPECT_EQ(row(4), std::string(16, 'x'));
    EXPECT_EQ(cursor_row(), 5);
}

TEST_F(LineInput, BackspaceAfterAScrollPutsTheKeptScreenBack) {
    for (int r = 1; r <= 23; ++r) host.print_string("row " + std::to_string(r), true);
    host.print_string("T? ", false);  // row 24
    // "T? " and 77 y's fill row 24 exactly, so after the Backspace the cursor is held after column
    // 80 of that row.
    keys(std::string(78, 'y') + "\b\r");
    host::Text value;
    // false: no line end after Enter.
    ASSERT_TRUE(host.input_values(&value, false));
    // The 78th character wrapped and scrolled; Backspace brings the old rows back.
    EXPECT_EQ(value, std::string(77, 'y'));
    EXPECT_EQ(row(1), "row 1");
    EXPECT_EQ(row(23), "row 23");
    EXPECT_EQ(row(24), "T? " + std::string(77, 'y'));
    // No line end requested: the cursor stays held after column 80.
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_col(), 80);
}

// An alarm at 50 ms reads the cursor state while the input waits, then sends Enter.
TEST_F(LineInput, ShowsTheCursorWhileWaitingAndRestoresIt) {
    bool visible_during = false;
    clock.at(50, [&] {
        visible_during = host.snapshot().cursor_visible;
        host.push_key("\r");
    });
    EXPECT_FALSE(host.snapshot().cursor_visible);
    float value = 1;
    ASSERT_TRUE(host.input_values(&value, true));
    EXPECT_TRUE(visible_during);
    EXPECT_FALSE(host.snapshot().cursor_visible);
    // Enter alone on a single-precision entry stores 0.
    EXPECT_EQ(value, 0.0f);
}

// With an error pending, the input returns true without reading, echoing or storing anything.
TEST_F(LineInput, ReturnsAtOnceWhenAnErrorIsPending) {
    host.raise_error(53);
    keys("12\r");
    float value = 7;
    EXPECT_TRUE(host.input_values(&value, true));
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(row(1), "");
    EXPECT_EQ(host.inkey_read(), "");  // the keys stay for later
}

// A stop request arrives during the wait: the typed 12 is still stored, no line end is written,
// and the cursor stays after the entry at column 5.
TEST_F(LineInput, ACloseRequestReturnsFalseWithoutLineEnd) {
    host.print_string("? ", false);
    keys("12");
    clock.at(40, [this] { host.request_stop(); });
    int16_t value = 5;
    EXPECT_FALSE(host.input_values(&value, true));
    EXPECT_EQ(value, 12);
    EXPECT_EQ(row(1), "? 12");
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_col(), 5);
    EXPECT_FALSE(host.snapshot().cursor_visible);
    // The request is noticed within 20 ms of the alarm.
    EXPECT_LE(clock.now_ms(), 60);
    // Events are served again after the input.
    EXPECT_THROW(host.check_events(1), host::ThreadHalted);
}

TEST_F(LineInput, StatementEndsInsideTheInputDoNothing) {
    // A BEL's pause runs statement ends; the pause flag must not hold the input.
    host.set_pause(true);
    // The BEL beeps and its pause runs statement ends; despite the pause flag, the 5 and the Enter
    // are still read.
    keys("\a5\r");
    int16_t value = 0;
    ASSERT_TRUE(host.input_values(&value, true));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(sound.beeps(), 1);
    // Clears the pause so that it does not outlast the test.
    host.set_pause(false);
}

}  // namespace
