/*
 * Works out which clusters must be live between the nodes of a pipeline, gives them slots and
 * packs the result into one compact block. PipelineChaseDependencies lends scratch memory to a
 * Chase, whose Run walks the nodes backwards to gather wanted clusters, adds those the nodes make,
 * marks the outputs on which each is live, joins the same data across edges into groups and gives
 * each group a slot. The records then size and fill the block. Nodes must be sorted so that
 * outputs lead to later nodes, with input counts ready in their sortData.
 */
#include "renderlib/src/pipe/p2/p2dep.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "renderlib/src/engine.h"
#include "renderlib/src/pipe/p2/p2resort.h"
#include "renderlib/src/pipe/p2/pipeedit.h"
#include "renderlib/src/plcore/error.h"

namespace {

// A cluster wanted at a node's input (requirement 1 or 2), or made valid by
// the node (requirement 0).
struct DepEntry {
    ClusterDefinition* clusterDef;
    u32 requirement;
    u32 useCount;  // input edges that may still bring the cluster
    // Points into the record arrays, so entries must not move once groups exist.
    DepEntry* group;  // the group's first entry
    DepEntry* groupTail;  // kept on the first entry
    DepEntry* nextInGroup;
    // Index of the node whose record holds the entry; Colour uses it to get from a group member to
    // that node's usedSlots.
    u32 record;
    u32 outputMask;  // outputs on which the cluster is live
    u32 slot;
};

struct DepRecord {
    u32 numEntries;
    u32 usedSlots;
    DepEntry* entries;
};

class Chase {
public:
    Chase(const Pipeline* pipeline, u32 numClusters, DepRecord* records, DepEntry* entries)
        : pipeline_(pipeline), nodes_(pipeline->nodes), records_(records) {
        // Each node gets room for numClusters entries, which is enough because Find keeps a
        // cluster from being added twice to a node. With 4 clusters, node 2 starts at entry 8.
        for (u32 i = 0; i < pipeline->numNodes; ++i)
            records_[i] = DepRecord{0, 0, entries + static_cast<std::size_t>(i) * numClusters};
    }

    i32 Run(u32* numSlots) {
        // From last to first, so that a node's successors have listed their wants before the node
        // reads them.
        for (u32 i = pipeline_->numNodes; i-- > 0;) {
            const i32 code = ChaseNode(i);
            if (code) return code;
        }
        // Each pass finishes for all nodes before the next starts: the masks look into the records
        // of other nodes, and the groups need finished masks and entries that no longer move.
        for (u32 i = 0; i < pipeline_->numNodes; ++i) AddMadeClusters(i);
        for (u32 i = 0; i < pipeline_->numNodes; ++i) SetOutputMasks(i);
        for (u32 i = 0; i < pipeline_->numNodes; ++i) Group(i);
        return Colour(numSlots);
    }

    DepEntry* Find(u32 node, const ClusterDefinition* clusterDef) const {
        DepRecord& record = records_[node];
        for (u32 e = 0; e < record.numEntries; ++e)
            if (record.entries[e].clusterDef == clusterDef) return &record.entries[e];
        return nullptr;
    }

private:
    // Without output specs a node passes every cluster through. With them, a cluster in the node's
    // list uses the value at the same index in clusterUsage; one outside the list, or a spec
    // without that array, takes the default.
    u32 Usage(u32 node, u32 output, const ClusterDefinition* clusterDef) const {
        const NodeDefinition* definition = nodes_[node].definition;
        if (!definition->outputs) return ClusterPassThrough;
        const NodeOutputSpec& spec = definition->outputs[output];
        if (spec.clusterUsage) {
            for (u32 k = 0; k < definition->numClustersOfInterest; ++k)
                if (definition->clustersOfInterest[k].clusterDef == clusterDef) return spec.clusterUsage[k];
        }
        return spec.defaultUsage;
    }

    void Want(u32 node, ClusterDefinition* clusterDef, u32 requirement) {
        if (DepEntry* entry = Find(node, clusterDef)) {
            // Required wins over optional and is not lowered again, as one branch downstream that
            // needs the cluster is enough.
            if (requirement == ClusterRequired) entry->requirement = ClusterRequired;
            return;
        }
        // One use for each input edge. A node without inputs still gets one, since DropUse would
        // wrap a count of zero around.
        const u32 inputs = nodes_[node].sortData->numInputs;
        Add(node, clusterDef, requirement, inputs > 0 ? inputs : 1);
    }

