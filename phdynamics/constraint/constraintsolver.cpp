/*
 * Owns the registered constraints and runs them each step over one shared buffer. Setup packs
 * every constraint's block and records its offset; the solve passes then revisit the blocks in the
 * same order. The constraint list must not change during a step, since offsets are matched to
 * constraints by index.
 */
#include "phdynamics/constraint/constraintsolver.h"

#include "phbase/debugutil/timerscope.h"
#include "phdynamics/constraint/constraint.h"

namespace {

// The factor pairs (tau, damping) of the solve passes; the last pass is
// softened. A pass whose first factor is 0 would end the loop.
constexpr f32 kPassFactors[][2] = {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.8f, 0.8f}};

}  // namespace

// Each delete runs the constraint's destructor, which unregisters it and shortens the list, so the
// loop comes to an end.
ConstraintSolver::~ConstraintSolver() {
    while (!m_constraints.isEmpty()) delete m_constraints.back();
}

void ConstraintSolver::registerConstraint(Constraint* constraint, i32 dataSize) {
    m_constraints.pushBack(constraint);
    for (RigidBody* body : {constraint->bodyB, constraint->bodyA})
        if (!m_bodies.contains(body)) m_bodies.pushBack(body);
    m_totalDataSize += dataSize;
}

void ConstraintSolver::unregisterConstraint(Constraint* constraint) {
    // Searching from the back finds the constraint at once when the destructor deletes from the
    // end.
    for (i32 i = m_constraints.getSize() - 1; i >= 0; --i) {
        if (m_constraints[i] == constraint) {
            m_constraints.removeAt(i);
            break;
        }
    }
    // A constraint that is going away is not asked for its size again.
    m_totalDataSize = 0;
    // Must follow the removal: during destruction the derived part is already gone, and dataSize()
    // would reach the pure virtual.
    for (Constraint* c : m_constraints) m_totalDataSize += c->dataSize();
}

void ConstraintSolver::solve(const SolverStepInfo& step) {
    static Monitor* s_constraint = nullptr;
    TimerScope constraintTimer("Actions/Constraint", &s_constraint);
    const i32 count = m_constraints.getSize();
    u8* data;
    {
        static Monitor* s_buffers = nullptr;
        TimerScope timer("Actions/Constraint/Buffers", &s_buffers);
        m_offsets.reserve(static_cast<u32>(count));
        // Reserved in full before setup, because the blocks are addressed through this one pointer
        // until the last pass.
        data = m_data.reserve(static_cast<size_t>(m_totalDataSize));
    }
    {
        static Monitor* s_setup = nullptr;
        TimerScope timer("Actions/Constraint/Setup", &s_setup);
        m_offsets.clear();
        i32 position = 0;
        for (Constraint* c : m_constraints) {
            m_offsets.pushBack(position);
            // Advances by the bytes written, rounded up: 100 becomes 112. Blocks may thus be
            // packed tighter than the reserved total.
            position += constraintDataSize(static_cast<size_t>(c->setup(step, data + position, 1.0f, 1.0f)));
        }
    }
    {
        static Monitor* s_solve = nullptr;
        TimerScope timer("Actions/Constraint/Solve", &s_solve);
        for (const auto& factors : kPassFactors) {
            if (factors[0] == 0.0f) break;
            // A whole pass finishes before the next begins, so each constraint can respond to the
            // velocity changes of the others.
            for (i32 i = 0; i < count; ++i) m_constraints[i]->solve(step, data + m_offsets[i], factors[0], factors[1]);
        }
    }
}
