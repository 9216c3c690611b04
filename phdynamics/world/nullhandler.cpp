/*
 * Defines the default debug handler, constant-initialized so that it is ready before any dynamic
 * initializer runs.
 */
#include "phdynamics/world/nullhandler.h"

namespace {
constinit NullHandler g_nullHandler;
}

constinit NullHandler* g_debugHandler = &g_nullHandler;

u8 NullHandler::setFlags(u8 first, u8 second, u8 third) {
    flags[0] = second;
    flags[1] = first;
    flags[2] = third;
    return third;
}