    DepEntry* Add(u32 node, ClusterDefinition* clusterDef, u32 requirement, u32 useCount) {
        DepRecord& record = records_[node];
        DepEntry* entry = &record.entries[record.numEntries++];
        *entry = DepEntry{clusterDef, requirement, useCount, nullptr, nullptr, nullptr, node, 0, 0};
        return entry;
    }

    // One input edge of the node no longer brings the cluster; when none
    // does, the cluster goes, and with it what the node passed on.
    void DropUse(u32 node, DepEntry* entry) {
        // With two input edges the first drop leaves useCount at 1 and the cluster stays; the
        // second drop removes it.
        if (--entry->useCount > 0) return;
        // Saved first, because the record's last entry is copied over this one and the pointer
        // then shows a different cluster.
        ClusterDefinition* clusterDef = entry->clusterDef;
        DepRecord& record = records_[node];
        *entry = record.entries[--record.numEntries];
        const PipelineNode& pipelineNode = nodes_[node];
        for (u32 j = 0; j < pipelineNode.numOutputs; ++j) {
            const u32 target = pipelineNode.outputs[j];
            if (target == PipelineNotConnected || Usage(node, j, clusterDef) != ClusterPassThrough) continue;
            if (DepEntry* downstream = Find(target, clusterDef)) DropUse(target, downstream);
        }
    }

    i32 ChaseNode(u32 node) {
        const PipelineNode& pipelineNode = nodes_[node];
        const NodeDefinition* definition = pipelineNode.definition;
        const u32 numClusters = definition->numClustersOfInterest;
        if (numClusters && !definition->clustersOfInterest) return ErrClusterNull;
        for (u32 k = 0; k < numClusters; ++k) {
            const ClusterDefinition* clusterDef = definition->clustersOfInterest[k].clusterDef;
            if (!clusterDef) return ErrClusterNull;
            // Usage stops at the first match, so the output usage of a second listing would never
            // be read.
            for (u32 l = 0; l < k; ++l)
                if (definition->clustersOfInterest[l].clusterDef == clusterDef) return ErrClusterListedTwice;
        }

        for (u32 j = 0; j < pipelineNode.numOutputs; ++j) {
            const u32 target = pipelineNode.outputs[j];
            if (target == PipelineNotConnected) continue;
            DepRecord& successor = records_[target];
            for (u32 e = 0; e < successor.numEntries;) {
                DepEntry* entry = &successor.entries[e];
                switch (Usage(node, j, entry->clusterDef)) {
                case ClusterPassThrough:
                    Want(node, entry->clusterDef, entry->requirement);
                    break;
                case ClusterMadeValid:
                    break;
                // This edge does not deliver the cluster. That is an error when the target
                // requires it; when it is optional, the target only loses one use.
                default:
                    if (entry->requirement == ClusterRequired) return ErrClusterInvalidated;
                    {
                        const u32 before = successor.numEntries;
                        DropUse(target, entry);
                        if (successor.numEntries < before) continue;  // another entry took its place
                    }
                    break;
                }
                ++e;
            }
        }
        // The node's own needs come after those passed up from its outputs. Want merges the two,
        // so a cluster wanted by both has one entry.
        if (definition->inputRequirements) {
            for (u32 k = 0; k < numClusters; ++k) {
                const u32 requirement = definition->inputRequirements[k];
                if (requirement != ClusterIgnored)
                    Want(node, definition->clustersOfInterest[k].clusterDef,
                         requirement == ClusterRequired ? ClusterRequired : ClusterOptional);
            }
        }
        return 0;
    }

    void AddMadeClusters(u32 node) {
        const PipelineNode& pipelineNode = nodes_[node];
        const NodeDefinition* definition = pipelineNode.definition;
        for (u32 j = 0; j < pipelineNode.numOutputs; ++j) {
            if (pipelineNode.outputs[j] == PipelineNotConnected) continue;
            for (u32 k = 0; k < definition->numClustersOfInterest; ++k) {
                ClusterDefinition* clusterDef = definition->clustersOfInterest[k].clusterDef;
                // A made cluster gets an entry, and so a slot, even when no successor wants it.
                // ClusterIgnored keeps it out of the pipeline's requirements when the node is the
                // first one.
                if (Usage(node, j, clusterDef) == ClusterMadeValid && !Find(node, clusterDef))
                    Add(node, clusterDef, ClusterIgnored, 1);
            }
        }
    }

