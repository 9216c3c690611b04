#pragma once
// RSA encryption with OAEP padding over SHA-1, by the server's public key
// packet (ADC_KEY_PACKET_SIZE bytes):
//   "ADK1", a type byte 0, then the modulus and the public exponent, each as
//   a u32 big-endian length (128 and 3) followed by its big-endian bytes.
// The rule is a 144-byte packet in the cipher library's own key export
// format. That library exports and imports an RSA-1024 public key in 140
// bytes (162 with the key-info wrapper), so no key in its format fills the
// 144 bytes the key file and ADC_Initialise carry: this layout does, and the
// key tool writes it (Rsa_WritePacket).
#include "adclient/adclient.h"

struct RsaContext;

// Replaces the key the contexts are made with.
void Rsa_SetPublicKey(const u8 (&packet)[ADC_KEY_PACKET_SIZE]);
// A context with the current key; null when the key does not import or the
// cipher library's hash or generator cannot be registered.
RsaContext* Rsa_CreateContext();
void Rsa_DestroyContext(RsaContext* context);
// The size of length bytes encrypted: whole blocks of the modulus size.
u32 Rsa_EncryptedSize(const RsaContext* context, u32 length);
// 0, or -1 (also when capacity is below the encrypted size).
i32 Rsa_Encrypt(RsaContext* context, const u8* input, u32 length, u8* output, u32 capacity);
// Into a new buffer of the client's heap; on failure both outs are 0.
i32 Rsa_EncryptNew(RsaContext* context, const u8* input, u32 length, u8** output, u32* outputLength);

// Writes the public key packet of an RSA key of the cipher library (the key
// tool and the test server use it); false when the key is not RSA-1024 with
// a three-byte exponent.
bool Rsa_WritePacket(const void* rsaKey, u8 (&packet)[ADC_KEY_PACKET_SIZE]);
