// The three entry grammars, as a user meets them: keys typed one by one, the
// entry that stays on the line, and the value it stands for.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "host/entry_grammar.h"
#include "host/entry_keys.h"

namespace {

using host::entry::apply_keys;
using host::entry::integer_value;
using host::entry::Kind;
using host::entry::single_value;
using host::entry::text_value;
using host::entry::valid_prefix;

// Builds a run of n zero characters, for the long fractions and mantissas that the cases below
// would be unreadable to spell out.
std::string zeros(size_t n) { return std::string(n, '0'); }

// Every prefix of a kept entry is itself valid: the line editor got there key by key.
void expect_every_prefix_valid(Kind kind, const std::string& entry) {
    // The bound includes the full size, so the empty prefix and the whole entry are both checked.
    for (size_t n = 0; n <= entry.size(); ++n) {
        EXPECT_TRUE(valid_prefix(kind, entry.substr(0, n))) << "prefix of length " << n << " of [" << entry << "]";
    }
}

// One key sequence for Kind::Single: keys is what is typed, kept is what apply_keys must leave on
// the line, and value is what single_value must read from kept.
struct SingleCase {
    std::string keys;
    std::string kept;
    float value;
};

// A value-parameterized fixture; each INSTANTIATE_TEST_SUITE_P below feeds it one group of
// SingleCase rows.
class SingleEntry : public testing::TestWithParam<SingleCase> {};

TEST_P(SingleEntry, KeepsValidKeysAndReadsTheValue) {
    const SingleCase& c = GetParam();
    // apply_keys types the keys one after another and drops any key the grammar refuses at that
    // point, so kept is what the whole sequence leaves. For example, "1.2.3" loses its second
    // point and keeps "1.23".
    const std::string kept = apply_keys(Kind::Single, c.keys);
    EXPECT_EQ(kept, c.kept);
    expect_every_prefix_valid(Kind::Single, kept);
    // Bitwise, so that 0 and -0, or two neighbouring singles, are told apart.
    const float v = single_value(kept);
    // memcpy moves each float's four bytes into an integer without breaking the aliasing rules.
    uint32_t got_bits, want_bits;
    std::memcpy(&got_bits, &v, 4);
    std::memcpy(&want_bits, &c.value, 4);
    // The Signs cases "-0" and "-05" expect +0.0f, so single_value must drop the sign of a zero
    // entry.
    EXPECT_EQ(got_bits, want_bits) << "value " << v << " expected " << c.value;
}

// Refused keys leave the entry as it was.
INSTANTIATE_TEST_SUITE_P(Signs, SingleEntry, testing::Values(
    SingleCase{"", "", 0.0f},
    SingleCase{"-", "-", 0.0f},
    SingleCase{".", ".", 0.0f},
    SingleCase{"-.", "-.", 0.0f},
    SingleCase{"0", "0", 0.0f},
    SingleCase{"-0", "-0", 0.0f},
    SingleCase{"+5", "5", 5.0f},
    SingleCase{"-+5", "-5", -5.0f},
    SingleCase{"--5", "-5", -5.0f},
    SingleCase{"5-", "5", 5.0f},
    SingleCase{"-.5", "-.5", -0.5f},
    SingleCase{"-0.001", "-0.001", -0.001f}));

// Characters outside the grammar are dropped wherever they come, and the digits around them join:
// "1 2" keeps "12", and "1.2.3" keeps only its first point.
INSTANTIATE_TEST_SUITE_P(RefusedCharacters, SingleEntry, testing::Values(
    SingleCase{"1 2", "12", 12.0f},
    SingleCase{" 7", "7", 7.0f},
    SingleCase{"1,5", "15", 15.0f},
    SingleCase{"1.2.3", "1.23", 1.23f},
    SingleCase{"..5", ".5", 0.5f},
    SingleCase{"12a3", "123", 123.0f},
    SingleCase{"1\t2", "12", 12.0f}));

// A leading zero of the integer part accepts only a point after it. In "005" both later keys are
// refused, which leaves "0", while "10" keeps its zero because that zero is not leading.
INSTANTIATE_TEST_SUITE_P(LeadingZeros, SingleEntry, testing::Values(
    SingleCase{"05", "0", 0.0f},
    SingleCase{"005", "0", 0.0f},
    SingleCase{"-05", "-0", 0.0f},
    SingleCase{"0.5", "0.5", 0.5f},
    SingleCase{"0.05", "0.05", 0.05f},
    SingleCase{"10", "10", 10.0f},
    SingleCase{"100.001", "100.001", 100.001f},
    SingleCase{"9999.999", "9999.999", 9999.999f},
    SingleCase{"10000", "10000", 10000.0f}));

// The exponent letter needs a nonzero mantissa that ends in a digit. In "1.E5" the E is refused
// right after the point, so the 5 joins the fraction. In "0.0E1" the E is refused and the 1
// becomes a fraction digit. An exponent takes one sign and then digits only, and an unfinished
// exponent such as "1E-" reads as its mantissa.
INSTANTIATE_TEST_SUITE_P(Exponent, SingleEntry, testing::Values(
    SingleCase{"1E4", "1E4", 10000.0f},
    SingleCase{"1e4", "1e4", 10000.0f},
    SingleCase{"2.5E-3", "2.5E-3", 0.0025f},
    SingleCase{"1E+2", "1E+2", 100.0f},
    SingleCase{"1E", "1E", 1.0f},          // stops inside the exponent: the digits before it
    SingleCase{"1E-", "1E-", 1.0f},
    SingleCase{"-7.5e+", "-7.5e+", -7.5f},
    SingleCase{"1E0", "1E0", 1.0f},
    SingleCase{"1E05", "1E0", 1.0f},      // no leading zero in the exponent
    SingleCase{"1E-05", "1E-0", 1.0f},
    SingleCase{"1.E5", "1.5", 1.5f},      // not directly after the point
    SingleCase{"E5", "5", 5.0f},
    SingleCase{"-E1", "-1", -1.0f},
    SingleCase{"0E5", "0", 0.0f},         // not behind a zero mantissa
    SingleCase{"0.0E1", "0.01", 0.01f},
    SingleCase{".E", ".", 0.0f},
    SingleCase{"0.5E1", "0.5E1", 5.0f},
    SingleCase{"1.0E1", "1.0E1", 10.0f},
    SingleCase{"1EE2", "1E2", 100.0f},
    SingleCase{"1E2.5", "1E25", 1e25f},
    SingleCase{"1E-2-", "1E-2", 0.01f},
    SingleCase{"1E+-2", "1E+2", 100.0f}));

// With a fraction, at most eight significant digits are kept. "12345678.9" keeps its point but
// refuses the 9. In ".000123456789" the zeros after the point do not count, so "12345678" stays.
// In "1234567.85E2" the 5 is refused, yet the exponent still follows.
INSTANTIATE_TEST_SUITE_P(SignificantDigits, SingleEntry, testing::Values(
    SingleCase{"1234567.8", "1234567.8", 1234567.8f},
    SingleCase{"12345678.9", "12345678.", 12345678.0f},
    SingleCase{"1.50000000", "1.5000000", 1.5f},
    SingleCase{".123456789", ".12345678", 0.12345678f},
    SingleCase{"0.123456789", "0.12345678", 0.12345678f},
    SingleCase{".000123456789", ".00012345678", 0.00012345678f},
    // Without a fraction the count is not limited.
    SingleCase{"123456789", "123456789", 123456789.0f},
    // A fraction of one single zero does not count as a fraction.
    SingleCase{"123456789.0", "123456789.0", 123456789.0f},
    SingleCase{"123456789.01", "123456789.0", 123456789.0f},
    SingleCase{"123456789.00", "123456789.0", 123456789.0f},
    SingleCase{"1234567.85E2", "1234567.8E2", 123456780.0f}));

// At most 43 zeros may follow the point. The 44th zero is refused, so in the second case the typed
// 1 lands after 43 zeros and reads 1e-44.
INSTANTIATE_TEST_SUITE_P(ZerosAfterThePoint, SingleEntry, testing::Values(
    SingleCase{"." + zeros(43) + "1", "." + zeros(43) + "1", 1e-44f},
    SingleCase{"." + zeros(44) + "1", "." + zeros(43) + "1", 1e-44f},
    SingleCase{"-0." + zeros(45), "-0." + zeros(43), 0.0f},
    SingleCase{"." + zeros(43) + "2", "." + zeros(43) + "2", 2e-44f}));

// Any key that would push the magnitude above 3.4028235E38 is refused. In "3.402824E38" the final
// 8 is refused, which leaves exponent 3 and the value 3402.824. In "1" followed by 39 zeros, the
// last zero is refused, and in ".00035E42" the final 2 is.
INSTANTIATE_TEST_SUITE_P(LargestMagnitude, SingleEntry, testing::Values(
    SingleCase{"3.402823E38", "3.402823E38", 3.402823e38f},
    SingleCase{"3.402824E38", "3.402824E3", 3402.824f},
    SingleCase{"-3.402823E38", "-3.402823E38", -3.402823e38f},
    SingleCase{"3.4028235E38", "3.4028235E38", FLT_MAX},
    SingleCase{"3.4E38", "3.4E38", 3.4e38f},
    SingleCase{"3.5E38", "3.5E3", 3500.0f},
    SingleCase{"1E38", "1E38", 1e38f},
    SingleCase{"4E38", "4E3", 4000.0f},
    SingleCase{"1E39", "1E3", 1000.0f},
    SingleCase{"1" + zeros(38), "1" + zeros(38), 1e38f},
    SingleCase{"1" + zeros(39), "1" + zeros(38), 1e38f},
    SingleCase{"3402823" + zeros(32), "3402823" + zeros(32), 3.402823e38f},
    SingleCase{"3402824" + zeros(32), "3402824" + zeros(31), 3.402824e37f},
    SingleCase{".3402823E39", ".3402823E39", 3.402823e38f},
    SingleCase{".00034E42", ".00034E42", 3.4e38f},
    SingleCase{".00035E42", ".00035E4", 3.5f},
    // The fortieth integer digit is refused before an exponent could bring it down.
    SingleCase{"1" + zeros(45) + "E-40", "1" + zeros(38) + "E-40", 0.01f}));

// Any key that would take a nonzero value below 1.401298E-45 is refused. In "1.4E-45" the 5 is
// refused, because 1.4E-45 is below that bound, which leaves 1.4E-4. "2E-45" stays whole.
INSTANTIATE_TEST_SUITE_P(SmallestMagnitude, SingleEntry, testing::Values(
    SingleCase{"1.401298E-45", "1.401298E-45", std::numeric_limits<float>::denorm_min()},
    SingleCase{".1401298E-44", ".1401298E-44", std::numeric_limits<float>::denorm_min()},
    SingleCase{"1.401297E-45", "1.401297E-4", 1.401297e-4f},
    SingleCase{"1.4E-45", "1.4E-4", 1.4e-4f},
    SingleCase{"2E-45", "2E-45", 2e-45f},
    SingleCase{"1E-44", "1E-44", 1e-44f},
    SingleCase{"1E-46", "1E-4", 1e-4f},
    SingleCase{"9.9E-45", "9.9E-45", 9.9e-45f}));

// After &, only H or O (either case) is accepted; "&X1" loses both the X and the 1. Digits outside
// the base are refused, so "&o78" drops the 8. A Single reads hex as unsigned up to eight digits,
// which makes "&HFFFFFFFF" 4294967295. A sign or digit before & keeps it out: "-&H1" keeps "-1".
INSTANTIATE_TEST_SUITE_P(HexAndOctal, SingleEntry, testing::Values(
    SingleCase{"&", "&", 0.0f},
    SingleCase{"&H", "&H", 0.0f},
    SingleCase{"&o", "&o", 0.0f},
    SingleCase{"&H10", "&H10", 16.0f},
    SingleCase{"&h1f", "&h1f", 31.0f},
    SingleCase{"&HaB", "&HaB", 171.0f},
    SingleCase{"&O17", "&O17", 15.0f},
    SingleCase{"&o78", "&o7", 7.0f},
    SingleCase{"&X1", "&", 0.0f},
    SingleCase{"&HG1", "&H1", 1.0f},
    SingleCase{"&H.1", "&H1", 1.0f},
    SingleCase{"&HFFFF", "&HFFFF", 65535.0f},
    SingleCase{"&HFFFFFFFF", "&HFFFFFFFF", 4294967295.0f},
    SingleCase{"&HFFFFFFFF0", "&HFFFFFFFF", 4294967295.0f},
    SingleCase{"-&H1", "-1", -1.0f},
    SingleCase{"1&H", "1", 1.0f}));

// A leading quote opens a quoted entry, and the same number rules apply inside it. Once the
// closing quote is typed, every later key is refused ("\"12\"3"). A quote after other characters
// is refused, so "1\"" keeps "1".
INSTANTIATE_TEST_SUITE_P(Quoted, SingleEntry, testing::Values(
    SingleCase{"\"", "\"", 0.0f},
    SingleCase{"\"\"", "\"\"", 0.0f},
    SingleCase{"\"12\"", "\"12\"", 12.0f},
    SingleCase{"\"12\"3", "\"12\"", 12.0f},
    SingleCase{"\"1,2\"", "\"12\"", 12.0f},
    SingleCase{"\"-\"", "\"-\"", 0.0f},
    SingleCase{"\"1E\"", "\"1E\"", 1.0f},
    SingleCase{"\"&H20\"", "\"&H20\"", 32.0f},
    SingleCase{"\" 1\"", "\"1\"", 1.0f},
    SingleCase{"1\"", "1", 1.0f}));

// Same as SingleCase, but the value is the int16_t that integer_value must return.
struct IntegerCase {
    std::string keys;
    std::string kept;
    int16_t value;
};

class IntegerEntry : public testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerEntry, KeepsValidKeysAndReadsTheValue) {
    const IntegerCase& c = GetParam();
    // Integer16 entries follow their own grammar: there is no point and no exponent, and the range
    // is 16 bits.
    const std::string kept = apply_keys(Kind::Integer16, c.keys);
    EXPECT_EQ(kept, c.kept);
    expect_every_prefix_valid(Kind::Integer16, kept);
    EXPECT_EQ(integer_value(kept), c.value);
}

