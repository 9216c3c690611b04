#pragma once
// Memory classes: passed with every allocation and every sized free of the
// physics library. The allocator only passes them on to its hooks; they
// document which part of the library owns a block.
#include "base/types.h"

enum MemoryClass : i32 {
    MEMCLASS_NONE = -1,       // blocks outside the class scheme (the singleton registry)
    MEMCLASS_GENERAL = 0,     // joint constraint data, the default stream factory, monitors
    MEMCLASS_BUFFER = 3,      // stream buffers, monitor tree nodes
    MEMCLASS_ARRAY = 4,       // storage of every PhysicsArray
    MEMCLASS_STRING = 5,      // text blocks
    MEMCLASS_BODY_DATA = 7,   // freed by rigid bodies and physics systems
    MEMCLASS_BODY = 8,        // rigid bodies, collision primitives, simulation systems
    MEMCLASS_SOLVER = 10,     // constraint solver
    MEMCLASS_SINGLETON = 11,  // library singletons
    MEMCLASS_WORLD = 13,      // environment, worlds, resolution strategies, mass-property tools
    MEMCLASS_CONTAINER = 14,  // containers, lists, listeners, small records
    MEMCLASS_MASS = 15,       // mass-property arrays, system records, integrators
    MEMCLASS_EVENT = 16,      // collision events and callback entries
    MEMCLASS_ACTION = 17,     // actions, joints, dashpots
    MEMCLASS_GEOMETRY = 18,   // geometry and convex-hull work
    MEMCLASS_COLLISION = 19,  // collision detector, bounding-volume data and caches
    MEMCLASS_BV_TREE = 21,    // bounding-volume tree nodes
    MEMCLASS_MOPP = 22,       // MOPP compiler
    MEMCLASS_DEBUG = 24,      // debug handler
    MEMCLASS_VEHICLE = 25,    // raycast-vehicle kit
};
