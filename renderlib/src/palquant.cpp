/*
 * Reduces the colours of one or more images to a palette of at most 256 entries and maps images
 * onto it. Pixels are first summed by weight in the leaves of a sixteen-way tree. If the leaves
 * fit the palette each one becomes an entry; otherwise the box with the largest variance is split
 * again and again. Making the palette also writes the chosen index into the leaves, and mapping
 * only reads it back, so the order is create, add images, make the palette, map, destroy. Nodes
 * below the embedded root come from a free list the quantiser owns.
 */
#include "renderlib/src/palquant.h"

#include <array>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

namespace {

constexpr i32 NodesPerBlock = 512;
constexpr i32 LatticeSize = 1 << PalQuantLevels;

// Entry v has bit i of v at bit 4 x (4 - i): the top bit of a channel lands
// in the lowest nibble.
constexpr std::array<u32, LatticeSize> SpreadTable() {
    // For example 17, binary 10001, becomes 0x10001: bit 4 goes to nibble 0 and bit 0 to nibble 4.
    std::array<u32, LatticeSize> table{};
    for (u32 v = 0; v < LatticeSize; ++v)
        for (u32 i = 0; i < PalQuantLevels; ++i)
            if (v & (1u << i)) table[v] |= 1u << (4 * (PalQuantLevels - 1 - i));
    return table;
}
constexpr std::array<u32, LatticeSize> Spread = SpreadTable();

// Sums over leaves, in double so that the variance's difference of large
// sums keeps its precision.
struct Stats {
    double weight = 0;
    double sum[4] = {};
    double squares = 0;

    void Add(const PalQuantLeaf& leaf) {
        weight += leaf.weight;
        for (i32 c = 0; c < 4; ++c) sum[c] += leaf.sum[c];
        squares += leaf.squares;
    }
    void Add(const Stats& other) {
        weight += other.weight;
        for (i32 c = 0; c < 4; ++c) sum[c] += other.sum[c];
        squares += other.squares;
    }
    // Gives the far side of a cut from the total and the near side, without visiting the leaves
    // again.
    Stats Minus(const Stats& other) const {
        Stats result = *this;
        result.weight -= other.weight;
        for (i32 c = 0; c < 4; ++c) result.sum[c] -= other.sum[c];
        result.squares -= other.squares;
        return result;
    }
    double SumSquared() const { return sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2] + sum[3] * sum[3]; }
    // The weighted sum of squared distances from the mean, not divided by the weight, so a heavily
    // used box counts for more than a rare one. Two leaves of weight 1 with red 0 and 1 give
    // squares 1 and sum 1, hence 1 - 1 / 2 = 0.5.
    double Variance() const { return weight > 0 ? squares - SumSquared() / weight : 0; }
};

// Per axis, the statistics of each lattice slice of a box.
struct Slices {
    // A leaf is counted once on each axis, so the slices of any one axis add up to the total.
    Stats slice[4][LatticeSize];
    Stats total;
};

const u8* SourceColour(const Image* image, const u8* row, i32 x) {
    if (image->depth == 32) return row + x * 4;
    // Palettised sources hold one pixel a byte even at depth 4, where only the low nibble is the
    // index.
    return image->palette + (row[x] & (image->depth == 4 ? 0xF : 0xFF)) * 4;
}

bool Palettised(const Image* image) { return image->depth == 4 || image->depth == 8; }

bool Usable(const Image* image) {
    return image->pixels && (image->depth == 32 || (Palettised(image) && image->palette));
}

// Walks one nibble of the word per level, creating missing nodes. Null means the free list gave no
// node; those linked before that stay in the tree and are freed with it.
PalQuantLeaf* FindOrAddLeaf(PalQuant* quantiser, u32 word) {
    PalQuantNode* node = &quantiser->root;
    for (i32 level = 0; level < PalQuantLevels; ++level) {
        // A reference to the parent's slot, so that assigning the new node also links it.
        PalQuantNode*& child = node->children[(word >> (4 * level)) & 0xF];
        if (!child) {
            child = static_cast<PalQuantNode*>(engineInstance->freeListAlloc(quantiser->nodes));
            if (!child) return nullptr;
            // Clears the child pointers that later walks test for null or, at the last level, the
            // sums that pixels are added to.
            std::memset(child, 0, sizeof(PalQuantNode));
            // Only a node of the last level is a leaf. Higher up the same bytes belong to child
            // pointers, and writing the index there would corrupt them.
            if (level == PalQuantLevels - 1) child->leaf.paletteIndex = 255;
        }
        node = child;
    }
    return &node->leaf;
}