// The point and E are refused, so "1.5" keeps "15" and "1E2" keeps "12". Any digit that would
// leave -32768..32767 is refused: "32768" keeps "3276", and "-32769" keeps "-3276".
INSTANTIATE_TEST_SUITE_P(Decimal, IntegerEntry, testing::Values(
    IntegerCase{"", "", 0},
    IntegerCase{"-", "-", 0},
    IntegerCase{"0", "0", 0},
    IntegerCase{"-0", "-0", 0},
    IntegerCase{"05", "0", 0},
    IntegerCase{"-05", "-0", 0},
    IntegerCase{"42", "42", 42},
    IntegerCase{"-42", "-42", -42},
    IntegerCase{"+1", "1", 1},
    IntegerCase{" 1 2", "12", 12},
    IntegerCase{"1,2", "12", 12},
    IntegerCase{"1.5", "15", 15},
    IntegerCase{"1E2", "12", 12},
    IntegerCase{"1-", "1", 1},
    IntegerCase{"32767", "32767", 32767},
    IntegerCase{"32768", "3276", 3276},
    IntegerCase{"-32768", "-32768", -32768},
    IntegerCase{"-32769", "-3276", -3276},
    IntegerCase{"100000", "10000", 10000},
    IntegerCase{"99999", "9999", 9999}));

