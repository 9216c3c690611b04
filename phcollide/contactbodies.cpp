/*
 * Derives from one contact record the arms from both bodies to the contact point, and lane masks
 * telling which body moves and which takes impulses.
 */
#include "phcollide/contactbodies.h"

#include "phcollide/contactresolver.h"
#include "phcollide/primitive.h"

namespace {

// Zero minus 1 is -1, every bit set; zero minus 0 leaves the lane clear.
LaneMask allLanesIf(bool holds) { return LaneMask{} - (holds ? 1 : 0); }

LaneMask xyzIf(bool holds) { return allLanesIf(holds) & LaneMask{-1, -1, -1, 0}; }

}  // namespace

// m_a and m_b must be declared before the other members, whose initialisers read them.
ContactBodies::ContactBodies(const ContactList& record)
    : m_a(record.first->body),
      m_b(record.second->body),
      m_armA(lanesOf(record.point.position) - lanesOf(m_a->position)),
      m_armB(lanesOf(record.point.position) - lanesOf(m_b->position)),
      m_movesA(allLanesIf(!m_a->isFixed())),
      m_movesB(allLanesIf(!m_b->isFixed())),
      m_takesA(xyzIf(ContactResolver::takesImpulses(m_a))),
      m_takesB(xyzIf(ContactResolver::takesImpulses(m_b))) {}
