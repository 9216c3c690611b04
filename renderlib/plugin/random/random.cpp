#include "renderlib/plugin/random/random.h"

#include "renderlib/src/engine.h"

namespace {

constexpr i32 RandomPluginId = 0x10C;
constexpr i32 TableWords = 31;
constexpr i32 Separation = 3;
constexpr u32 Seed = 0x9A319039u;
// Draws thrown away after seeding: ten times the table's length.
constexpr i32 WarmUpDraws = 10 * TableWords;

struct RandomGlobals {
    u32* table;
    u32* front;  // receives the sum
    u32* rear;   // is added
    u32* end;    // one past the last word
};

// Where the open generator's globals are; -1 while it is closed.
i32 globalsOffset = -1;

RandomGlobals* Globals(void* instance, i32 offset) {
    return reinterpret_cast<RandomGlobals*>(static_cast<u8*>(instance) + offset);
}

u32 Draw(RandomGlobals* globals) {
    *globals->front += *globals->rear;
    const u32 result = *globals->front >> 1;
    // The two pointers stay Separation words apart modulo the table length,
    // so only one of them can reach the end at a time.
    if (++globals->front == globals->end) {
        globals->front = globals->table;
        ++globals->rear;
    } else if (++globals->rear == globals->end) {
        globals->rear = globals->table;
    }
    return result;
}

void* Open(void* instance, i32 offset, i32) {
    RandomGlobals* globals = Globals(instance, offset);
    globals->table = static_cast<u32*>(engineInstance->memoryFuncs.alloc(TableWords * sizeof(u32)));
    if (!globals->table) return nullptr;
    u32* table = globals->table;
    globals->end = table + TableWords;
    table[0] = Seed;
    for (i32 i = 1; i < TableWords; ++i) table[i] = table[i - 1] * 1103515245u + 12345u;
    globals->front = table + Separation;
    globals->rear = table;
    for (i32 i = 0; i < WarmUpDraws; ++i) Draw(globals);
    globalsOffset = offset;
    return instance;
}

void* Close(void* instance, i32 offset, i32) {
    RandomGlobals* globals = Globals(instance, offset);
    if (globals->table) engineInstance->memoryFuncs.free(globals->table);
    globals->table = nullptr;
    globalsOffset = -1;
    return instance;
}

}  // namespace

// A closed generator draws 0 rather than reading a table that is not there.
u32 RandomNumber() { return globalsOffset < 0 ? 0 : Draw(EngineModuleGlobals<RandomGlobals>(globalsOffset)); }

i32 RandomPluginAttach() {
    return EngineRegisterPlugin(static_cast<i32>(sizeof(RandomGlobals)), RandomPluginId, Open, Close) >= 0 ? 1 : 0;
}
