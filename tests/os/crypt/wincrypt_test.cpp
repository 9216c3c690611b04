/*
 * Checks that a verify-only context yields random bytes, and that a handle never issued and a null
 * output pointer are refused.
 */
#include "os/crypt/wincrypt.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(WinCryptTest, RandomBytesFillTheBuffer) {
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
    BYTE a[64] = {}, b[64] = {};
    ASSERT_TRUE(CryptGenRandom(provider, sizeof a, a));
    ASSERT_TRUE(CryptGenRandom(provider, sizeof b, b));
    // Both buffers start zeroed, so a generator that wrote nothing would fail here.
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    EXPECT_FALSE(CryptGenRandom(provider + 1, sizeof a, a));
    EXPECT_FALSE(CryptAcquireContextA(nullptr, nullptr, nullptr, PROV_RSA_FULL, 0));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
}

}  // namespace
