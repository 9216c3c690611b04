/*
 * Packing goes in passes joined by indices. ReadFolder walks the disk into a tree of Node and puts
 * every file's contents in the Packer's data list; LayOut flattens that tree into a table of
 * entries linked by index, with the names in one block. WadMake_Pack then turns data indices into
 * offsets and writes header, entries, names and data, in that order. The order of the data list
 * must not change once indices are handed out, and all contents stay in memory until written.
 */
#include "tools/wadmake/wadmake.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/wadformat.h"

namespace fs = std::filesystem;

namespace {

struct Node {
    std::string name;
    bool folder = false;
    // Both hold the same index when the text version equals the bytes; a folder leaves them
    // unused.
    u32 textData = 0, binaryData = 0;  // indices into the data list
    std::vector<Node> children;
};

// One Packer serves the whole recursion: the level that fails sets error, and the levels above
// only pass on false.
struct Packer {
    std::vector<std::string> data;  // file contents, in archive order
    std::string error;

    u32 AddData(std::string bytes) {
        data.push_back(std::move(bytes));
        return static_cast<u32>(data.size() - 1);
    }
};

bool Skipped(const fs::path& relative, const std::vector<std::string>& skip) {
    // The whole relative path must match, so "SaveGame" leaves out that folder at the root but not
    // "Data/SaveGame". A folder left out is never entered.
    return std::any_of(skip.begin(), skip.end(),
                       [&](const std::string& s) { return strcasecmp(relative.generic_string().c_str(), s.c_str()) == 0; });
}

// The archive and its temporary, wherever they lie, are never packed.
bool IsOutput(const fs::path& path, const std::vector<fs::path>& outputs) {
    // With an error code, equivalent returns false instead of throwing when an output does not
    // exist yet, as on a first pack.
    std::error_code code;
    return std::any_of(outputs.begin(), outputs.end(), [&](const fs::path& o) { return fs::equivalent(path, o, code); });
}

// Entries in name order without regard to case, so archives do not depend on
// the order the host lists a folder in. Two names that differ only by case are
// refused: the engine finds names without regard to case, so the second could
// never be opened.
bool ReadFolder(const fs::path& root, const fs::path& relative, const std::vector<std::string>& skip,
                const std::vector<fs::path>& outputs, Packer& packer, Node& node) {
    std::vector<fs::directory_entry> entries;
    std::error_code code;
    // If the folder cannot be opened the iterator starts at its end, so the loop does nothing and
    // the code is tested after it.
    for (const auto& entry : fs::directory_iterator(root / relative, code)) entries.push_back(entry);
    if (code) {
        packer.error = (root / relative).string() + ": " + code.message();
        return false;
    }
    // Ignoring case first puts names that differ only by case side by side, which the comparison
    // with previous below relies on; the exact comparison settles ties.
    std::sort(entries.begin(), entries.end(), [](const fs::directory_entry& a, const fs::directory_entry& b) {
        const int order = strcasecmp(a.path().filename().c_str(), b.path().filename().c_str());
        return order != 0 ? order < 0 : a.path().filename() < b.path().filename();
    });
    std::string previous;  // the last name packed in this folder
    for (const auto& entry : entries) {
        const fs::path childRelative = relative / entry.path().filename();
        if (Skipped(childRelative, skip) || IsOutput(entry.path(), outputs)) continue;
        if (!previous.empty() && strcasecmp(previous.c_str(), entry.path().filename().c_str()) == 0) {
            packer.error = (root / relative).string() + ": \"" + previous + "\" and \"" +
                           entry.path().filename().string() + "\" differ only by case";
            return false;
        }
        Node child;
        child.name = entry.path().filename().string();
        if (entry.is_directory()) {
            child.folder = true;
            if (!ReadFolder(root, childRelative, skip, outputs, packer, child)) return false;
            // This also drops a folder whose contents were all left out.
            if (child.children.empty()) continue;  // an empty folder would read as a file
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!in.good() && !in.eof()) {
                packer.error = entry.path().string() + ": cannot be read";
                return false;
            }
            std::string text = WadMake_TextVersion(bytes);
            // Must be compared before bytes is moved away on the next line.
            const bool same = text == bytes;
            child.binaryData = packer.AddData(std::move(bytes));
            child.textData = same ? child.binaryData : packer.AddData(std::move(text));
        }
        node.children.push_back(std::move(child));
        previous = node.children.back().name;
    }
    return true;
}

// sizes and dataOffsets are indexed like the Packer's data list, while the links inside entries
// are indices into entries itself.
struct Layout {
    std::vector<WadEntry> entries;
    std::string names;
    std::vector<u64> dataOffsets;
    std::vector<u32> sizes;
};

u32 AddName(Layout& layout, const std::string& name) {
    const u32 offset = static_cast<u32>(layout.names.size());
    layout.names += name;
    layout.names += '\0';
    return offset;
}