    void SetOutputMasks(u32 node) {
        const PipelineNode& pipelineNode = nodes_[node];
        DepRecord& record = records_[node];
        for (u32 e = 0; e < record.numEntries; ++e) {
            DepEntry* entry = &record.entries[e];
            for (u32 j = 0; j < pipelineNode.numOutputs; ++j) {
                const u32 target = pipelineNode.outputs[j];
                if (target == PipelineNotConnected) continue;
                const u32 usage = Usage(node, j, entry->clusterDef);
                // A made cluster is live on the output whatever follows; a passed one only if the
                // target lists it. Live on outputs 0 and 2 gives the mask 1 | 4 = 5.
                if (usage == ClusterMadeValid || (usage == ClusterPassThrough && Find(target, entry->clusterDef)))
                    entry->outputMask |= 1u << j;
            }
        }
    }

    // Appends the whole group of b to that of a. Relabelling each joining member keeps group
    // pointing straight at the first entry, and the early return keeps a group from being linked
    // to itself, which would make the walks over nextInGroup endless.
    static void Merge(DepEntry* a, DepEntry* b) {
        DepEntry* first = a->group;
        DepEntry* joining = b->group;
        if (first == joining) return;
        for (DepEntry* e = joining; e; e = e->nextInGroup) e->group = first;
        first->groupTail->nextInGroup = joining;
        first->groupTail = joining->groupTail;
    }

    // The cluster on each live edge is one piece of data: one group.
    void Group(u32 node) {
        DepRecord& record = records_[node];
        for (u32 e = 0; e < record.numEntries; ++e) {
            DepEntry* entry = &record.entries[e];
            // An earlier node may already have put this entry in a group, and starting a new one
            // would cut it off.
            if (entry->group) continue;
            entry->group = entry;
            entry->groupTail = entry;
        }
        const PipelineNode& pipelineNode = nodes_[node];
        for (u32 j = 0; j < pipelineNode.numOutputs; ++j) {
            const u32 target = pipelineNode.outputs[j];
            if (target == PipelineNotConnected) continue;
            DepRecord& successor = records_[target];
            for (u32 e = 0; e < successor.numEntries; ++e) {
                DepEntry* downstream = &successor.entries[e];
                if (!downstream->group) {
                    downstream->group = downstream;
                    downstream->groupTail = downstream;
                }
                DepEntry* entry = Find(node, downstream->clusterDef);
                if (entry && (entry->outputMask & (1u << j))) Merge(entry, downstream);
            }
        }
    }

    // Each group takes the lowest slot that none of its nodes uses yet.
    i32 Colour(u32* numSlots) {
        *numSlots = 0;
        for (u32 i = 0; i < pipeline_->numNodes; ++i) {
            DepRecord& record = records_[i];
            for (u32 e = 0; e < record.numEntries; ++e) {
                DepEntry* first = &record.entries[e];
                if (first->group != first) continue;
                u32 used = 0;
                for (DepEntry* m = first; m; m = m->nextInGroup) used |= records_[m->record].usedSlots;
                // All 32 bits are taken at the group's nodes, so no slot is left to give.
                if (used == 0xFFFFFFFFu) return ErrDependencyMemory;
                // If used is binary 1011, countr_one gives 2: the group takes slot 2 at each node
                // it touches, and numSlots becomes at least 3. Groups that share no node can share
                // a slot.
                const u32 slot = static_cast<u32>(std::countr_one(used));
                for (DepEntry* m = first; m; m = m->nextInGroup) {
                    m->slot = slot;
                    records_[m->record].usedSlots |= 1u << slot;
                }
                if (slot + 1 > *numSlots) *numSlots = slot + 1;
            }
        }
        return 0;
    }

