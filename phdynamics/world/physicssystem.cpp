#include "phdynamics/world/physicssystem.h"

#include "phdynamics/world/action.h"
#include "phdynamics/world/bodyfault.h"
#include "phdynamics/world/floatvector.h"
#include "phdynamics/world/rigidbody.h"
#include "phdynamics/world/subspace.h"

namespace {

template <typename T>
int indexOf(const PhysicsArray<T>& list, const T& item) {
    for (int i = 0; i < list.getSize(); ++i)
        if (list[i] == item) return i;
    return -1;
}

}  // namespace

PhysicsSystem::PhysicsSystem(i32 typeCode) : m_typeCode(typeCode) {}

PhysicsSystem::~PhysicsSystem() {
    // The world drops the system while it is still a system.
    notifyOwners(PHYSICS_EVENT_REMOVED);
    // Bodies and actions outlive the system: they must not call back into it.
    releaseChildren();
    for (int i = 0; i < m_bodies.getSize(); ++i) m_bodies[i]->system = nullptr;
}

int PhysicsSystem::childCount() const { return m_bodies.getSize() + m_actions.getSize(); }

PhysicsObject* PhysicsSystem::child(int index) const {
    if (index < 0) return nullptr;
    if (index < m_bodies.getSize()) return m_bodies[index];
    index -= m_bodies.getSize();
    if (index < m_actions.getSize()) return m_actions[index].action;
    return nullptr;
}

int PhysicsSystem::childEvent(PhysicsObject* child, u32 listIndex, int event) {
    if (event != PHYSICS_EVENT_REMOVED) return 0;
    // The child may be part way through its destructor: it is found by its
    // base address, never cast down.
    if (listIndex == CHILD_BODIES) {
        for (RigidBody* body : m_bodies) {
            if (static_cast<PhysicsObject*>(body) == child) {
                removeRigidBody(body);
                break;
            }
        }
    } else if (listIndex == CHILD_ACTIONS) {
        for (const ActionEntry& entry : m_actions) {
            if (static_cast<PhysicsObject*>(entry.action) == child) {
                removeAction(entry.action);
                break;
            }
        }
    }
    return 0;
}

bool PhysicsSystem::addRigidBody(RigidBody* body) {
    // A body in no system is in none of the lists: no search for it.
    if (body->system == this || (body->system && indexOf(m_bodies, body) >= 0)) return true;
    if (BodyFault::refuse(BodyFault::ofBody(*body))) return false;
    m_bodies.pushBack(body);
    m_stateSize += getStateSize(m_bodies.getSize() - 1);
    body->system = this;
    if (body->isActive()) m_activeBodies.pushBack(body);
    if (!body->containsObject(this)) body->addOwnerLink(this, CHILD_BODIES);
    // The state vectors always cover every body.
    resize();
    return true;
}

void PhysicsSystem::removeRigidBody(RigidBody* body) {
    const int index = indexOf(m_bodies, body);
    if (index < 0) return;
    m_stateSize -= getStateSize(index);
    m_bodies.removeAt(index);
    const int active = indexOf(m_activeBodies, body);
    if (active >= 0) m_activeBodies.removeAt(active);
    resize();
    body->removeOwnerLinks(this);
    body->system = nullptr;
}

void PhysicsSystem::addAction(Action* action, i32 priority) {
    m_actions.pushBack(ActionEntry{action, priority});
    sortActions();
    if (!action->containsObject(this)) action->addOwnerLink(this, CHILD_ACTIONS);
}

void PhysicsSystem::removeAction(Action* action) {
    for (int i = 0; i < m_actions.getSize(); ++i) {
        if (m_actions[i].action == action) {
            m_actions.removeAt(i);
            action->removeOwnerLinks(this);
            return;
        }
    }
}

void PhysicsSystem::sortActions() {
    // Insertion sort at every size: stable, so equal priorities keep their
    // order of addition however long the list is.
    for (int i = 1; i < m_actions.getSize(); ++i) {
        const ActionEntry entry = m_actions[i];
        int j = i;
        while (j > 0 && m_actions[j - 1].priority > entry.priority) {
            m_actions[j] = m_actions[j - 1];
            --j;
        }
        m_actions[j] = entry;
    }
}

void PhysicsSystem::setTime(SplitReal time) {
    m_lastTime = time;
    m_stateTimes[m_current] = time;
}

void PhysicsSystem::rollBack() {
    m_current = 1 - m_current;
    setState(m_states[m_current].data());
    m_lastTime = m_stateTimes[m_current];
}

void PhysicsSystem::integrate(SplitReal) {}

int PhysicsSystem::getStateSize(int) const { return 0; }

void PhysicsSystem::computeDerivatives(f32*, bool) {}

void PhysicsSystem::updateBounds() {}

void PhysicsSystem::resizeStates() {
    const int previous = m_states[0].getSize();
    const int size = totalStateSize();
    for (int k = 0; k < 2; ++k) {
        resizeFloats(m_states[k], size);
        resizeFloats(m_derivatives[k], size);
    }
    // New slices, and all of them once slices have moved, take the bodies'
    // present states in both buffers, so that a roll back never loads another
    // body's state or an empty one. Bodies are appended, so the new slices
    // are the last ones.
    if (size < previous) {
        getState(m_states[0].data());
        getState(m_states[1].data());
        return;
    }
    int offset = size;
    for (int i = m_bodies.getSize() - 1; i >= 0; --i) {
        offset -= getStateSize(i);
        if (offset < previous) break;
        m_bodies[i]->getState(m_states[0].data() + offset);
        m_bodies[i]->getState(m_states[1].data() + offset);
    }
}

void PhysicsSystem::clearStates() {
    m_states[0].clear();
    m_states[1].clear();
}

void PhysicsSystem::resize() { resizeStates(); }

void PhysicsSystem::applyActions(SplitReal time) {
    Subspace* world = getSubspace();
    if (!m_noGravity && world) applyGravity(world->getGravity());
    for (int i = 0; i < m_actions.getSize(); ++i) {
        Action* action = m_actions[i].action;
        action->applyAction(world, time);
        action->setLastApplied(time);
    }
}

void PhysicsSystem::applyGravity(const Vector4&) {}

void PhysicsSystem::collectActiveBodies() {
    m_activeBodies.clear();
    for (int i = 0; i < m_bodies.getSize(); ++i)
        if (m_bodies[i]->isActive()) m_activeBodies.pushBack(m_bodies[i]);
}

void PhysicsSystem::getState(f32* out) {
    for (int i = 0; i < m_bodies.getSize(); ++i) {
        m_bodies[i]->getState(out);
        out += getStateSize(i);
    }
}

void PhysicsSystem::setState(const f32* state) {
    for (int i = 0; i < m_bodies.getSize(); ++i) {
        m_bodies[i]->setState(state);
        state += getStateSize(i);
    }
}

void PhysicsSystem::computeDerivatives(SplitReal time, const f32* state, f32* out) {
    setState(state);
    applyActions(time);
    computeDerivatives(out, false);
}
