/*
 * Gives solver tests a joint whose calls can be observed in order. TestJoint builds its constraint
 * on the first request and hands back the same one afterwards. In each constraint, setup fills a
 * data block with rows and applies a first round of impulses, and solve continues on a block that
 * setup has already filled. Log entries hold the event, the constraint's name and the factor; a
 * null log turns recording off.
 */
#pragma once
// A joint for the solver tests: its constraint holds an anchor of body A on
// an anchor of body B with three rows along the world axes, and writes what
// the solver asks of it to a shared log.
#include <new>
#include <string>
#include <vector>

#include "phdynamics/constraint/constraint.h"
#include "phdynamics/constraint/constraintrows.h"
#include "phdynamics/constraint/joint.h"
#include "phdynamics/world/rigidbody.h"

using CallLog = std::vector<std::string>;

class TestPivotConstraint : public Constraint {
public:
    struct Data {
        RowSet<3> rows;
    };

    TestPivotConstraint(ConstraintSolver* solver, RigidBody* a, const Vector4& pivotA, RigidBody* b,
                        const Vector4& pivotB, CallLog* log, const char* name)
        : Constraint(solver, a, b, 256, constraintDataSize(sizeof(Data))), pivotA(pivotA), pivotB(pivotB), log(log),
          name(name) {}
    // Writes "deleted", the name and "0.0", so a log that was passed in must outlive the
    // constraint.
    ~TestPivotConstraint() override { record("deleted", 0.0f); }

    // The same figure as the constructor passes to the base class and setup returns, so all three
    // follow Data if it grows.
    i32 dataSize() const override { return constraintDataSize(sizeof(Data)); }
    i32 setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
        // The block arrives as raw storage, so Data is constructed in place before its rows are
        // used.
        Data* d = ::new (data) Data;
        Vector4 pA, pB;
        bodyA->transform.transformPoint(pA, pivotA);
        bodyB->transform.transformPoint(pB, pivotB);
        d->rows.clear();
        const Vector4 axes[3] = {Vector4(1.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f)};
        for (const Vector4& axis : axes) d->rows.addRowPair(*bodyA, pA, *bodyB, pB, axis);
        d->rows.accumulate(bodyA, bodyB);
        const Vector4 error = pB - pA;
        // Rows were added in the order x, y, z, so component i belongs to row i. Anchors pA = (1,
        // 0, 0) and pB = (1, 0.5, 0) give the errors 0, 0.5, 0.
        for (int i = 0; i < 3; ++i) d->rows.error[i] = error[i];
        d->rows.invertMassMatrix();
        d->rows.solveImpulses(bodyA, bodyB, step.invDt, tauFactor, dampingFactor);
        record("setup", tauFactor);
        return dataSize();
    }
    void solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) override {
        Data* d = static_cast<Data*>(data);
        // Only the velocity is measured anew; the rows, errors and inverted mass matrix remain
        // those of setup.
        d->rows.measureVelocity(bodyA, bodyB);
        d->rows.solveImpulses(bodyA, bodyB, step.invDt, tauFactor, dampingFactor);
        record("solve", tauFactor);
    }

    Vector4 pivotA, pivotB;

private:
    void record(const char* what, f32 factor) {
        // The factor is cut, not rounded: 0.25 becomes "0.250000" and is logged as "0.2".
        if (log) log->push_back(std::string(what) + " " + name + " " + std::to_string(factor).substr(0, 3));
    }

    CallLog* log;
    const char* name;
};

class TestJoint : public Joint {
public:
    TestJoint(RigidBody* a, const Vector4& pivotA, RigidBody* b, const Vector4& pivotB, CallLog* log = nullptr,
              const char* name = "j")
        : Joint(a, b, 1), pivotA(pivotA), pivotB(pivotB), log(log), name(name) {}

    Constraint* build(ConstraintSolver* solver) override {
        // Pivots, log and name are passed on only here, so changing them on the joint later does
        // not reach a constraint that already exists.
        if (!constraint) {
            const BodyPair bodies = getBodies();
            constraint =
                phNew<TestPivotConstraint>(MEMCLASS_GENERAL, solver, bodies.a, pivotA, bodies.b, pivotB, log, name);
        }
        return constraint;
    }

    Vector4 pivotA, pivotB;
    CallLog* log;
    const char* name;
};
