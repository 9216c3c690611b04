/*
 * Makes RSA key pairs and decrypts OAEP blobs with LibTomCrypt, using LibTomMath for the
 * arithmetic. Both entry points take the same mutex, then call Register before any key work,
 * because the math descriptor and the algorithm tables are global to the process.
 */
#include "tools/adserver/adkey.h"

#define LTM_DESC
#include <tomcrypt.h>

#include <mutex>

#include "adclient/rsa.h"

namespace {

std::mutex lock;

// Runs on every call: registering a descriptor that is already in the table just returns its
// index.
bool Register() {
    ltc_mp = ltm_desc;
    return register_hash(&sha1_desc) >= 0 && register_prng(&sprng_desc) >= 0;
}

}  // namespace

bool AdKey_Generate(AdKeyPair* pair) {
    std::lock_guard<std::mutex> guard(lock);
    if (!Register()) return false;
    rsa_key key;
    if (rsa_make_key(nullptr, find_prng("sprng"), 128, 65537, &key) != CRYPT_OK) return false;
    unsigned char der[2048];
    unsigned long length = sizeof der;
    const bool ok = rsa_export(der, &length, PK_PRIVATE, &key) == CRYPT_OK && Rsa_WritePacket(&key, pair->packet);
    rsa_free(&key);
    if (ok) pair->privateKey.assign(reinterpret_cast<const char*>(der), length);
    return ok;
}

std::string AdKey_Decrypt(const std::string& privateKey, const std::string& blob) {
    std::lock_guard<std::mutex> guard(lock);
    if (!Register()) return "";
    rsa_key key;
    if (rsa_import(reinterpret_cast<const unsigned char*>(privateKey.data()), privateKey.size(), &key) != CRYPT_OK)
        return "";
    std::string out;
    // A 1024-bit key gives 128-byte blocks, so 256 bytes decrypt as two, joined in order. One bad
    // block discards the text of those before it.
    for (size_t at = 0; at + 128 <= blob.size(); at += 128) {
        unsigned char plain[128];
        unsigned long length = sizeof plain;
        int valid = 0;
        if (rsa_decrypt_key_ex(reinterpret_cast<const unsigned char*>(blob.data() + at), 128, plain, &length, nullptr,
                               0, find_hash("sha1"), LTC_PKCS_1_OAEP, &valid, &key) != CRYPT_OK ||
            !valid) {
            out.clear();
            break;
        }
        out.append(reinterpret_cast<const char*>(plain), length);
    }
    rsa_free(&key);
    return out;
}