// Calls back for every leaf inside the box, in child order, with the leaf's
// lattice position; only cells that overlap the box are entered.
template <typename Visit>
void ForLeavesIn(PalQuantNode* node, i32 level, const u8* origin, const PalQuantBox& box, Visit& visit) {
    if (level == PalQuantLevels) {
        visit(node->leaf, origin);
        return;
    }
    // The edge of a child cell: 16 below the root, then 8, 4, 2 and 1.
    const i32 half = LatticeSize >> (level + 1);
    for (i32 n = 0; n < 16; ++n) {
        PalQuantNode* child = node->children[n];
        if (!child) continue;
        u8 childOrigin[4];
        bool overlaps = true;
        for (i32 c = 0; c < 4; ++c) {
            // Bit 3 of the child number is the upper half in red and bit 0 in alpha, the order the
            // index word uses. Child 10 of the root, binary 1010, starts at 16, 0, 16, 0.
            childOrigin[c] = static_cast<u8>(origin[c] + ((n >> (3 - c)) & 1) * half);
            // Both ranges exclude their maximum, so a cell that only touches the box is skipped.
            // At the last level cells are one unit wide, and overlapping then means lying inside.
            overlaps = overlaps && childOrigin[c] < box.max[c] && childOrigin[c] + half > box.min[c];
        }
        if (overlaps) ForLeavesIn(child, level + 1, childOrigin, box, visit);
    }
}

constexpr PalQuantBox WholeLattice = {{0, 0, 0, 0}, {LatticeSize, LatticeSize, LatticeSize, LatticeSize}};

template <typename Visit>
void ForLeavesIn(PalQuant* quantiser, const PalQuantBox& box, Visit visit) {
    const u8 origin[4] = {};
    ForLeavesIn(&quantiser->root, 0, origin, box, visit);
}

void ComputeSlices(PalQuant* quantiser, const PalQuantBox& box, Slices* slices) {
    *slices = Slices{};
    ForLeavesIn(quantiser, box, [&](const PalQuantLeaf& leaf, const u8* position) {
        for (i32 axis = 0; axis < 4; ++axis) slices->slice[axis][position[axis]].Add(leaf);
        slices->total.Add(leaf);
    });
}

f32 BoxVariance(PalQuant* quantiser, const PalQuantBox& box) {
    Slices slices;
    ComputeSlices(quantiser, box, &slices);
    return static_cast<f32>(slices.total.Variance());
}

// The best cut of the box along the axis and its score; 0 when no cut leaves
// weight on both sides.
double BestCut(const Slices& slices, const PalQuantBox& box, i32 axis, i32* cut) {
    Stats lower;
    double best = 0;
    double previous = 0;
    for (i32 position = box.min[axis] + 1; position < box.max[axis]; ++position) {
        lower.Add(slices.slice[axis][position - 1]);
        const Stats upper = slices.total.Minus(lower);
        // The squares of the whole box are the same for every cut, so the largest sum of squared
        // sums over weights leaves the smallest variance in the two halves. Leaves of weight 1 at
        // red 0 and 1 score 0 + 1 = 1 when parted, against 1 / 2 uncut.
        double score = 0;
        if (lower.weight > 0 && upper.weight > 0)
            score = lower.SumSquared() / lower.weight + upper.SumSquared() / upper.weight;
        if (score > best) {
            best = score;
            *cut = position;
        }
        // The scan ends at the first drop, so it finds the first peak along the axis and not
        // necessarily the highest. Empty slices at the start score 0 and do not end it.
        if (score < previous) break;
        previous = score;
    }
    return best;
}

// Splits the box in two; false (and its variance 0) when it cannot be split.
bool SplitBox(PalQuant* quantiser, i32 index, i32 newIndex) {
    PalQuantBox& box = quantiser->boxes[index];
    Slices slices;
    ComputeSlices(quantiser, box, &slices);
    double bestScore = 0;
    i32 bestAxis = -1;
    i32 bestCut = 0;
    for (i32 axis = 0; axis < 4; ++axis) {
        i32 cut = 0;
        const double score = BestCut(slices, box, axis, &cut);
        if (score > bestScore) {
            bestScore = score;
            bestAxis = axis;
            bestCut = cut;
        }
    }
    if (bestAxis < 0) {
        // With its variance at 0 the box is not picked again, which lets the palette loop go on to
        // other boxes or stop.
        quantiser->variances[index] = 0;
        return false;
    }
    PalQuantBox& upper = quantiser->boxes[newIndex];
    // Copied before the lower half is cut, since the new box still needs the old maximum. The cut
    // becomes the exclusive maximum of one box and the minimum of the other, so the two neither
    // overlap nor leave a gap.
    upper = box;
    upper.min[bestAxis] = static_cast<u8>(bestCut);
    box.max[bestAxis] = static_cast<u8>(bestCut);
    quantiser->variances[index] = BoxVariance(quantiser, box);
    quantiser->variances[newIndex] = BoxVariance(quantiser, upper);
    return true;
}

