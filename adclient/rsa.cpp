/*
 * Encrypts data by a 1024-bit public key, cutting it into pieces small enough for the padding.
 * Rsa_SetPublicKey only replaces the stored packet; Rsa_CreateContext imports it, so a context
 * made earlier keeps its old key. Contexts share the cipher library's hash and generator
 * registrations through a count of users, and each successful create therefore needs one
 * Rsa_DestroyContext. Rsa_WritePacket builds the same layout that the import reads and needs no
 * context.
 */
#include "adclient/rsa.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <cstring>

#include "adclient/alloc.h"

struct RsaContext {
    rsa_key key;
    int hash;
    int prng;
    u32 modulusBytes;
};

namespace {

constexpr u8 kMagic[4] = {'A', 'D', 'K', '1'};
constexpr u32 kModulusBytes = 128;
constexpr u32 kExponentBytes = 3;
constexpr u32 kHashLength = 20;

// Every initialisation replaces the built-in packet with the caller's (the
// key of its ad server); this one does not import, so a client without a
// key of its own sends no session key.
u8 currentPacket[ADC_KEY_PACKET_SIZE] = {'A', 'D', 'K', '1', 0, 0, 0, 0, 128};
// Contexts alive now: the first registers the hash and generator, and the last to go unregisters
// them.
u32 users = 0;

u32 ReadBigEndian32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | p[3]; }

void WriteBigEndian32(u8* p, u32 value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(value >> (24 - 8 * i));
}

bool Register() {
    if (users == 0) {
        // The library does its big-number arithmetic through this table, so it must be set before
        // an RSA call.
        ltc_mp = ltm_desc;
        if (register_hash(&sha1_desc) < 0 || register_prng(&sprng_desc) < 0) return false;
    }
    ++users;
    return true;
}

void Unregister() {
    if (users && --users == 0) {
        unregister_hash(&sha1_desc);
        unregister_prng(&sprng_desc);
    }
}

// Layout by offset: magic at 0, type at 4, modulus length at 5, modulus at 9 to 136, exponent
// length at 137, exponent at 141 to 143, which fills the 144 bytes.
bool Import(rsa_key* key) {
    const u8* p = currentPacket;
    if (std::memcmp(p, kMagic, 4) != 0 || p[4] != 0 || ReadBigEndian32(p + 5) != kModulusBytes ||
        ReadBigEndian32(p + 9 + kModulusBytes) != kExponentBytes)
        return false;
    if (p[9] == 0) return false;  // the modulus must fill its 1024 bits
    // No private exponent is passed, so the result is a public key.
    return rsa_set_key(p + 9, kModulusBytes, p + 13 + kModulusBytes, kExponentBytes, nullptr, 0, key) == CRYPT_OK;
}

}  // namespace

void Rsa_SetPublicKey(const u8 (&packet)[ADC_KEY_PACKET_SIZE]) { std::memcpy(currentPacket, packet, sizeof packet); }

RsaContext* Rsa_CreateContext() {
    auto* context = static_cast<RsaContext*>(Adc_Calloc(1, sizeof(RsaContext)));
    if (!context) return nullptr;
    if (!Register()) {
        Adc_Free(context);
        return nullptr;
    }
    context->hash = find_hash("sha1");
    context->prng = find_prng("sprng");
    if (context->hash < 0 || context->prng < 0 || !Import(&context->key)) {
        // Register has already counted this context, so the count must be given back. Import is
        // the last test, so a failure here leaves no key to free.
        Unregister();
        Adc_Free(context);
        return nullptr;
    }
    context->modulusBytes = kModulusBytes;
    return context;
}

void Rsa_DestroyContext(RsaContext* context) {
    if (!context) return;
    rsa_free(&context->key);
    Adc_Free(context);
    Unregister();
}

u32 Rsa_EncryptedSize(const RsaContext* context, u32 length) {
    // OAEP takes two hashes and two bytes from each block: 128 - 2 * 20 - 2 leaves 86 bytes of
    // input.
    const u32 block = context->modulusBytes - 2 * kHashLength - 2;
    // Rounds up to whole blocks: 86 bytes give 128, 87 give 256, and 0 gives 0.
    return (length / block + (length % block ? 1 : 0)) * context->modulusBytes;
}

// After a failure midway, output already holds the earlier blocks, so its content counts only when
// 0 is returned.
i32 Rsa_Encrypt(RsaContext* context, const u8* input, u32 length, u8* output, u32 capacity) {
    if (!context || !input || !output || capacity < Rsa_EncryptedSize(context, length)) return -1;
    const u32 block = context->modulusBytes - 2 * kHashLength - 2;
    prng_state unused;  // the system generator keeps no state
    // For example, 200 bytes go in as 86, 86 and 28 and come out as three blocks, 384 bytes.
    for (u32 at = 0; at < length; at += block) {
        const u32 part = length - at < block ? length - at : block;
        // Goes in as the room for one block and comes back as the size produced.
        unsigned long written = context->modulusBytes;
        if (rsa_encrypt_key_ex(input + at, part, output, &written, nullptr, 0, &unused, context->prng, context->hash,
                               LTC_PKCS_1_OAEP, &context->key) != CRYPT_OK ||
            written != context->modulusBytes)
            return -1;
        output += written;
    }
    return 0;
}

// On success the caller owns the buffer and releases it with Adc_Free.
i32 Rsa_EncryptNew(RsaContext* context, const u8* input, u32 length, u8** output, u32* outputLength) {
    *output = nullptr;
    *outputLength = 0;
    if (!context) return -1;
    const u32 size = Rsa_EncryptedSize(context, length);
    auto* buffer = static_cast<u8*>(Adc_Alloc(size));
    if (!buffer || Rsa_Encrypt(context, input, length, buffer, size) != 0) {
        Adc_Free(buffer);
        return -1;
    }
    *output = buffer;
    *outputLength = size;
    return 0;
}

bool Rsa_WritePacket(const void* rsaKey, u8 (&packet)[ADC_KEY_PACKET_SIZE]) {
    // Set here as well, because this may run before a context has been made.
    ltc_mp = ltm_desc;
    const auto* key = static_cast<const rsa_key*>(rsaKey);
    // The sizes must match exactly: unsigned_write emits no leading zeros, so a shorter number
    // would not fill its field. An exponent of 65537 is the three bytes 01 00 01.
    if (ltc_mp.unsigned_size(key->N) != kModulusBytes || ltc_mp.unsigned_size(key->e) != kExponentBytes) return false;
    std::memcpy(packet, kMagic, 4);
    packet[4] = 0;
    WriteBigEndian32(packet + 5, kModulusBytes);
    ltc_mp.unsigned_write(key->N, packet + 9);
    WriteBigEndian32(packet + 9 + kModulusBytes, kExponentBytes);
    ltc_mp.unsigned_write(key->e, packet + 13 + kModulusBytes);
    return true;
}
