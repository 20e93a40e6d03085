/*
 * Calls one formatter each from print_using and text, proving both libraries link and run.
 */
#include <gtest/gtest.h>
#include "host/print_using.h"
#include "host/text.h"
TEST(Smoke, Links) {
    std::string out;
    EXPECT_EQ(host::print_using::format_double("+#.##", 1.234, out), 0);
    EXPECT_EQ(out, "+1.23");
    EXPECT_EQ(host::text::str_from_single(300.0f), " 300");
}