// Writes node's children as a sibling chain starting at the next free entry;
// returns the index of the first, or WAD_NONE.
u32 LayOut(const Node& node, Layout& layout) {
    // A folder's whole subtree lies between it and its next sibling, hence the links. A folder A
    // holding x, followed by a file b, gives A at 1, x at 2 and 3, b at 4 and 5: A has firstChild
    // 2 and nextSibling 4.
    u32 first = WAD_NONE, previous = WAD_NONE;
    const auto link = [&](u32 index) {
        if (previous == WAD_NONE) first = index;
        else layout.entries[previous].nextSibling = index;
        previous = index;
    };
    for (const Node& child : node.children) {
        if (child.folder) {
            const u32 index = static_cast<u32>(layout.entries.size());
            layout.entries.push_back(WadEntry{AddName(layout, child.name), 0, 0, 0, WAD_NONE, WAD_NONE});
            link(index);
            const u32 firstChild = LayOut(child, layout);
            // Reached by index, because the recursion grows entries and may move them in memory.
            layout.entries[index].firstChild = firstChild;
            continue;
        }
        const u32 name = AddName(layout, child.name);
        // Both versions share one name offset, the text version coming first in the chain.
        for (const auto& [dataIndex, flags] : {std::pair{child.textData, 0u}, std::pair{child.binaryData, WAD_FLAG_BINARY}}) {
            const u32 index = static_cast<u32>(layout.entries.size());
            layout.entries.push_back(WadEntry{name, dataIndex, layout.sizes[dataIndex], flags, WAD_NONE, WAD_NONE});
            link(index);
        }
    }
    return first;
}

}  // namespace

std::string WadMake_TextVersion(const std::string& bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\x1a') break;
        // Only a CR right before an LF is dropped: "a\r\r\nb" becomes "a\r\nb", and a CR as the
        // last byte stays.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text += bytes[i];
    }
    return text;
}

bool WadMake_Pack(const std::string& folder, const std::string& archive, const std::vector<std::string>& skip,
                  std::string* error) {
    Packer packer;
    Node root;
    root.folder = true;
    const std::string temporary = archive + ".part";
    if (!ReadFolder(folder, "", skip, {fs::absolute(archive), fs::absolute(temporary)}, packer, root)) {
        *error = packer.error;
        return false;
    }
    Layout layout;
    // LayOut reads the sizes, so they must be filled in first.
    for (const std::string& bytes : packer.data) layout.sizes.push_back(static_cast<u32>(bytes.size()));
    // The root is entry 0 and has no name; its children start at entry 1.
    layout.entries.push_back(WadEntry{WAD_NONE, 0, 0, 0, WAD_NONE, WAD_NONE});
    layout.entries[0].firstChild = LayOut(root, layout);

    // Entries refer to data by index so far; give them offsets.
    u64 offset = 0;
    // Offsets count from the start of the data: sizes 10, 4 and 6 give 0, 10 and 14.
    for (const std::string& bytes : packer.data) {
        layout.dataOffsets.push_back(offset);
        offset += bytes.size();
    }
    const u64 dataBase = WAD_HEADER_SIZE + u64{layout.entries.size()} * WAD_ENTRY_SIZE + layout.names.size();
    // Summed in 64 bits, so the total cannot wrap before the test. A single file too big for the
    // u32 sizes above is refused here too.
    if (dataBase + offset > 0xFFFFFFFFu) {
        *error = "the archive would pass 4 GB";
        return false;
    }
    for (WadEntry& entry : layout.entries) {
        // No first child marks a file, since empty folders were dropped. The name test keeps out
        // the root, which has no child when nothing was packed, and then dataOffsets is empty.
        if (entry.firstChild == WAD_NONE && entry.nameOffset != WAD_NONE) {
            entry.offset = static_cast<u32>(layout.dataOffsets[entry.offset]);
        }
    }

    // Written beside the archive and renamed over it once whole, so a failure
    // part way leaves the previous archive as it was.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    u8 header[WAD_HEADER_SIZE];
    WadFormat_WriteHeader(WadHeader{static_cast<u32>(dataBase), static_cast<u32>(layout.entries.size()),
                                    static_cast<u32>(layout.names.size())},
                          header);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (const WadEntry& entry : layout.entries) {
        u8 bytes[WAD_ENTRY_SIZE];
        WadFormat_WriteEntry(entry, bytes);
        out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    out.write(layout.names.data(), static_cast<std::streamsize>(layout.names.size()));
    for (const std::string& bytes : packer.data) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late write failure shows in the stream's state
    // before the rename. That state also keeps any earlier failure to open or write.
    out.close();
    std::error_code code;
    if (out) fs::rename(temporary, archive, code);
    if (!out || code) {
        *error = archive + ": cannot be written" + (code ? " (" + code.message() + ")" : "");
        // Reuses code, so the message above has to be built first.
        fs::remove(temporary, code);
        return false;
    }
    return true;
}
