/*
 * Parses an HTTP response that arrives in pieces of any size and hands its body to a consumer
 * callback. Http_Feed buffers the bytes and repeats Step until it needs more data. Step is a state
 * machine: the header leads either to a body of known length or to a cycle of chunk size, chunk
 * data and chunk end, and both finish as complete or failed. The parts of the status line are
 * stored in the same list as the real headers, where BeginBody looks up the code. Input after the
 * end is ignored.
 */
#include "adclient/httpresponse.h"

#include <strings.h>

#include <cstring>

#include "adclient/alloc.h"

namespace {

const u8* FindCrlf(const u8* data, u32 length) {
    // A CR in the last byte is not a match yet; its LF may come with the next piece.
    for (u32 i = 0; i + 1 < length; ++i)
        if (data[i] == '\r' && data[i + 1] == '\n') return data + i;
    return nullptr;
}

// Digits of a base (10 or 16) up to the end; false for anything else, an
// empty text or a value beyond 32 bits.
bool ParseNumber(const char* text, u32 length, u32 base, u32* value) {
    if (length == 0) return false;
    u64 result = 0;
    for (u32 i = 0; i < length; ++i) {
        const char c = text[i];
        u32 digit;
        if (c >= '0' && c <= '9') digit = static_cast<u32>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<u32>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<u32>(c - 'A' + 10);
        else return false;
        // Checking after each digit keeps the 64-bit result from overflowing. In base 16, "1A"
        // gives 1, then 1 * 16 + 10 = 26.
        result = result * base + digit;
        if (result > 0xFFFFFFFFull) return false;
    }
    *value = static_cast<u32>(result);
    return true;
}

bool AddPart(HttpResponse* r, const char* name, const char* begin, const char* end) {
    return Headers_AddRange(&r->headers, name, static_cast<u32>(std::strlen(name)), begin,
                            static_cast<u32>(end - begin));
}

// "HTTP/1.1 200 OK": protocol, version, a three-digit code and the phrase.
bool ParseStatusLine(HttpResponse* r, const char* line, const char* end) {
    const char* slash = static_cast<const char*>(std::memchr(line, '/', static_cast<size_t>(end - line)));
    if (!slash || slash == line) return false;
    const char* blank = static_cast<const char*>(std::memchr(slash, ' ', static_cast<size_t>(end - slash)));
    // At least the blank and three digits must remain. In "HTTP/1.1 200 OK" the slash is at 4 and
    // the blank at 8, which leaves 7.
    if (!blank || blank == slash + 1 || end - blank < 4) return false;
    const char* code = blank + 1;
    for (int i = 0; i < 3; ++i)
        if (code[i] < '0' || code[i] > '9') return false;
    const char* phrase = code + 3;
    // A line may end right after the code, which stores an empty phrase. A fourth digit is
    // refused, since only a blank may follow.
    if (phrase < end) {
        if (*phrase != ' ') return false;
        ++phrase;
    }
    return AddPart(r, "HttpProtocolName", line, slash) && AddPart(r, "HttpProtocolVersion", slash + 1, blank) &&
           AddPart(r, "HttpStatusCode", code, code + 3) && AddPart(r, "HttpStatusCodePhrase", phrase, end);
}

// The header block without its final empty line; false on any fault.
bool ParseHeaderBlock(HttpResponse* r, const char* block, u32 length) {
    // length still covers the CR LF of the last line, so each line, the last included, must end
    // with one.
    const char* end = block + length;
    const char* lineEnd = reinterpret_cast<const char*>(FindCrlf(reinterpret_cast<const u8*>(block), length));
    if (!lineEnd || !ParseStatusLine(r, block, lineEnd)) return false;
    for (const char* line = lineEnd + 2; line < end; line = lineEnd + 2) {
        lineEnd = reinterpret_cast<const char*>(FindCrlf(reinterpret_cast<const u8*>(line), static_cast<u32>(end - line)));
        if (!lineEnd) return false;
        // A name ends at the first colon followed by a blank. "X: " gives an empty value, while
        // "X:1" has no such colon and fails the whole response.
        const char* colon = nullptr;
        for (const char* p = line; p + 1 < lineEnd; ++p) {
            if (p[0] == ':' && p[1] == ' ') {
                colon = p;
                break;
            }
        }
        if (!colon || colon == line) return false;
        if (!Headers_AddRange(&r->headers, line, static_cast<u32>(colon - line), colon + 2,
                              static_cast<u32>(lineEnd - colon - 2)))
            return false;
    }
    return true;
}

void Deliver(HttpResponse* r, u32 count) {
    while (count) {
        // A negative maxPiece means no limit. With 10 bytes and a limit of 4 the consumer gets 4,
        // 4 and 2.
        u32 piece = r->maxPiece < 0 || static_cast<u32>(r->maxPiece) >= count ? count : static_cast<u32>(r->maxPiece);
        // A limit of 0 also means everything at once; without this the loop would never end.
        if (piece == 0) piece = count;
        const u8* data = Buffer_Consume(r->buffer, piece);
        r->consumer(r->context, data, piece, false);
        count -= piece;
    }
}

void Complete(HttpResponse* r) {
    // Set before the callback, so a nested Http_Feed returns at once. The consumer must accept
    // null data with length 0 for this last call.
    r->state = ADC_PARSE_COMPLETE;
    r->consumer(r->context, nullptr, 0, true);
}

// The header block is in the buffer: choose how the body comes.
bool BeginBody(HttpResponse* r) {
    const char* code = Headers_Find(&r->headers, "HttpStatusCode");
    // Every status but 200 fails the response, other success codes included.
    if (!code || std::strcmp(code, "200") != 0) return false;
    // Bodies are never decoded, so an encoded one is refused rather than
    // handed on as if it were plain.
    const char* encoding = Headers_FindIgnoreCase(&r->headers, "Content-Encoding");
    if (encoding && *encoding && strcasecmp(encoding, "identity") != 0) return false;
    // Content-Length wins when both headers are present. Any Transfer-Encoding is read as chunked,
    // and with neither header the response fails because the end of its body could not be told.
    if (const char* length = Headers_FindIgnoreCase(&r->headers, "Content-Length")) {
        if (!ParseNumber(length, static_cast<u32>(std::strlen(length)), 10, &r->remaining)) return false;
        r->state = ADC_PARSE_BODY;
        return true;
    }
    if (Headers_FindIgnoreCase(&r->headers, "Transfer-Encoding")) {
        r->state = ADC_PARSE_CHUNK_SIZE;
        return true;
    }
    return false;
}

// One step over what is buffered; false when it needs more data.
bool Step(HttpResponse* r) {
    const u32 unread = Buffer_Unread(r->buffer);
    const u8* data = Buffer_Data(r->buffer);
    switch (r->state) {
    case ADC_PARSE_HEADER: {
        for (u32 i = r->scanned; i + 3 < unread; ++i) {
            if (std::memcmp(data + i, "\r\n\r\n", 4) == 0) {
                const char* block = reinterpret_cast<const char*>(Buffer_Consume(r->buffer, i + 4));
                // The size is checked here as well, because an oversized block may arrive complete
                // in one piece. i + 2 keeps the last header's CR LF and drops the empty line.
                if (i + 4 > ADC_MAX_HEADER_BLOCK || !ParseHeaderBlock(r, block, i + 2) || !BeginBody(r))
                    r->state = ADC_PARSE_FAILED;
                // Returning true runs the next state on what is already buffered, so a
                // Content-Length of 0 completes without further input.
                return true;
            }
        }
        // The last three bytes may be the start of the end mark, so they are looked at again:
        // after 10 bytes the next search starts at 7.
        r->scanned = unread > 3 ? unread - 3 : 0;
        if (unread > ADC_MAX_HEADER_BLOCK) r->state = ADC_PARSE_FAILED;
        return false;
    }
    case ADC_PARSE_BODY: {
        // Body bytes are passed on as they arrive. Those beyond the announced length stay in the
        // buffer unread.
        const u32 count = unread < r->remaining ? unread : r->remaining;
        Deliver(r, count);
        r->remaining -= count;
        if (r->remaining == 0) {
            Complete(r);
            return false;
        }
        return false;
    }
    case ADC_PARSE_CHUNK_SIZE: {
        const u8* crlf = FindCrlf(data, unread);
        if (!crlf) {
            // No size line is this long: a line of 64 and its CR may still
            // wait for the LF.
            if (unread > 64 + 1) r->state = ADC_PARSE_FAILED;
            return false;
        }
        // The length leaves out the CR LF: "1A" has 2, sets remaining to 26 and consumes 4 bytes.
        // Anything beside hex digits, such as a chunk extension, fails the response.
        const u32 lineLength = static_cast<u32>(crlf - data);
        // A size line too long fails however the bytes arrived.
        if (lineLength > 64 || !ParseNumber(reinterpret_cast<const char*>(data), lineLength, 16, &r->remaining)) {
            r->state = ADC_PARSE_FAILED;
            return false;
        }
        Buffer_Consume(r->buffer, lineLength + 2);
        // The chunk of size 0 ends the body; trailer lines after it are not read.
        if (r->remaining == 0) {
            Complete(r);
            return false;
        }
        r->state = ADC_PARSE_CHUNK_DATA;
        return true;
    }
    case ADC_PARSE_CHUNK_DATA: {
        const u32 count = unread < r->remaining ? unread : r->remaining;
        Deliver(r, count);
        r->remaining -= count;
        if (r->remaining) return false;
        r->state = ADC_PARSE_CHUNK_END;
        return true;
    }
    case ADC_PARSE_CHUNK_END:
        // Waits for both bytes, as a piece may end between CR and LF.
        if (unread < 2) return false;
        // Chunk data ends with CR LF; anything else is a broken stream.
        if (data[0] != '\r' || data[1] != '\n') {
            r->state = ADC_PARSE_FAILED;
            return false;
        }
        Buffer_Consume(r->buffer, 2);
        r->state = ADC_PARSE_CHUNK_SIZE;
        return true;
    default: return false;
    }
}

}  // namespace