    const Pipeline* pipeline_;
    const PipelineNode* nodes_;
    DepRecord* records_;
};

std::size_t Align(std::size_t offset, std::size_t alignment) { return (offset + alignment - 1) & ~(alignment - 1); }

// Byte offsets of the compact form's parts.
struct Layout {
    std::size_t outputs;
    std::size_t packet;
    std::size_t clusters;
    std::size_t nodeArrays;  // per node: slot references, continuation words, input map, private data
    std::size_t requirements;
    std::size_t size;
};

struct NodeArrays {
    std::size_t slotRefs;
    std::size_t continues;
    std::size_t inputMap;
    std::size_t privateData;
    std::size_t end;
};

// Example with 8-byte pointers and a 16-byte max_align_t: offset 100, 3 slots, 5 clusters of
// interest and 20 bytes of private data. The references start at 104, the 4 continuation words at
// 128 and the input map at 144. That map ends at 164, so private data starts at 176 and the end is
// 208.
NodeArrays NodeArraysAt(std::size_t offset, u32 numSlots, const NodeDefinition* definition) {
    NodeArrays arrays;
    arrays.slotRefs = Align(offset, alignof(PipelineCluster*));
    arrays.continues = arrays.slotRefs + numSlots * sizeof(PipelineCluster*);
    arrays.inputMap = arrays.continues + (numSlots + 1) * sizeof(u32);
    arrays.privateData = Align(arrays.inputMap + definition->numClustersOfInterest * sizeof(u32), alignof(std::max_align_t));
    arrays.end = arrays.privateData + Align(definition->privateDataSize, alignof(std::max_align_t));
    return arrays;
}

Layout LayoutFor(const Pipeline* pipeline, u32 numClusters, u32 numSlots, u32 numRequirements) {
    Layout layout;
    std::size_t offset = pipeline->numNodes * sizeof(PipelineNode);
    layout.outputs = offset;
    for (u32 i = 0; i < pipeline->numNodes; ++i) offset += pipeline->nodes[i].numOutputs * sizeof(u32);
    layout.packet = Align(offset, alignof(ClusterSlot));
    offset = layout.packet + sizeof(PipelinePacket) + numSlots * sizeof(ClusterSlot);
    layout.clusters = Align(offset, alignof(PipelineCluster));
    offset = layout.clusters + numClusters * sizeof(PipelineCluster);
    layout.nodeArrays = offset;
    // PipelineChaseDependencies fills the block with the same NodeArraysAt calls in the same
    // order, so the offsets agree; a change to one walk has to be made in the other.
    for (u32 i = 0; i < pipeline->numNodes; ++i)
        offset = NodeArraysAt(offset, numSlots, pipeline->nodes[i].definition).end;
    layout.requirements = Align(offset, alignof(PipelineRequirement));
    layout.size = layout.requirements + numRequirements * sizeof(PipelineRequirement);
    return layout;
}

template <typename T>
T* At(void* block, std::size_t offset) {
    return reinterpret_cast<T*>(static_cast<u8*>(block) + offset);
}

// The cluster list: every distinct cluster of interest once.
u32 ListClusters(const Pipeline* pipeline, PipelineCluster* clusters) {
    u32 count = 0;
    for (u32 i = 0; i < pipeline->numNodes; ++i) {
        const NodeDefinition* definition = pipeline->nodes[i].definition;
        for (u32 k = 0; k < definition->numClustersOfInterest; ++k) {
            ClusterDefinition* clusterDef = definition->clustersOfInterest[k].clusterDef;
            bool listed = false;
            for (u32 c = 0; c < count; ++c) listed = listed || clusters[c].clusterDef == clusterDef;
            if (!listed) clusters[count++] = PipelineCluster{clusterDef, clusterDef->defaultAttributes};
        }
    }
    return count;
}

PipelineCluster* FindCluster(PipelineCluster* clusters, u32 count, const ClusterDefinition* clusterDef) {
    for (u32 c = 0; c < count; ++c)
        if (clusters[c].clusterDef == clusterDef) return &clusters[c];
    return nullptr;
}

}  // namespace

