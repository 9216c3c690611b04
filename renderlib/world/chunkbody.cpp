/*
 * Gathers a chunk body in pieces of at most 64 KiB, growing the buffer only as reads succeed:
 * 100000 bytes take reads of 65536 and 34464.
 */
#include "renderlib/world/chunkbody.h"

#include "renderlib/src/plcore/stream.h"

namespace {

constexpr std::size_t PieceBytes = 64 * 1024;

}  // namespace

bool StreamReadBody(Stream* stream, std::size_t length, std::vector<u8>& body) {
    body.clear();
    while (body.size() < length) {
        const std::size_t piece = length - body.size() < PieceBytes ? length - body.size() : PieceBytes;
        const std::size_t at = body.size();
        body.resize(at + piece);
        if (StreamRead(stream, body.data() + at, piece) != piece) return false;
    }
    return true;
}
