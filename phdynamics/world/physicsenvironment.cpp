/*
 * Checks the caller's build number on construction and then drives the registered worlds, one
 * after another in the order they were added.
 */
#include "phdynamics/world/physicsenvironment.h"

#include "phbase/debugutil/monitorstack.h"
#include "phbase/debugutil/timerscope.h"
#include "phbase/string/physicsstring.h"
#include "phbase/system/errorreport.h"
#include "phdynamics/world/nullhandler.h"
#include "phdynamics/world/subspace.h"

namespace {
const char kModulePath[] = "phdynamics/world/physicsenvironment.cpp";
}

PhysicsEnvironment::PhysicsEnvironment(int buildNumber) {
    // A mismatch is only reported; construction carries on.
    if (buildNumber != LIBRARY_BUILD) {
        char message[128];
        PhysicsString::formatN(message, sizeof message,
                               "** Physics libs built with version [%d], used with code built with [%d]. **\n",
                               LIBRARY_BUILD, buildNumber);
        ErrorReport::handlers[REPORT_SLOT_WARNING]("Warning", message, kModulePath, 35);
    }
}

void PhysicsEnvironment::step(SplitReal time, int substeps) {
    static Monitor* s_timer = nullptr;
    TimerScope timer("/Timer/Physics", &s_timer);
    g_debugHandler->frame();
    // The new time is stored before the worlds run, so code that asks for it during their steps
    // gets this frame's time.
    m_currentTime = time;
    // The size is read again on each pass, so a world added during the loop is stepped in the same
    // frame.
    for (i32 i = 0; i < m_worlds.getSize(); ++i) m_worlds[i]->step(time, substeps);
}
