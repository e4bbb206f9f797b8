/*
 * Checks how numbers become text and how positions are rounded: picture-style decimals drop
 * trailing zeros, fixed decimals keep them, and both send halves away from zero, while
 * roundHalfEven sends them to the even neighbour.
 */
#include "formats/NumberFormat.h"

#include <gtest/gtest.h>

TEST(NumberFormat, DecimalsPictureRoundsHalfAwayFromZeroAndDropsZeros) {
    struct Case {
        double v;
        int n;
        const char* text;
    } cases[] = {
        {45, 2, "45"},
        {12.5, 2, "12.5"},
        {0.125, 2, "0.13"},
        {359.996, 2, "360"},
        {12.5, 0, "13"},
        {13.5, 0, "14"},
        {0.5, 0, "1"},
        {0.49, 0, "0"},
        {0.005, 2, "0.01"},
        {0.004, 2, "0"},
        {9.995, 2, "10"},
        {99.9999, 3, "100"},
        {-12.345, 2, "-12.35"},
        {-0.001, 2, "0"},
        {1.23456789, 5, "1.23457"},
        {1e20, 2, "100000000000000000000"},
        {0.1 + 0.2, 15, "0.3"},
        {2.675, 2, "2.68"},
    };
    // The 2.675 row needs rounding on the decimal digits: its nearest double lies just below the
    // half, so rounding the exact binary value would give 2.67. A result that rounds to nothing
    // loses its sign, so -0.001 gives 0.
    for (const Case& c : cases) EXPECT_EQ(formatDecimals(c.v, c.n, "."), c.text) << c.v << " n=" << c.n;
    EXPECT_EQ(formatDecimals(12.5, 2, ","), "12,5");
}

TEST(NumberFormat, FixedDecimalsKeepTrailingZeros) {
    EXPECT_EQ(formatFixedDecimals(4, 2, "."), "4.00");
    EXPECT_EQ(formatFixedDecimals(4, 0, "."), "4");
    EXPECT_EQ(formatFixedDecimals(0.125, 2, "."), "0.13");
    EXPECT_EQ(formatFixedDecimals(12, 1, ","), "12,0");
}

TEST(NumberFormat, HalvesToEvenForPositionsAndLengths) {
    EXPECT_EQ(roundHalfEven(0.5), 0);
    EXPECT_EQ(roundHalfEven(1.5), 2);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.6), 3);
}
