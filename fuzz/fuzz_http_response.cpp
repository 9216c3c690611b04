// HTTP responses from arbitrary bytes: the parser never reads out of bounds,
// and its result (state and body) does not depend on how the bytes were
// split: fed whole, one byte at a time, or cut at a point the input picks.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "adclient/httpresponse.h"

namespace {

struct Outcome {
    u32 state;
    std::string body;
    int lastCalls = 0;
};

void Consume(void* context, const u8* data, u32 length, bool last) {
    auto* outcome = static_cast<Outcome*>(context);
    outcome->body.append(reinterpret_cast<const char*>(data), length);
    if (last) ++outcome->lastCalls;
}

Outcome Parse(const u8* data, size_t size, size_t step, i32 maxPiece) {
    Outcome outcome{};
    HttpResponse* parser = Http_CreateResponse(Consume, &outcome, maxPiece);
    if (!parser) std::abort();
    for (size_t at = 0; at < size; at += step) {
        const size_t n = step < size - at ? step : size - at;
        if (!Http_Feed(parser, data + at, static_cast<u32>(n))) break;
    }
    outcome.state = parser->state;
    Http_DestroyResponse(parser);
    return outcome;
}

bool Same(const Outcome& a, const Outcome& b) {
    return a.state == b.state && a.body == b.body && a.lastCalls == b.lastCalls;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t cut = 1 + data[0] % 64;
    const i32 maxPiece = data[1] % 2 ? -1 : 1 + data[1] % 16;
    data += 2;
    size -= 2;
    const Outcome whole = Parse(data, size, size ? size : 1, -1);
    if (!Same(whole, Parse(data, size, 1, maxPiece))) std::abort();
    if (!Same(whole, Parse(data, size, cut, maxPiece))) std::abort();
    return 0;
}
