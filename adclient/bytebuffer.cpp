/*
 * Keeps a queue of bytes in one block: appends go in at length, reads leave from read, and read <=
 * length <= capacity holds throughout. Consuming only moves the read position; the space is won
 * back when an append doesn't fit. Pointers into the data therefore hold only until the next
 * append.
 */
#include "adclient/bytebuffer.h"

#include <cstring>

#include "adclient/alloc.h"

ByteBuffer* Buffer_Create(u32 capacity) {
    auto* buffer = static_cast<ByteBuffer*>(Adc_Calloc(1, sizeof(ByteBuffer)));
    if (!buffer) return nullptr;
    // A capacity of 0 becomes 1, so that doubling it later gives a larger block.
    buffer->data = static_cast<u8*>(Adc_Alloc(capacity ? capacity : 1));
    if (!buffer->data) {
        Adc_Free(buffer);
        return nullptr;
    }
    buffer->capacity = capacity ? capacity : 1;
    return buffer;
}

void Buffer_Destroy(ByteBuffer* buffer) {
    if (!buffer) return;
    Adc_Free(buffer->data);
    Adc_Free(buffer);
}

bool Buffer_Append(ByteBuffer* buffer, const void* bytes, u32 count) {
    if (!count) return true;
    // With capacity 16, read 6 and length 14, appending 10 bytes first moves the 8 unread ones to
    // the front; 8 free bytes are still too few, so the block grows to 32, the larger of 32 and
    // 18.
    if (buffer->capacity - buffer->length < count) {
        // Unread bytes move to the front before the block grows.
        const u32 unread = Buffer_Unread(buffer);
        std::memmove(buffer->data, buffer->data + buffer->read, unread);
        buffer->read = 0;
        buffer->length = unread;
        if (buffer->capacity - unread < count) {
            const u64 needed = static_cast<u64>(unread) + count;
            u64 grown = static_cast<u64>(buffer->capacity) * 2;
            if (grown < needed) grown = needed;
            // Sizes are summed in 64 bits, so a total beyond u32 is refused here instead of
            // wrapping.
            if (grown > 0xFFFFFFFFull) return false;
            auto* data = static_cast<u8*>(Adc_Realloc(buffer->data, static_cast<size_t>(grown)));
            if (!data) return false;
            buffer->data = data;
            buffer->capacity = static_cast<u32>(grown);
        }
    }
    std::memcpy(buffer->data + buffer->length, bytes, count);
    buffer->length += count;
    return true;
}

bool Buffer_AppendText(ByteBuffer* buffer, const char* text) {
    return Buffer_Append(buffer, text, static_cast<u32>(std::strlen(text)));
}

const u8* Buffer_Data(const ByteBuffer* buffer) { return buffer->data + buffer->read; }

u32 Buffer_Unread(const ByteBuffer* buffer) { return buffer->length - buffer->read; }

const u8* Buffer_Consume(ByteBuffer* buffer, u32 n) {
    const u8* old = Buffer_Data(buffer);
    buffer->read += n < Buffer_Unread(buffer) ? n : Buffer_Unread(buffer);
    return old;
}

void Buffer_DropEnd(ByteBuffer* buffer, u32 n) { buffer->length -= n < Buffer_Unread(buffer) ? n : Buffer_Unread(buffer); }

void Buffer_Clear(ByteBuffer* buffer) {
    buffer->read = 0;
    buffer->length = 0;
}
