#pragma once
// The incremental HTTP response parser: fed with whatever arrived, it hands
// the body to its consumer in pieces, the same whatever the split.
#include "adclient/bytebuffer.h"
#include "adclient/headerlist.h"

enum : u32 {
    ADC_PARSE_HEADER = 0,
    ADC_PARSE_CHUNK_SIZE = 1,
    ADC_PARSE_CHUNK_DATA = 2,
    ADC_PARSE_BODY = 3,
    ADC_PARSE_COMPLETE = 4,
    ADC_PARSE_CHUNK_END = 5,
    ADC_PARSE_FAILED = 6,
};

// The longest header block accepted.
constexpr u32 ADC_MAX_HEADER_BLOCK = 16384;

// Receives body bytes; last is true with the final call (no data).
using HttpConsumer = void (*)(void* context, const u8* data, u32 length, bool last);

struct HttpResponse {
    u32 state;
    ByteBuffer* buffer;
    HttpHeaderList headers;
    u32 remaining;  // bytes still expected of the body or the chunk
    u32 scanned;    // header bytes already searched for the blank line
    i32 maxPiece;   // -1: hand over everything at once
    HttpConsumer consumer;
    void* context;
};

// Null without memory.
HttpResponse* Http_CreateResponse(HttpConsumer consumer, void* context, i32 maxPiece);
void Http_DestroyResponse(HttpResponse* response);
// 1 while it wants more or after completion, 0 on failure (state 6) and for
// data after the end.
i32 Http_Feed(HttpResponse* response, const u8* data, u32 length);