// Hex and octal fill 16 bits and wrap into the signed range: &H8000 reads -32768 and &HFFFF reads
// -1. A digit that would need a seventeenth bit is refused, so "&H10000" keeps "&H1000" (4096).
// Leading zeros do not count, as "&H0000FFFF" shows.
INSTANTIATE_TEST_SUITE_P(HexAndOctal, IntegerEntry, testing::Values(
    IntegerCase{"&", "&", 0},
    IntegerCase{"&H", "&H", 0},
    IntegerCase{"&h", "&h", 0},
    IntegerCase{"&O", "&O", 0},
    IntegerCase{"&h7f", "&h7f", 127},
    IntegerCase{"&H7FFF", "&H7FFF", 32767},
    IntegerCase{"&H8000", "&H8000", -32768},
    IntegerCase{"&HFFFF", "&HFFFF", -1},
    IntegerCase{"&H10000", "&H1000", 4096},
    IntegerCase{"&H0000FFFF", "&H0000FFFF", -1},
    IntegerCase{"&o17", "&o17", 15},
    IntegerCase{"&O177777", "&O177777", -1},
    IntegerCase{"&O200000", "&O20000", 8192},
    IntegerCase{"&O9", "&O", 0},
    IntegerCase{"-&H1", "-1", -1}));

