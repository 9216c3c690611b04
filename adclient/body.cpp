/*
 * Encodes and decodes the bodies exchanged with the servers and signs them with a keyed MD5.
 * Writes end in one helper whose failed flag stays set, so a caller can write a whole body and
 * test the flag once. Reads move the cursor only when they succeed. Signing and checking both put
 * the key into the buffer behind the body for the hash, so the signature has to be the last field
 * written and the last one read.
 */
#include "adclient/body.h"

#include <cstring>

#include "adclient/md5.h"

namespace {

void Write(BodyWriter* w, const void* data, u32 length) {
    if (!w->failed && !Buffer_Append(w->buffer, data, length)) w->failed = true;
}

// bytes may be at most 8, the size of out. The highest byte goes first: 0x1234 in two bytes is
// shifted by 8 for 0x12, then by 0 for 0x34.
void WriteBigEndian(BodyWriter* w, u64 value, u32 bytes) {
    u8 out[8];
    for (u32 i = 0; i < bytes; ++i) out[i] = static_cast<u8>(value >> (8 * (bytes - 1 - i)));
    Write(w, out, bytes);
}

bool ReadBigEndian(BodyReader* r, u32 bytes, u64* value) {
    // Compares the bytes left with the need, so no pointer is ever formed past the end.
    if (static_cast<size_t>(r->end - r->cursor) < bytes) return false;
    u64 result = 0;
    for (u32 i = 0; i < bytes; ++i) result = (result << 8) | r->cursor[i];
    r->cursor += bytes;
    *value = result;
    return true;
}

}  // namespace

void Body_U8(BodyWriter* w, u8 value) { Write(w, &value, 1); }
void Body_U16(BodyWriter* w, u16 value) { WriteBigEndian(w, value, 2); }
void Body_U32(BodyWriter* w, u32 value) { WriteBigEndian(w, value, 4); }
void Body_U64(BodyWriter* w, u64 value) { WriteBigEndian(w, value, 8); }

void Body_String(BodyWriter* w, const char* text) {
    // Null text is written like an empty string: a length of 0 and no bytes.
    const u32 length = text ? static_cast<u32>(std::strlen(text)) : 0;
    Body_U32(w, length);
    Write(w, text, length);
}

void Body_Blob(BodyWriter* w, const u8* data, u32 length) {
    Body_U32(w, data ? length : 0);
    if (data) Write(w, data, length);
}

void Body_HexBlob(BodyWriter* w, const u8* data, u32 length) {
    static const char kDigits[] = "0123456789abcdef";
    Body_U32(w, 2 * length);
    for (u32 i = 0; i < length; ++i) {
        const char pair[2] = {kDigits[data[i] >> 4], kDigits[data[i] & 15]};
        Write(w, pair, 2);
    }
}

void Body_Sign(BodyWriter* w, const char* key, u32 keyLength) {
    if (w->failed) return;
    Write(w, key, keyLength);
    // A failed append adds nothing, so there is no key to take off again.
    if (w->failed) return;
    u8 digest[ADC_MD5_SIZE];
    Md5_Digest(Buffer_Data(w->buffer), Buffer_Unread(w->buffer), digest);
    // The key must leave the buffer before the signature is written, or it would be sent with the
    // body.
    Buffer_DropEnd(w->buffer, keyLength);
    char hex[ADC_MD5_HEX_CAPACITY];
    Md5_Hex(digest, hex);
    Body_String(w, hex);
}

void Body_StartReading(BodyReader* r, const u8* data, u32 length) {
    r->cursor = data;
    r->end = data + length;
    r->text[0] = '\0';
}

bool Body_ReadU8(BodyReader* r, u8* value) {
    u64 v;
    if (!ReadBigEndian(r, 1, &v)) return false;
    *value = static_cast<u8>(v);
    return true;
}

bool Body_ReadU16(BodyReader* r, u16* value) {
    u64 v;
    if (!ReadBigEndian(r, 2, &v)) return false;
    *value = static_cast<u16>(v);
    return true;
}

bool Body_ReadU32(BodyReader* r, u32* value) {
    u64 v;
    if (!ReadBigEndian(r, 4, &v)) return false;
    *value = static_cast<u32>(v);
    return true;
}

bool Body_ReadU64(BodyReader* r, u64* value) { return ReadBigEndian(r, 8, value); }

bool Body_ReadString(BodyReader* r) {
    const u8* start = r->cursor;
    u32 length;
    if (!Body_ReadU32(r, &length)) return false;
    // The limit of 256 leaves room in text for the terminator. On refusal the cursor goes back to
    // before the length, as if nothing had been read.
    if (length > ADC_MAX_RESPONSE_STRING || static_cast<size_t>(r->end - r->cursor) < length) {
        r->cursor = start;
        return false;
    }
    std::memcpy(r->text, r->cursor, length);
    r->text[length] = '\0';
    r->cursor += length;
    return true;
}

bool Body_AtEnd(const BodyReader* r) { return r->cursor >= r->end; }

bool Body_CheckSignature(ByteBuffer* body, const char* signature, const char* key, u32 keyLength) {
    if (!key || !keyLength || !signature) return false;
    // The signature field is its characters plus the u32 length: 32 digits make 36 bytes to drop
    // before the key takes their place.
    const u32 field = static_cast<u32>(std::strlen(signature)) + 4;
    if (Buffer_Unread(body) < field) return false;
    Buffer_DropEnd(body, field);
    if (!Buffer_Append(body, key, keyLength)) return false;
    u8 digest[ADC_MD5_SIZE];
    Md5_Digest(Buffer_Data(body), Buffer_Unread(body), digest);
    char hex[ADC_MD5_HEX_CAPACITY];
    Md5_Hex(digest, hex);
    return std::strcmp(hex, signature) == 0;
}