// Returns 0 and hands over the block through form, or returns an error code and leaves form
// untouched. The pipeline needs at least one node, since the first record is read. numClusters
// must not be below the number of distinct clusters of interest, because it sizes both the entry
// arrays and the cluster list.
i32 PipelineChaseDependencies(const Pipeline* pipeline, u32 numClusters, PipelineUnlockedForm* form) {
    const u32 numNodes = pipeline->numNodes;
    const std::size_t scratchSize =
        numNodes * sizeof(DepRecord) + static_cast<std::size_t>(numNodes) * numClusters * sizeof(DepEntry);
    void* scratch = engineInstance->memoryFuncs.alloc(scratchSize);
    if (!scratch) {
        ErrorReport(CoreModuleId, ErrOutOfMemory, scratchSize);
        return ErrDependencyMemory;
    }
    auto* records = static_cast<DepRecord*>(scratch);
    Chase chase(pipeline, numClusters, records, reinterpret_cast<DepEntry*>(records + numNodes));
    u32 numSlots = 0;
    i32 code = chase.Run(&numSlots);

    u32 numRequirements = 0;
    // What the first node wants at its input is what the pipeline needs from outside; clusters
    // that this node only makes are not counted.
    for (u32 e = 0; e < records[0].numEntries; ++e)
        if (records[0].entries[e].requirement != ClusterIgnored) ++numRequirements;
    const Layout layout = LayoutFor(pipeline, numClusters, numSlots, numRequirements);
    void* block = nullptr;
    if (code == 0) {
        block = engineInstance->memoryFuncs.alloc(layout.size);
        if (!block) {
            ErrorReport(CoreModuleId, ErrOutOfMemory, layout.size);
            code = ErrOutOfMemory;
        }
    }
    if (code != 0) {
        engineInstance->memoryFuncs.free(scratch);
        return code;
    }
    // Slots that a node does not use keep a null reference and a zero continuation word, and
    // private data starts zeroed.
    std::memset(block, 0, layout.size);

    auto* nodes = At<PipelineNode>(block, 0);
    auto* outputs = At<u32>(block, layout.outputs);
    auto* packet = At<PipelinePacket>(block, layout.packet);
    auto* clusters = At<PipelineCluster>(block, layout.clusters);
    const u32 numListed = ListClusters(pipeline, clusters);
    // This counts slots, not cluster definitions. Colour hands out at most 32 of them, so the cast
    // loses nothing.
    packet->numClusters = static_cast<u16>(numSlots);
    packet->pipeline = const_cast<Pipeline*>(pipeline);

    std::size_t offset = layout.nodeArrays;
    for (u32 i = 0; i < numNodes; ++i) {
        const PipelineNode& editing = pipeline->nodes[i];
        const NodeDefinition* definition = editing.definition;
        PipelineNode& node = nodes[i];
        node.definition = editing.definition;
        node.numOutputs = editing.numOutputs;
        node.outputs = outputs;
        // The targets are copied into the block, while the initialization data below stays shared
        // by pointer with the editing node.
        std::memcpy(outputs, editing.outputs, editing.numOutputs * sizeof(u32));
        outputs += editing.numOutputs;
        node.initializationData = editing.initializationData;
        node.initializationDataSize = editing.initializationDataSize;

        const NodeArrays arrays = NodeArraysAt(offset, numSlots, definition);
        node.slotClusterRefs = At<PipelineCluster*>(block, arrays.slotRefs);
        node.slotsContinue = At<u32>(block, arrays.continues);
        node.inputToClusterSlot = At<u32>(block, arrays.inputMap);
        node.privateData = definition->privateDataSize ? At<void>(block, arrays.privateData) : nullptr;
        offset = arrays.end;

        // Word 0 ends up with the outputs on which every entry of the node is live: masks 5 and 4
        // leave 4. A node without entries keeps all bits set.
        u32 allOutputs = 0xFFFFFFFFu;
        const DepRecord& record = records[i];
        for (u32 e = 0; e < record.numEntries; ++e) {
            const DepEntry& entry = record.entries[e];
            node.slotClusterRefs[entry.slot] = FindCluster(clusters, numListed, entry.clusterDef);
            node.slotsContinue[1 + entry.slot] = entry.outputMask;
            allOutputs &= entry.outputMask;
        }
        node.slotsContinue[0] = allOutputs;
        for (u32 k = 0; k < definition->numClustersOfInterest; ++k) {
            const DepEntry* entry = chase.Find(i, definition->clustersOfInterest[k].clusterDef);
            // Index k follows the node's own cluster list. A cluster without an entry, such as an
            // optional one that was dropped, maps to PipelineNotConnected.
            node.inputToClusterSlot[k] = entry ? entry->slot : PipelineNotConnected;
        }
    }

    auto* requirements = At<PipelineRequirement>(block, layout.requirements);
    u32 r = 0;
    for (u32 e = 0; e < records[0].numEntries; ++e) {
        const DepEntry& entry = records[0].entries[e];
        if (entry.requirement != ClusterIgnored)
            requirements[r++] = PipelineRequirement{entry.clusterDef, entry.requirement, entry.slot};
    }
    // Each requirement carries its own slot number, so the pairing survives a change of order.
    PipelineResort(requirements, numRequirements, sizeof(PipelineRequirement), offsetof(PipelineRequirement, clusterDef),
                   0, UINT64_MAX);
    // The block holds no pointer into the scratch memory, so the records can go once the
    // requirements are written.
    engineInstance->memoryFuncs.free(scratch);

    *form = PipelineUnlockedForm{block, layout.size, nodes, packet, numSlots,
                                 numRequirements ? requirements : nullptr, numRequirements};
    return 0;
}