void MakeEntry(u8* entry, double weight, const double* sum) {
    for (i32 c = 0; c < 4; ++c) {
        // The factor just below 256 makes truncation return the original byte for a single colour:
        // 128 / 255 x 255.9999 is about 128.5 and gives 128. Full intensity gives 255.9999, which
        // is held at 255. A box without weight becomes an all-zero entry.
        const double value = weight > 0 ? sum[c] * 255.9999 / weight : 0;
        entry[c] = value >= 255 ? u8{255} : static_cast<u8>(value);
    }
}

void LeafEntries(PalQuantNode* node, i32 level, u8* palette, i32* count) {
    if (level == PalQuantLevels) {
        const double sum[4] = {node->leaf.sum[0], node->leaf.sum[1], node->leaf.sum[2], node->leaf.sum[3]};
        MakeEntry(palette + *count * 4, node->leaf.weight, sum);
        // The count fits a byte because this path is taken only with at most 256 leaves, so the
        // last index is 255.
        node->leaf.paletteIndex = static_cast<u8>(*count);
        ++*count;
        return;
    }
    for (PalQuantNode* child : node->children)
        if (child) LeafEntries(child, level + 1, palette, count);
}

// Children go before their parent, whose pointers are needed to reach them. The level tells when
// to stop, as a leaf keeps sums where other nodes keep pointers. The root is part of the quantiser
// and does not go back to the list.
void FreeNodes(PalQuant* quantiser, PalQuantNode* node, i32 level) {
    if (level < PalQuantLevels)
        for (PalQuantNode* child : node->children)
            if (child) FreeNodes(quantiser, child, level + 1);
    if (node != &quantiser->root) engineInstance->freeListFree(quantiser->nodes, node);
}

}  // namespace

// Keeps the top five bits of each channel and interleaves them, with red in bit 3 of each nibble
// and alpha in bit 0. Opaque red, 255, 0, 0, 255, gives 0x88888 | 0x11111 = 0x99999, so it takes
// child 9 at every level.
u32 PalQuantIndexWord(const u8* colour) {
    return ((Spread[colour[0] >> 3] * 2 | Spread[colour[1] >> 3]) * 2 | Spread[colour[2] >> 3]) * 2 |
           Spread[colour[3] >> 3];
}

i32 PalQuantCreate(PalQuant* quantiser) {
    *quantiser = PalQuant{};
    const std::size_t boxBytes = sizeof(PalQuantBox) * PalQuantMaxColours;
    const std::size_t varianceBytes = sizeof(f32) * PalQuantMaxColours;
    quantiser->boxes = static_cast<PalQuantBox*>(engineInstance->memoryFuncs.alloc(boxBytes));
    quantiser->variances = static_cast<f32*>(engineInstance->memoryFuncs.alloc(varianceBytes));
    quantiser->nodes = FreeListCreate(static_cast<i32>(sizeof(PalQuantNode)), NodesPerBlock,
                                      static_cast<i32>(alignof(PalQuantNode)));
    if (quantiser->boxes && quantiser->variances && quantiser->nodes) return 1;
    ErrorReport(CoreModuleId, ErrOutOfMemory, boxBytes + varianceBytes);
    PalQuantDestroy(quantiser);
    return 0;
}

i32 PalQuantAddImage(PalQuant* quantiser, const Image* image, f32 weight) {
    if (!Usable(image)) return 1;
    for (i32 y = 0; y < image->height; ++y) {
        const u8* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
        for (i32 x = 0; x < image->width; ++x) {
            const u8* colour = SourceColour(image, row, x);
            PalQuantLeaf* leaf = FindOrAddLeaf(quantiser, PalQuantIndexWord(colour));
            // Pixels added before memory ran out stay counted in the tree.
            if (!leaf) return 0;
            f32 squares = 0;
            leaf->weight += weight;
            for (i32 c = 0; c < 4; ++c) {
                const f32 value = colour[c] / 255.0f;
                leaf->sum[c] += value * weight;
                squares += value * value;
            }
            // The weight multiplies the squared values once, as it does the sums; the variance
            // formula relies on both being weighted alike.
            leaf->squares += squares * weight;
        }
    }
    return 1;
}

