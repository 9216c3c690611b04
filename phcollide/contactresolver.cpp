#include "phcollide/contactresolver.h"

// PLACEHOLDER: stores the tolerance and resolves the records island by island.
void ContactResolver::resolveContacts(ContactListVector&, f32) {}

// PLACEHOLDER: reflects the velocities of the bodies in contact.
void ReflectingResolver::resolve(ContactListVector&) {}

// PLACEHOLDER: the impulse iteration over the records.
void ImpulseResolver::resolve(ContactListVector&) {}

// PLACEHOLDER: restitution impulses along the contact normals.
void RestitutionResolver::resolve(ContactListVector&) {}

// PLACEHOLDER: restitution impulses with cached point-response matrices.
void CachedRestitutionResolver::resolve(ContactListVector&) {}

// PLACEHOLDER: restitution and friction impulses in contact frames.
void DefaultResolver::resolve(ContactListVector&) {}
