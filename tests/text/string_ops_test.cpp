// The string operations: counts and positions are clamped, never trusted.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "host/text.h"

namespace {

using namespace host::text;

// Any count of zero or below, down to INT32_MIN, gives an empty string.
TEST(SpaceString, GivesBlanksOrNothing) {
    EXPECT_EQ(space_string(3), "   ");
    EXPECT_EQ(space_string(1), " ");
    EXPECT_EQ(space_string(0), "");
    EXPECT_EQ(space_string(-4), "");
    EXPECT_EQ(space_string(INT32_MIN), "");
}

// One text and one count, with the results that left_string and right_string must each give for
// that same count.
struct CountCase {
    const char* text;
    int32_t n;
    const char* left;
    const char* right;
};

// The count is clamped into 0..length for both functions: "Hello" with 9 or INT32_MAX gives the
// whole text, and with 0, -1 or INT32_MIN it gives "". An empty text gives "" for any count.
TEST(LeftRightString, ClampTheCountToTheText) {
    const CountCase cases[] = {
        {"Hello", 2, "He", "lo"},        {"Hello", 5, "Hello", "Hello"},
        {"Hello", 9, "Hello", "Hello"},  {"Hello", 0, "", ""},
        {"Hello", -1, "", ""},           {"Hello", INT32_MAX, "Hello", "Hello"},
        {"Hello", INT32_MIN, "", ""},    {"", 3, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " n=" + std::to_string(c.n));
        EXPECT_EQ(left_string(c.text, c.n), c.left);
        EXPECT_EQ(right_string(c.text, c.n), c.right);
    }
}

// Counts are in bytes, and a NUL or a 0xFF byte inside the text is kept like any other byte, not
// taken as the end.
TEST(LeftRightString, KeepEveryByte) {
    // The explicit length 4 is needed because the literal holds a NUL; without it the string would
    // end after "a".
    const std::string bytes("a\0b\xff", 4);
    EXPECT_EQ(left_string(bytes, 3), std::string("a\0b", 3));
    EXPECT_EQ(right_string(bytes, 2), std::string("b\xff", 2));
}

// When length_given is false the length field is ignored and the result runs to the end of the
// text.
struct MidCase {
    const char* text;
    int32_t start;
    int32_t length;
    bool length_given;
    const char* expected;
};

// A start below 1 takes (1 - start) off the length and then starts at 1: start 0 with length 3
// leaves 2 ("He"), and start -4 with length 5 leaves 0 (""). The INT32 extremes check that these
// sums neither wrap nor crash: start 2 with INT32_MAX still gives "ello", and INT32_MAX for both
// gives "".
TEST(MidString, FollowsStartAndLengthRules) {
    const MidCase cases[] = {
        {"Hello", 2, 3, true, "ell"},
        {"Hello", 4, 10, true, "lo"},          // cut at the end of the text
        {"Hello", 5, 1, true, "o"},
        {"Hello", 1, 5, true, "Hello"},
        {"Hello", 0, 3, true, "He"},           // one position below 1 costs one character
        {"Hello", -2, 5, true, "He"},          // three positions below 1
        {"Hello", -4, 5, true, ""},            // nothing left of the length
        {"Hello", -5, 5, true, ""},
        {"Hello", 2, 0, true, ""},
        {"Hello", 2, -1, true, ""},
        {"Hello", 6, 1, true, ""},             // start beyond the end
        {"Hello", 3, 0, false, "llo"},         // without a length: to the end
        {"Hello", -3, 0, false, "Hello"},
        {"Hello", 5, 0, false, "o"},
        {"Hello", 6, 0, false, ""},
        {"", 1, 1, true, ""},
        {"", 1, 0, false, ""},
        {"Hello", INT32_MIN, INT32_MAX, true, ""},
        {"Hello", INT32_MIN, 0, false, "Hello"},
        {"Hello", 2, INT32_MAX, true, "ello"},
        {"Hello", INT32_MAX, INT32_MAX, true, ""},
    };
    for (const auto& c : cases) {
        // "(none)" marks the cases whose length field is unused, so a trace showing length=0 is
        // not mistaken for an empty request.
        SCOPED_TRACE(std::string(c.text) + " start=" + std::to_string(c.start) + " length=" +
                     std::to_string(c.length) + (c.length_given ? "" : " (none)"));
        EXPECT_EQ(mid_string(c.text, c.start, c.length, c.length_given), c.expected);
    }
}

// When start_given is false the start field is ignored and the search begins at position 1.
struct InstrCase {
    int32_t start;
    const char* searched;
    const char* sought;
    bool start_given;
    int32_t expected;
};

// Results are 1-based positions, and 0 means not found. A start below 1 counts as 1 only for a
// non-empty sought text: start 0 with "" gives 0. An empty sought text returns the start itself
// while that start lies in 1..length. An empty searched text gives 0 even for "". A match may
// overlap an earlier one, so "aa" is found at 2 in "aaa" from start 2.
TEST(InstrFind, FindsTheFirstOccurrenceFromTheStart) {
    const InstrCase cases[] = {
        {1, "abcabc", "bc", true, 2},
        {2, "abcabc", "bc", true, 2},
        {3, "abcabc", "bc", true, 5},
        {6, "abcabc", "bc", true, 0},
        {6, "abcabc", "c", true, 6},
        {99, "abcabc", "bc", false, 2},   // without a start flag the start is 1
        {-5, "abcabc", "c", true, 3},     // below 1 counts as 1
        {INT32_MIN, "abcabc", "a", true, 1},
        {2, "aaa", "aa", true, 2},
        {1, "ab", "abc", true, 0},
        {1, "ABC", "b", true, 0},         // case counts
        {1, "abc", "", false, 1},         // empty sought text: the start position
        {3, "abc", "", true, 3},
        {4, "abc", "", true, 0},          // start beyond the end
        {0, "abc", "", true, 0},          // below 1 with an empty sought text
        {INT32_MAX, "abc", "c", true, 0},
        {1, "", "", true, 0},             // empty searched text
        {1, "", "a", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.searched) + " / " + c.sought + " start=" + std::to_string(c.start));
        EXPECT_EQ(instr_find(c.start, c.searched, c.sought, c.start_given), c.expected);
    }
}

// Positions count bytes across NULs: in x,NUL,y,NUL,z the first NUL is at 2 and is followed by y,
// so "\0z" first matches at 4.
TEST(InstrFind, ComparesBytesIncludingNul) {
    const std::string searched("x\0y\0z", 5);
    EXPECT_EQ(instr_find(1, searched, std::string("\0z", 2), true), 4);
    EXPECT_EQ(instr_find(1, searched, std::string("\0", 1), true), 2);
}

}  // namespace
