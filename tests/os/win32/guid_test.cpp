/*
 * Checks that both ways of making a GUID give new values with the right version bits. Sequential
 * ones must also share their node.
 */
#include "os/win32/guid.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GuidTest, SequentialGuidsKeepTheMachineNode) {
    UUID first, second;
    const RPC_STATUS status = UuidCreateSequential(&first);
    EXPECT_TRUE(status == RPC_S_OK || status == RPC_S_UUID_LOCAL_ONLY);
    UuidCreateSequential(&second);
    // The node is the last six bytes of Data4.
    EXPECT_EQ(std::memcmp(first.Data4 + 2, second.Data4 + 2, 6), 0);
    EXPECT_NE(std::memcmp(&first, &second, sizeof first), 0);
    // The version is the top four bits of Data3: 1 here, 4 for random GUIDs.
    EXPECT_EQ(first.Data3 >> 12, 1);         // time-based
    EXPECT_EQ(first.Data4[0] & 0xC0, 0x80);  // the standard variant
    EXPECT_EQ(first.Data4[2] & 0x01, 0x01);  // not an adapter address
}

TEST(GuidTest, RandomGuidsDiffer) {
    GUID a, b;
    ASSERT_EQ(CoCreateGuid(&a), S_OK);
    ASSERT_EQ(CoCreateGuid(&b), S_OK);
    EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_EQ(a.Data3 >> 12, 4);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

}  // namespace