// Inside quotes, the decimal, hex and range rules are the same as unquoted.
INSTANTIATE_TEST_SUITE_P(Quoted, IntegerEntry, testing::Values(
    IntegerCase{"\"123\"", "\"123\"", 123},
    IntegerCase{"\"12\"3", "\"12\"", 12},
    IntegerCase{"\"1,2\"", "\"12\"", 12},
    IntegerCase{"\"-32768\"", "\"-32768\"", -32768},
    IntegerCase{"\"&HFFFF\"", "\"&HFFFF\"", -1}));

// value is the string text_value must return from kept.
struct TextCase {
    std::string keys;
    std::string kept;
    std::string value;
};

class TextEntry : public testing::TestWithParam<TextCase> {};

TEST_P(TextEntry, KeepsValidKeysAndReadsTheValue) {
    const TextCase& c = GetParam();
    const std::string kept = apply_keys(Kind::Text, c.keys);
    EXPECT_EQ(kept, c.kept);
    expect_every_prefix_valid(Kind::Text, kept);
    EXPECT_EQ(text_value(kept), c.value);
}

// Unquoted text keeps every character except the comma, blanks included. A leading quote lets
// commas through until a closing quote, after which every key is refused, and text_value strips
// the quotes. An unclosed quote reads to the end. A quote later in the text is an ordinary
// character, so "ab\"c,\"" keeps both quotes but loses its comma.
INSTANTIATE_TEST_SUITE_P(Texts, TextEntry, testing::Values(
    TextCase{"", "", ""},
    TextCase{"table.txt", "table.txt", "table.txt"},
    TextCase{"   ", "   ", "   "},
    TextCase{" a b ", " a b ", " a b "},
    TextCase{"a,b", "ab", "ab"},
    TextCase{"\"a,b\"", "\"a,b\"", "a,b"},
    TextCase{"\"a,b,c", "\"a,b,c", "a,b,c"},
    TextCase{"\"a,b\"c", "\"a,b\"", "a,b"},
    TextCase{"\"a,b\",", "\"a,b\"", "a,b"},
    TextCase{"\"\"", "\"\"", ""},
    TextCase{"\"\"x", "\"\"", ""},
    TextCase{"\"", "\"", ""},
    TextCase{"ab\"c", "ab\"c", "ab\"c"},
    TextCase{"ab\"c,\"", "ab\"c\"", "ab\"c\""},
    TextCase{"\x1b" "E", "\x1b" "E", "\x1b" "E"},
    TextCase{"C:\\data\\gain.txt", "C:\\data\\gain.txt", "C:\\data\\gain.txt"}));

