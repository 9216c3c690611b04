#pragma once
// A growable block of bytes with a read position, on the client's heap.
#include "base/types.h"

struct ByteBuffer {
    u8* data;
    u32 capacity;
    u32 read;    // the first unread byte
    u32 length;  // the end of the bytes held
};

// Null when the memory cannot be had.
ByteBuffer* Buffer_Create(u32 capacity);
void Buffer_Destroy(ByteBuffer* buffer);
// Appends bytes; false (nothing appended) when the block cannot grow.
bool Buffer_Append(ByteBuffer* buffer, const void* bytes, u32 count);
bool Buffer_AppendText(ByteBuffer* buffer, const char* text);
const u8* Buffer_Data(const ByteBuffer* buffer);
u32 Buffer_Unread(const ByteBuffer* buffer);
// Takes n unread bytes (at most what is unread); returns where they were.
const u8* Buffer_Consume(ByteBuffer* buffer, u32 n);
// Drops n bytes from the end (at most what is unread).
void Buffer_DropEnd(ByteBuffer* buffer, u32 n);
void Buffer_Clear(ByteBuffer* buffer);
