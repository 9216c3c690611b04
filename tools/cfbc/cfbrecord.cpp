/*
 * Encodes configuration nodes as binary records appended to a byte buffer. Cfb_Encode passes the
 * nodes on in their given order, and each record carries its own lengths and depth, with no count
 * or header around them.
 */
#include "tools/cfbc/cfbrecord.h"

#include "base/endian.h"
#include "engine/core/hash.h"

namespace {

void AppendWord(std::vector<u8>* out, u32 word) {
    u8 bytes[4];
    LE_WriteU32(bytes, word);
    out->insert(out->end(), bytes, bytes + 4);
}

// The text, its terminator and zeros up to 4 x ((length + 1) / 4 + 1) bytes.
void AppendPadded(std::vector<u8>* out, const std::string& text) {
    // A terminator always fits: 2 characters take 4 bytes, 3 take 8 and an empty text takes 4.
    const std::size_t padded = 4 * ((text.size() + 1) / 4 + 1);
    out->insert(out->end(), text.begin(), text.end());
    out->insert(out->end(), padded - text.size(), 0);
}

}  // namespace

void Cfb_AppendRecord(std::vector<u8>* out, const std::string& name, const std::string& value, u32 depth) {
    AppendWord(out, static_cast<u32>(name.size()));
    AppendPadded(out, name);
    AppendWord(out, Hash_String(name.c_str(), 1, 1));
    AppendWord(out, static_cast<u32>(value.size()));
    AppendPadded(out, value);
    AppendWord(out, depth);
}

std::vector<u8> Cfb_Encode(const std::vector<CfgTextNode>& nodes) {
    std::vector<u8> out;
    for (const CfgTextNode& node : nodes) Cfb_AppendRecord(&out, node.name, node.value, node.depth);
    return out;
}
