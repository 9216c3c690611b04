#pragma once
// One key pair for a whole test suite (making one takes a while): the public
// half is the client's key packet, the private half the test server's.
#include <gtest/gtest.h>

#include <memory>

#include "tools/adserver/adkey.h"

template <class Fixture>
class WithServerKeys : public Fixture {
protected:
    static void SetUpTestSuite() {
        keys = std::make_unique<AdKeyPair>();
        ASSERT_TRUE(AdKey_Generate(keys.get()));
    }
    static void TearDownTestSuite() { keys.reset(); }

    static inline std::unique_ptr<AdKeyPair> keys;
};