// The value functions answer for any text, accepted or not, without failing.
TEST(EntryValues, InvalidEntriesGiveZeroOrTheTextWithoutFailing) {
    // None of these texts is a valid entry for either number kind. Both value functions then
    // return 0 instead of reading a valid leading part, so "1 " gives 0, not 1.
    for (const char* bad : {"05", "+", "1 ", "1..", "--", "\"1\"2", "1E05", ".E", "&Z", "&H1G", "1,2"}) {
        EXPECT_FALSE(valid_prefix(Kind::Single, bad)) << bad;
        EXPECT_FALSE(valid_prefix(Kind::Integer16, bad)) << bad;
        EXPECT_EQ(single_value(bad), 0.0f) << bad;
        EXPECT_EQ(integer_value(bad), 0) << bad;
    }
    EXPECT_FALSE(valid_prefix(Kind::Text, "a,b"));
    EXPECT_FALSE(valid_prefix(Kind::Text, "\"a\"b"));
    // For a text that is not valid, text_value still reads up to the closing quote and ignores
    // what follows.
    EXPECT_EQ(text_value("\"a\"b"), "a");
}

// An entry of a few hundred characters, longer than the line editor allows,
// still gets an answer.
TEST(EntryValues, LongEntries) {
    // Three hundred integer digits exceed both the Single magnitude bound and the Integer16 range,
    // while Text has no limit.
    const std::string ones(300, '1');
    EXPECT_FALSE(valid_prefix(Kind::Single, ones));
    EXPECT_FALSE(valid_prefix(Kind::Integer16, ones));
    EXPECT_TRUE(valid_prefix(Kind::Text, ones));
    // Forty-three zeros after the point is the limit set by the ZerosAfterThePoint cases; at 300
    // zeros, single_value still answers 0.
    EXPECT_TRUE(valid_prefix(Kind::Single, "." + zeros(43)));
    EXPECT_FALSE(valid_prefix(Kind::Single, "." + zeros(300)));
    EXPECT_EQ(single_value("." + zeros(300)), 0.0f);
    // Typed whole, many integer digits with a negative exponent are a valid entry.
    EXPECT_TRUE(valid_prefix(Kind::Single, "1" + zeros(45) + "E-40"));
    // single_value applies the exponent to the whole mantissa: 1e45 × 1e-40 = 1e5. Typed key by
    // key, apply_keys stops at 38 zeros and gives 0.01, as in LargestMagnitude.
    EXPECT_EQ(single_value("1" + zeros(45) + "E-40"), 1e5f);
    // An exponent of 200 nines is refused; no number of leading nines can stay within the
    // smallest-magnitude bound.
    const std::string huge_exponent = "1E-" + std::string(200, '9');
    EXPECT_FALSE(valid_prefix(Kind::Single, huge_exponent));
    // Hex leading zeros are not limited: 250 zeros and a 1 still read as 1.
    EXPECT_TRUE(valid_prefix(Kind::Single, "&H" + zeros(250) + "1"));
    EXPECT_EQ(single_value("&H" + zeros(250) + "1"), 1.0f);
}

