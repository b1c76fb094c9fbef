#include <limits>
#include <gtest/gtest.h>
#include <climits>
// The engine and the file formats assume 32-bit ints and IEEE floats.
TEST(Toolchain, IntsAreThirtyTwoBitsAndFloatsAreIeee) {
    EXPECT_EQ(sizeof(int), 4u);
    EXPECT_TRUE(std::numeric_limits<float>::is_iec559);
}
