/*
 * Makes the session key: Seed fills a Yarrow generator, its output is turned into hexadecimal
 * text, and that text is encrypted with the RSA public key. A public key packet has to be set
 * before the generation to have an effect on it. A failed seeding or encryption leaves the record
 * zeroed, so a length of 0 tells callers there is no key.
 */
#include "adclient/sessionkey.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <cstring>

#include "adclient/alloc.h"
#include "adclient/rsa.h"
#include "adclient/timetext.h"
#include "os/crypt/wincrypt.h"

namespace {

const char kEntropySeed[] = "TeapotisaLamp03141998";
constexpr u32 kSystemRandomBytes = 32;

// The time text and bytes of the system's random source join the fixed
// seed, so that the key cannot be found from the time it was made.
bool Seed(prng_state* prng) {
    if (yarrow_start(prng) != CRYPT_OK) return false;
    // The size less one leaves out the string's terminating zero.
    yarrow_add_entropy(reinterpret_cast<const unsigned char*>(kEntropySeed), sizeof kEntropySeed - 1, prng);
    char time[ADC_TIME_TEXT_CAPACITY];
    Adc_FormatTimeText(time);
    yarrow_add_entropy(reinterpret_cast<const unsigned char*>(time), sizeof time, prng);
    HCRYPTPROV provider;
    u8 random[kSystemRandomBytes];
    if (CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        if (CryptGenRandom(provider, sizeof random, random)) yarrow_add_entropy(random, sizeof random, prng);
        CryptReleaseContext(provider, 0);
    }
    // Yarrow has to be made ready after the entropy is added and before the first read.
    return yarrow_ready(prng) == CRYPT_OK;
}

}  // namespace

void SessionKey_SetPublicKey(const u8 (&packet)[ADC_KEY_PACKET_SIZE]) { Rsa_SetPublicKey(packet); }

void SessionKey_Generate(SessionKey* key) {
    // Clearing frees the old encrypted key, so the record must be zeroed or hold an earlier key on
    // entry. It also zeroes the last byte of keyText, which terminates the text.
    SessionKey_Clear(key);
    prng_state prng;
    if (!Seed(&prng)) return;
    static const char kDigits[] = "0123456789abcdef";
    u32 length = 0;
    while (length < ADC_SESSION_KEY_LENGTH) {
        u8 bytes[2] = {};
        yarrow_read(bytes, 2, &prng);
        // Each pair of bytes gives one number, written without leading zeros: bytes 3f 0a make
        // 0x0a3f and add "a3f". The digits come out lowest first, hence the backward copy. A value
        // of 0 still adds "0", and the last number is cut off at 32 characters.
        u32 value = bytes[0] | (u32(bytes[1]) << 8);
        char text[4];
        u32 digits = 0;
        do {
            text[digits++] = kDigits[value & 15];
            value >>= 4;
        } while (value);
        while (digits && length < ADC_SESSION_KEY_LENGTH) key->keyText[length++] = text[--digits];
    }
    yarrow_done(&prng);
    // This points into the record itself, so a bytewise copy of the record would still refer to
    // the old one.
    key->text = key->keyText;
    key->length = ADC_SESSION_KEY_LENGTH;

    RsaContext* rsa = Rsa_CreateContext();
    const bool encrypted =
        rsa && Rsa_EncryptNew(rsa, reinterpret_cast<const u8*>(key->keyText), key->length, &key->encrypted,
                              &key->encryptedLength) == 0;
    Rsa_DestroyContext(rsa);
    if (!encrypted) SessionKey_Clear(key);
}

void SessionKey_Clear(SessionKey* key) {
    Adc_Free(key->encrypted);
    std::memset(key, 0, sizeof *key);
}