i32 PalQuantMakePalette(u8* palette, i32 numColours, PalQuant* quantiser) {
    if (numColours < 1) return 0;
    if (numColours > PalQuantMaxColours) numColours = PalQuantMaxColours;
    const i32 leaves = PalQuantCountLeaves(&quantiser->root, PalQuantLevels);
    // Few enough colour cells need no splitting. An empty tree also ends here, with a zeroed
    // palette and a result of 0.
    if (leaves <= numColours) {
        i32 count = 0;
        LeafEntries(&quantiser->root, 0, palette, &count);
        // The unused entries are cleared, so the caller's palette needs room for all the entries
        // asked for, up to 256, and not just those made.
        std::memset(palette + count * 4, 0, static_cast<std::size_t>(numColours - count) * 4);
        return count;
    }

    quantiser->boxes[0] = WholeLattice;
    quantiser->variances[0] = BoxVariance(quantiser, WholeLattice);
    i32 boxes = 1;
    while (boxes < numColours) {
        i32 widest = 0;
        for (i32 i = 1; i < boxes; ++i)
            if (quantiser->variances[i] > quantiser->variances[widest]) widest = i;
        // Stops early once no box has any spread left. Written as a negation, the test also stops
        // on a variance that is not a number.
        if (!(quantiser->variances[widest] > 0)) break;
        if (SplitBox(quantiser, widest, boxes)) ++boxes;
    }

    for (i32 i = 0; i < boxes; ++i) {
        const PalQuantBox& box = quantiser->boxes[i];
        Stats stats;
        // The boxes divide up the whole lattice, so each leaf receives its index from exactly one
        // of them.
        ForLeavesIn(quantiser, box, [&](PalQuantLeaf& leaf, const u8*) {
            leaf.paletteIndex = static_cast<u8>(i);
            stats.Add(leaf);
        });
        MakeEntry(palette + i * 4, stats.weight, stats.sum);
    }
    std::memset(palette + boxes * 4, 0, static_cast<std::size_t>(numColours - boxes) * 4);
    return numColours;
}

void PalQuantMapImage(u8* pixels, i32 stride, i32 depth, i32 packing, const PalQuant* quantiser,
                      const Image* image) {
    if (!Usable(image) || (depth != 4 && depth != 8)) return;
    const bool twoAByte = depth == 4 && packing;
    for (i32 y = 0; y < image->height; ++y) {
        const u8* row = image->pixels + static_cast<std::size_t>(y) * image->stride;
        u8* out = pixels + static_cast<std::size_t>(y) * stride;
        for (i32 x = 0; x < image->width; ++x) {
            u8 index = PalQuantLeafIndex(&quantiser->root, PalQuantIndexWord(SourceColour(image, row, x)),
                                         PalQuantLevels);
            // A palette may have been made with more than 16 entries, and a larger index would
            // spill into the neighbouring pixel's nibble when packed.
            if (depth == 4) index &= 0xF;
            // In the packed form the even pixel assigns the whole byte, clearing what was there,
            // and the odd one adds its nibble. Indices 3 and 10 at pixels 4 and 5 make byte 2
            // equal 0x3A; an odd width leaves the last low nibble 0.
            if (!twoAByte)
                out[x] = index;
            else if (x % 2 == 0)
                out[x / 2] = static_cast<u8>(index << 4);
            else
                out[x / 2] = static_cast<u8>(out[x / 2] | index);
        }
    }
}

void PalQuantDestroy(PalQuant* quantiser) {
    // Creation calls this too after a failed allocation, so the list may be null; without it no
    // nodes exist below the root. The nodes go back before their list is destroyed.
    if (quantiser->nodes) {
        FreeNodes(quantiser, &quantiser->root, 0);
        FreeListDestroy(quantiser->nodes);
    }
    engineInstance->memoryFuncs.free(quantiser->boxes);
    engineInstance->memoryFuncs.free(quantiser->variances);
    *quantiser = PalQuant{};
}

i32 PalQuantCountLeaves(const PalQuantNode* node, i32 levels) {
    // The levels left are the only sign that a node is a leaf, so the caller must pass the node's
    // true distance from the last level.
    if (levels == 0) return 1;
    i32 count = 0;
    for (const PalQuantNode* child : node->children)
        if (child) count += PalQuantCountLeaves(child, levels - 1);
    return count;
}

u8 PalQuantLeafIndex(const PalQuantNode* node, u32 indexWord, i32 levels) {
    for (i32 level = 0; level < levels; ++level) {
        node = node->children[(indexWord >> (4 * level)) & 0xF];
        if (!node) return 0;
    }
    return node->leaf.paletteIndex;
}