HttpResponse* Http_CreateResponse(HttpConsumer consumer, void* context, i32 maxPiece) {
    auto* response = static_cast<HttpResponse*>(Adc_Calloc(1, sizeof(HttpResponse)));
    if (!response) return nullptr;
    // The buffer grows on append from this size. The zeroed structure supplies the starting state
    // and counters, and consumer must not be null since it is called unchecked.
    response->buffer = Buffer_Create(4096);
    if (!response->buffer) {
        Adc_Free(response);
        return nullptr;
    }
    response->consumer = consumer;
    response->context = context;
    response->maxPiece = maxPiece;
    return response;
}

void Http_DestroyResponse(HttpResponse* response) {
    if (!response) return;
    Headers_Clear(&response->headers);
    Buffer_Destroy(response->buffer);
    Adc_Free(response);
}

i32 Http_Feed(HttpResponse* response, const u8* data, u32 length) {
    // The call that completes the response returns 1; later ones return 0, the same as after a
    // failure.
    if (response->state == ADC_PARSE_COMPLETE || response->state == ADC_PARSE_FAILED) return 0;
    if (!Buffer_Append(response->buffer, data, length)) {
        response->state = ADC_PARSE_FAILED;
        return 0;
    }
    // One piece may hold the header and several chunks, so steps repeat until one lacks data or
    // the response ends.
    while (Step(response)) {
    }
    return response->state == ADC_PARSE_FAILED ? 0 : 1;
}
