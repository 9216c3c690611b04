#pragma once
// Physics object with owner links. An object held by another (a body by its
// system, an action by its world) carries a link to each holder; when it is
// destroyed it tells every owner (event PHYSICS_EVENT_REMOVED), and the owner
// drops it from the list the link names. Owners list what they hold through
// childCount and child.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsroot.h"

class PhysicsObject;

// The only event the library sends: the object is being destroyed.
constexpr int PHYSICS_EVENT_REMOVED = 1;

struct OwnerLink {
    static constexpr u32 INDEX_MASK = 0x00FFFFFFu;

    PhysicsObject* owner;
    u32 word;  // bits 0-23: the owner's list index; bits 24-31: visited marks
    u8 flags;

    u32 listIndex() const { return word & INDEX_MASK; }
};

class PhysicsObject : public PhysicsRoot {
public:
    PhysicsObject() = default;
    // Tells the owners that the object goes. A class that owners keep in lists
    // of its own type calls notifyOwners in its destructor, so that they see
    // it as that type while they drop it.
    ~PhysicsObject() override;

    // Removes this object's links from every child.
    virtual void releaseChildren();
    virtual int childCount() const { return 0; }
    virtual PhysicsObject* child(int) const { return nullptr; }
    // An owned object reports an event; event PHYSICS_EVENT_REMOVED means it
    // is being destroyed. Classes that own children override this.
    virtual int childEvent(PhysicsObject* child, u32 listIndex, int event);

    // Calls childEvent on every owner once; returns the last owner's answer
    // (0 without owners). After PHYSICS_EVENT_REMOVED the link list is empty.
    int notifyOwners(int event);
    // True when other is this object or is reached through child links.
    bool containsObject(const PhysicsObject* other) const;

    void addOwnerLink(PhysicsObject* owner, u32 listIndex);
    // Removes every link whose owner is owner.
    void removeOwnerLinks(const PhysicsObject* owner);
    bool hasOwner(const PhysicsObject* owner) const;
    // No step of the game uses these; tests do.
    i32 getOwnerLinkCount() const { return m_ownerLinks.getSize(); }
    const OwnerLink& getOwnerLink(i32 i) const { return m_ownerLinks[i]; }

private:
    PhysicsArray<OwnerLink> m_ownerLinks;
};
