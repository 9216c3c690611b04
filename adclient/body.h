#pragma once
// The binary bodies of requests and responses: big-endian numbers, strings
// and blobs with a u32 length, and the keyed MD5 signature.
#include "adclient/bytebuffer.h"

// The protocol version every request body begins with.
constexpr const char* ADC_PROTOCOL_VERSION = "p2";
// The longest string a response may carry.
constexpr u32 ADC_MAX_RESPONSE_STRING = 256;

// Writes into a body buffer; once a write fails the writer does nothing.
struct BodyWriter {
    ByteBuffer* buffer;
    bool failed;
};

void Body_U8(BodyWriter* w, u8 value);
void Body_U16(BodyWriter* w, u16 value);
void Body_U32(BodyWriter* w, u32 value);
void Body_U64(BodyWriter* w, u64 value);
void Body_String(BodyWriter* w, const char* text);
void Body_Blob(BodyWriter* w, const u8* data, u32 length);
// Each byte as two lowercase hexadecimal digits. The documented writer drops
// a byte's leading zero while the length still counts two digits a byte, so
// the field would run short of its length; here every byte gives two.
// No request of the client's sends a hexadecimal blob; part of the writer's interface, which tests check.
void Body_HexBlob(BodyWriter* w, const u8* data, u32 length);
// Appends the signature: the MD5 of the body followed by the key, as a
// string of 32 hexadecimal digits. The key itself is not sent.
void Body_Sign(BodyWriter* w, const char* key, u32 keyLength);

// Reads a response body; every read fails when too few bytes remain.
struct BodyReader {
    const u8* cursor;
    const u8* end;
    char text[ADC_MAX_RESPONSE_STRING + 1];  // the last string read
};

void Body_StartReading(BodyReader* r, const u8* data, u32 length);
bool Body_ReadU8(BodyReader* r, u8* value);
bool Body_ReadU16(BodyReader* r, u16* value);
bool Body_ReadU32(BodyReader* r, u32* value);
bool Body_ReadU64(BodyReader* r, u64* value);
// Into r->text; refused past the end or beyond 256 characters.
bool Body_ReadString(BodyReader* r);
bool Body_AtEnd(const BodyReader* r);

// Whether signature (the body's last string field) is the MD5 of the rest
// of the body followed by the key. Consumes the body buffer's contents.
bool Body_CheckSignature(ByteBuffer* body, const char* signature, const char* key, u32 keyLength);
