#pragma once
// The session key: 32 hexadecimal characters the client makes up at start-up
// and sends to the server only encrypted with the server's RSA public key.
#include "adclient/adclient.h"

constexpr u32 ADC_SESSION_KEY_LENGTH = 32;

struct SessionKey {
    const char* text;      // points at keyText, or null without a key
    u32 length;            // 32, or 0 without a key
    u8* encrypted;         // the RSA-encrypted key (client heap)
    u32 encryptedLength;
    char keyText[ADC_SESSION_KEY_LENGTH + 1];
};

// Replaces the public key packet the session key is encrypted with.
void SessionKey_SetPublicKey(const u8 (&packet)[ADC_KEY_PACKET_SIZE]);
// Generates a key and encrypts it; when the encryption fails the record is
// left cleared (length 0).
void SessionKey_Generate(SessionKey* key);
// Frees the encrypted key and clears the record.
void SessionKey_Clear(SessionKey* key);