// The leading-digit bound at the top lets a few decimals above the largest
// single through; they must not become infinite.
TEST(EntryValues, JustAboveTheLargestSingleStaysFinite) {
    // Each text passes the grammar but lies above the largest single. single_value clamps it to
    // FLT_MAX and carries a leading minus to -FLT_MAX.
    for (const std::string& e : {std::string("3.4028236E38"), std::string("3.4028239E38"), "3402823999" + zeros(29)}) {
        ASSERT_TRUE(valid_prefix(Kind::Single, e)) << e;
        EXPECT_EQ(single_value(e), FLT_MAX) << e;
        EXPECT_EQ(single_value("-" + e), -FLT_MAX) << e;
    }
}

// Random keys on the number alphabet: whatever stays is valid, and a complete
// decimal entry reads as the C library reads the same text (without the
// grammar's detour), apart from the finite bound above.
TEST(EntryValues, RandomEntriesAgreeWithTheCLibrary) {
    // The fixed seed makes every run test the same 20000 key sequences. In the alphabet, '0'
    // appears seven times and '1' twice, so zeros come up often and the leading-zero and
    // zero-count rules get hit.
    std::mt19937 rng(12345);
    const std::string alphabet = "0123456789.-+eE0000001";
    int compared = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string keys;
        // Each sequence has 0 to 23 keys.
        const int n = static_cast<int>(rng() % 24);
        for (int k = 0; k < n; ++k) keys.push_back(alphabet[rng() % alphabet.size()]);
        const std::string e = apply_keys(Kind::Single, keys);
        ASSERT_TRUE(valid_prefix(Kind::Single, e)) << e;
        const float v = single_value(e);
        ASSERT_TRUE(std::isfinite(v)) << e;
        if (v != 0.0f) {
            ASSERT_GE(std::fabs(v), std::numeric_limits<float>::denorm_min()) << e;
        }
        // Only entries that end in a digit and hold a nonzero digit are compared. Entries ending
        // in a point, sign or exponent letter are skipped, as are all-zero entries, whose sign
        // single_value drops.
        if (e.empty() || !std::isdigit(static_cast<unsigned char>(e.back()))) continue;
        if (e.find_first_of("123456789") == std::string::npos) continue;
        char* end = nullptr;
        const float reference = std::strtof(e.c_str(), &end);
        // strtof must consume the whole text, which shows that every complete entry is also valid
        // C syntax.
        ASSERT_EQ(*end, '\0') << e;
        // An infinite reference comes only from an entry above FLT_MAX, which single_value clamps
        // instead.
        if (std::isinf(reference)) continue;
        EXPECT_EQ(v, reference) << e;
        ++compared;
    }
    // This guards against the skips above leaving too few comparisons to mean anything.
    EXPECT_GT(compared, 5000);
}

}  // namespace
