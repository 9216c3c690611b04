/*
 * Each fake appends one entry per call to a log that the test owns, so the order of the entries is
 * the order of the calls. The fakes only borrow the log, which has to outlive the last call made
 * on them.
 */
#pragma once
// Test fakes that record, in one shared log, the calls the world step makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phbase/librarytest.h"
#include "phdynamics/world/action.h"
#include "phdynamics/world/nullhandler.h"
#include "phdynamics/world/physicssystem.h"

struct StepCall {
    std::string what;
    // Stays value-initialized for "bounds" and "frame", whose calls carry no time.
    SplitReal time;
};
using StepLog = std::vector<StepCall>;

class RecordingSystem : public PhysicsSystem {
public:
    explicit RecordingSystem(StepLog* log, i32 typeCode = TYPE_SIMULATION) : PhysicsSystem(typeCode), m_log(log) {}
    // Does not call the base class, so a recorded step does no integration of its own.
    void integrate(SplitReal time) override { m_log->push_back({"integrate", time}); }
    void updateBounds() override { m_log->push_back({"bounds", {}}); }
    void applyActions(SplitReal time) override { m_log->push_back({"actions", time}); }

private:
    StepLog* m_log;
};

class RecordingWorldAction : public Action {
public:
    explicit RecordingWorldAction(StepLog* log) : m_log(log) {}
    void applyStep(Subspace*, SplitReal time) override { m_log->push_back({"world action", time}); }

private:
    StepLog* m_log;
};

class RecordingHandler : public NullHandler {
public:
    explicit RecordingHandler(StepLog* log) : m_log(log) {}
    void frame() override { m_log->push_back({"frame", {}}); }

private:
    StepLog* m_log;
};
