#pragma once
// The process-wide debug handler. The only handler is the null one: the
// environment calls its frame operation once per step, and it does nothing.
#include "base/types.h"

class NullHandler {
public:
    constexpr NullHandler() = default;
    virtual ~NullHandler() = default;

    // Stores second, first and third in flags 0, 1 and 2; returns third.
    // No step of the game uses this; tests do.
    virtual u8 setFlags(u8 first, u8 second, u8 third);
    // Called by PhysicsEnvironment::step once per frame.
    virtual void frame() {}

    u8 flags[3] = {0, 0, 1};
};

// The current debug handler; it names the process-wide NullHandler.
extern NullHandler* g_debugHandler;
