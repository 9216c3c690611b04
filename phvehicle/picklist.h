#pragma once
// A flat list of collision primitives that rays are cast against without the
// collision detector: the engine's picks and the vehicles' wheel rays. The
// list holds an owner link on each primitive, so a destroyed primitive
// leaves it.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsobject.h"

class Primitive;
class RayQuery;
class Subspace;
class VehicleRayCollector;

class PickList : public PhysicsObject {
public:
    PickList() = default;
    // Drops the links on the primitives it still holds.
    ~PickList() override;

    // Appends every collision primitive of the world's bodies (of systems of
    // type 1; with onlyFixed, of fixed bodies only) that the list does not
    // hold yet.
    void addWorldPrimitives(Subspace& world, bool onlyFixed);
    // Appends the primitive, with an owner link, unless the list holds it.
    void addPrimitive(Primitive* primitive);
    // Drops the primitive and its owner link; the last one takes its place.
    void removePrimitive(Primitive* primitive);

    // Casts the query through each primitive whose box meets the query's;
    // stops after a primitive once the query says it is finished. True when
    // a primitive reported a hit.
    virtual bool castRay(RayQuery& query);
    // Casts all of the collector's rays through each primitive whose box
    // meets the box of the rays still open, which shrinks as rays finish.
    virtual bool castRays(VehicleRayCollector& collector);
    // True skips the primitive; this list skips none.
    virtual bool isFiltered(const Primitive* primitive);

    i32 getPrimitiveCount() const { return m_primitives.getSize(); }
    Primitive* getPrimitive(i32 i) const { return m_primitives[i]; }

    // A destroyed primitive leaves the list; the last one takes its place.
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

private:
    PhysicsArray<Primitive*> m_primitives;
};
