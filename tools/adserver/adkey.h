#pragma once
// The ad server's RSA-1024 key pair: the 144-byte public key packet the game
// reads from its key file, and the private key the server decrypts session
// keys with (the cipher library's DER export).
#include <string>

#include "adclient/adclient.h"

struct AdKeyPair {
    u8 packet[ADC_KEY_PACKET_SIZE];
    std::string privateKey;
};

// A new key pair from the system's random source; false on failure.
bool AdKey_Generate(AdKeyPair* pair);
// The 32-character session key in an OAEP blob, decrypted with the private
// key; empty when it does not decrypt.
std::string AdKey_Decrypt(const std::string& privateKey, const std::string& blob);
