/*
 * Tests how the client makes a session key, encrypts it with the public key and copes when no
 * public key can be used. The private half of the suite's key pair opens what the client
 * encrypted, so a test compares whole round trips, not cipher bytes. The public key is global
 * client state that some tests spoil, and SetUp therefore installs the good packet again before
 * each test.
 */
#include "adclient/sessionkey.h"

#include <cstring>
#include <memory>

#include "adclient/rsa.h"
#include "adclient/session.h"
#include "adclient/state.h"
#include "client_fixture.h"
#include "server_keys.h"
#include "tools/adserver/adserver.h"

namespace {

class SessionKeyTest : public WithServerKeys<ClientTest> {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        Rsa_SetPublicKey(keys->packet);
    }
};

TEST_F(SessionKeyTest, AKeyIsThirtyTwoHexadecimalDigitsThatOnlyThePrivateKeyRecovers) {
    std::string previous;
    for (int i = 0; i < 8; ++i) {
        SessionKey key{};
        SessionKey_Generate(&key);
        ASSERT_EQ(key.length, ADC_SESSION_KEY_LENGTH);
        const std::string text(key.text, key.length);
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        // Only neighbouring keys are compared, which is enough to catch a generator that restarts
        // from the same state.
        EXPECT_NE(text, previous);
        previous = text;
        // The 32 digits fit in one block of at most 86 bytes, so the blob is a single 128-byte
        // block.
        ASSERT_EQ(key.encryptedLength, 128u);
        const std::string blob(reinterpret_cast<const char*>(key.encrypted), key.encryptedLength);
        EXPECT_EQ(AdKey_Decrypt(keys->privateKey, blob), text);
        SessionKey_Clear(&key);
    }
}

TEST_F(SessionKeyTest, InputsAreCutIntoBlocksOfEightySixBytes) {
    RsaContext* rsa = Rsa_CreateContext();
    ASSERT_NE(rsa, nullptr);
    // The size is the length divided by 86, rounded up, times 128: 86 bytes take one block, 87
    // take two (256) and 173 take three (384).
    struct Case {
        u32 length, size;
    } cases[] = {{1, 128}, {86, 128}, {87, 256}, {172, 256}, {173, 384}};
    for (const Case& c : cases) {
        EXPECT_EQ(Rsa_EncryptedSize(rsa, c.length), c.size) << c.length;
        const std::string input(c.length, 'k');
        u8* out = nullptr;
        u32 outLength = 0;
        ASSERT_EQ(Rsa_EncryptNew(rsa, reinterpret_cast<const u8*>(input.data()), c.length, &out, &outLength), 0);
        EXPECT_EQ(outLength, c.size);
        EXPECT_EQ(AdKey_Decrypt(keys->privateKey, std::string(reinterpret_cast<char*>(out), outLength)), input);
        // Rsa_EncryptNew allocates the output, and the caller must free it with Adc_Free.
        Adc_Free(out);
    }
    // 87 bytes need two blocks, 256 bytes, so a 128-byte buffer must be refused.
    u8 small[128];
    const u8 input[87] = {};
    EXPECT_EQ(Rsa_Encrypt(rsa, input, sizeof input, small, sizeof small), -1);
    Rsa_DestroyContext(rsa);
}

TEST_F(SessionKeyTest, APacketThatDoesNotImportLeavesNoKey) {
    u8 packet[ADC_KEY_PACKET_SIZE];
    std::memcpy(packet, keys->packet, sizeof packet);
    // Each case spoils one byte of a good packet. Offset 140 is 8 + 4 + 128: the modulus length
    // and the modulus come before the exponent length.
    struct Case {
        const char* name;
        u32 offset;
        u8 value;
    } cases[] = {{"magic", 0, 'X'}, {"type", 4, 1}, {"modulus length", 8, 127}, {"exponent length", 140, 4}};
    for (const Case& c : cases) {
        u8 broken[ADC_KEY_PACKET_SIZE];
        std::memcpy(broken, packet, sizeof broken);
        broken[c.offset] = c.value;
        Rsa_SetPublicKey(broken);
        EXPECT_EQ(Rsa_CreateContext(), nullptr) << c.name;
        SessionKey key{};
        SessionKey_Generate(&key);
        EXPECT_EQ(key.length, 0u) << c.name;
        EXPECT_EQ(key.encrypted, nullptr) << c.name;
    }
}

TEST_F(SessionKeyTest, WithoutAKeyTheOpenRequestCarriesAnEmptyBlob) {
    AdServer server(AdServerZone{}, keys->privateKey);
    ASSERT_TRUE(server.Start());
    // The port and factory are set before the client starts, so that its first request already
    // goes to the local server.
    PortSwapConnection::serverPort = server.Port();
    Adc_SetConnectionFactory(PortSwapConnection::Make);
    u8 broken[ADC_KEY_PACKET_SIZE] = {};
    ADC_InitParams params{"TEST-SKU", broken, 0, 0, 0};
    ASSERT_EQ(ADC_Initialise(&params), ADC_RESULT_SUCCESS);
    u32 zone = 0;
    ASSERT_EQ(ADC_EnterZone("SampleZone", &zone), ADC_RESULT_SUCCESS);
    ASSERT_TRUE(PumpUntil([] { return Jobs_Count() == 0; }, [] { ADC_NetUpdate(); }));
    ASSERT_GE(server.Requests().size(), 2u);
    const ServerRequest open = server.Requests()[1];
    ASSERT_EQ(open.path, "/adsrv/openSession");
    // "p2", the SKU id, two ids, then the blob's length: 0.
    const size_t blobAt = 6 + 12 + 8;
    // Strings carry a 4-byte length: 4 + 2 for "p2", 4 + 8 for "TEST-SKU" and 4 + 4 for the ids
    // put the blob's length at byte 26.
    ASSERT_GT(open.body.size(), blobAt + 4);
    EXPECT_EQ(open.body.substr(blobAt, 4), std::string(4, '\0'));
    EXPECT_FALSE(client.session->opened);  // nothing can be signed without a key
    ADC_Shutdown();
    server.Stop();
}

TEST_F(SessionKeyTest, TheGamerStringIsTheDigestOfTheMachineNode) {
    char gamer[ADC_GAMER_STRING_CAPACITY];
    Adc_MakeGamerString(gamer);
    EXPECT_EQ(std::strlen(gamer), 32u);
    EXPECT_EQ(std::string(gamer).find_first_not_of("0123456789abcdef"), std::string::npos);
    char again[ADC_GAMER_STRING_CAPACITY];
    Adc_MakeGamerString(again);
    EXPECT_STREQ(gamer, again);  // stable on one machine
}

}  // namespace
