#pragma once
// The world's collision detection: the collidables, the broadphase and
// narrowphase passes, and their results (contact records, penetrating pairs,
// phantom pairs), reported to listeners as event records.
#include <set>
#include <vector>

#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsobject.h"
#include "phcollide/aabb.h"
#include "phcollide/contactlist.h"
#include "phcollide/contactpoint.h"
#include "phcollide/keyindex.h"
#include "phcollide/paircache.h"
#include "phcollide/pairset.h"
#include "phcollide/querymemory.h"
#include "phcollide/supportregion.h"
#include "phcollide/sweepcandidates.h"

class CollisionListener;
class Primitive;
class CollisionBody;

using CollidablePairList = PhysicsArray<CollidablePair>;
using CollidableList = PhysicsArray<Primitive*>;

// A collidable's world box projected on the sweep axis, and the box as it
// was then: the sweep tries the other axes on it without a visit to the
// collidable.
struct SweepInterval {
    f32 lo;
    f32 hi;
    Primitive* collidable;
    Aabb box;
};

using SweepIntervalList = std::vector<SweepInterval>;

class CollisionDetector : public PhysicsObject {
public:
    // Optional hooks: the pair filter has the last word on a broadphase pair,
    // the contact filter on every contact and penetration report.
    using PairFilterHook = bool (*)(Primitive*, Primitive*);
    using ContactFilterHook = bool (*)(Primitive*, Primitive*, ContactPoint*);

    explicit CollisionDetector(f32 tolerance);
    ~CollisionDetector() override;

    // Code PHYSICS_EVENT_REMOVED: the collidable is being destroyed.
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

    f32 getTolerance() const { return m_tolerance; }
    // A measured distance below it is a penetration. The documented
    // threshold is 0 (any overlap penetrates); here it is a hundredth of the
    // tolerance below 0, an overlap that shallow being a touch that the
    // resolver pushes apart. Bodies that touch and move together (resting
    // on one another, or falling side by side) come within a hair of each
    // other either way, from rounding and from an approach too slow for an
    // impulse: counted as penetrating, the recovery moved such a pair back
    // within every substep, and a column of spheres hung in the air while
    // its speed grew.
    f32 getPenetrationThreshold() const { return -touchingDistance(m_tolerance); }
    // No step of the game uses this; tests do.
    f32 getWorkingTolerance() const { return m_workingTolerance; }
    void setWorkingTolerance(f32 tolerance) { m_workingTolerance = tolerance; }
    // The world's gravity: which way a sleeping body rests on its support.
    void setGravity(const Vector4& gravity) { m_gravity = gravity; }
    // The length of the world's step: whether a slow push reaches a sleeping
    // body within it.
    void setStepLength(f32 dt) { m_stepLength = dt; }

    // Files the collidable by its body's state: fixed, active or inactive.
    void addCollidable(Primitive* collidable);
    // Removes the collidable from every list; the previous phantom pairs keep
    // the pair with a null side, to be reported as ended.
    void removeCollidable(Primitive* collidable);
    // The pair of a and b is never reported (is again).
    void insertPairKey(Primitive* a, Primitive* b);
    void erasePairKey(Primitive* a, Primitive* b);
    // Groups are numbered 1 to 32; other numbers are ignored.
    void enableGroupCollisions(int groupA, int groupB);
    void disableGroupCollisions(int groupA, int groupB);
    // No step of the game uses this; tests do.
    void setPairFilterHook(PairFilterHook hook) { m_pairFilterHook = hook; }
    // No step of the game uses this; tests do.
    void setContactFilterHook(ContactFilterHook hook) { m_contactFilterHook = hook; }

    // The passes and reports the world's step runs are virtual, so that a
    // test can script what detection finds.
    virtual void clearPairs();
    virtual void detect(bool stopAtFirstPenetration);
    // Contacts of one body against everything.
    virtual void detectBody(CollisionBody* body, CollidablePairList& penetrations, ContactListVector& contacts,
                            CollidablePairList& phantoms);
    // The collidables of the bodies against everything.
    virtual void query(const PhysicsArray<CollisionBody*>& bodies, CollidablePairList& penetrations,
                       ContactListVector& contacts, CollidablePairList& phantoms);
    // While on, a pair a query measures again is taken from what an earlier
    // query found for it when neither body has moved since; turning it on
    // forgets what was found before.
    void rememberQueries(bool on);
    // While queries are remembered, the number of the run (never 0), else 0.
    // Within a run a convex pair is measured again only where it stands
    // elsewhere than when it was measured last.
    u32 getQueryRun() const { return m_rememberQueries ? m_queryRun : 0; }
    // The collidables of two bodies against each other.
    virtual void collideBodies(CollisionBody* a, CollisionBody* b, bool* penetrating, ContactListVector& contacts);
    virtual void collectInactivePairs();
    virtual void fireContactEvents(CollisionListener* listener);
    virtual void firePhantomEvents(CollisionListener* listener);
    virtual void acceptPenetrations(CollisionListener* listener);
    // Wakes the sleeping bodies the contacts touch.
    virtual void wakeContactBodies(ContactListVector& contacts);
    // From now on the pair's penetration does not stop a detection pass.
    void toleratePair(Primitive* a, Primitive* b);
    void onBodyActivated(CollisionBody* body);
    void onBodyDeactivated(CollisionBody* body);
    // Whether the body's contacts, as the last detection found them, let it
    // fall asleep where it stands: they can hold it still against gravity,
    // and no awake body comes at it as a knock or a push that would wake it
    // if it slept (see wakeContactBodies).
    bool contactsLetSleep(const CollisionBody* body);

    // NarrowphaseDispatch, the narrowphase of one candidate pair (a first by
    // the pair order): the agent of the pair's kind adds what it finds to the
    // three lists (narrowphasedispatch.cpp).
    void narrowphaseDispatch(Primitive* a, Primitive* b, CollidablePairList& penetrations,
                             CollidablePairList& phantoms, ContactListVector& contacts);
    // Offers a contact to the contact filter, then fills both sides'
    // friction and restitution; false when the filter refuses it.
    bool acceptContact(Primitive* first, Primitive* second, ContactPoint& point);
    // The pair goes to the phantom pairs when a side is a phantom, otherwise
    // to the penetrating pairs; nowhere when the contact filter refuses it.
    void reportPenetration(Primitive* first, Primitive* second, CollidablePairList& penetrations,
                           CollidablePairList& phantoms);

    // Whether the pair's penetration was accepted (in either order).
    bool isTolerated(const CollidablePair& pair) const;

    CollidablePairList& getPenetrations() { return m_penetratingPairs; }
    const CollidablePairList& getPenetrations() const { return m_penetratingPairs; }
    // The caller may change the records: their index by body is built anew.
    ContactListVector& getContactRecords() {
        m_recordsByBodyValid = false;
        return m_contactRecords;
    }
    CollidablePairList& getPhantomPairs() { return m_phantomPairs; }
    // No step of the game uses these; tests do.
    const CollidablePairList& getToleratedPairs() const { return m_toleratedPairs; }
    const CollidablePairList& getBroadphasePairs() const { return m_broadphasePairs; }
    const CollidableList& getActiveCollidables() const { return m_active; }
    const CollidableList& getInactiveCollidables() const { return m_inactive; }
    const CollidableList& getFixedCollidables() const { return m_fixed; }
    ConvexPairCache& getConvexCache() { return m_convexCache; }
    ContactPairCache& getContactCache() { return m_contactCache; }

    // Broadphase: the broadphase pairs become every pair of overlapping boxes
    // with an active side that passes the pair filter and is not excluded.
    void fullBroadphase();

private:
    // Detection passes.
    void narrowphase(CollidablePairList& penetrations, ContactListVector& contacts, CollidablePairList& phantoms,
                     bool stopAtFirstPenetration);
    void noteToleratedSeen(const CollidablePair& pair);
    void addToleratedSeen(const CollidablePair& pair);
    // Starts a narrowphase pass: new cache stamp, no tolerated pair seen yet.
    void beginNarrowphase();
    // Dispatches every broadphase pair (or takes what memory found for it);
    // a pair with a record below the penetration threshold is added to
    // penetrations once.
    void dispatchMarkingPenetrations(CollidablePairList& penetrations, CollidablePairList& phantoms,
                                     ContactListVector& contacts, QueryMemory* memory);
    void wakeBody(CollisionBody* body);
    // Wakes a body pushed slowly, without its sleeping neighbours.
    void wakePushed(CollisionBody* body);
    // Takes the body's sleeping pairs to the broadphase's pairs, listing its
    // sleeping partners in partners when given.
    void releaseSleepingPairs(CollisionBody* body, PhysicsArray<CollisionBody*>* partners);
    // After a detection pass: wakes each sleeper that a moving body held up
    // in the last pass and that the broadphase no longer pairs with it, and
    // keeps the pairs of this pass's records in which a moving body holds up
    // a sleeping one.
    void wakeUnsupported();
    // Fills m_recordsByBody from the records as they are.
    void indexRecordsByBody();
    // Calls visit with each of the body's records, in their order among the
    // records, until it answers false.
    template <class Visit>
    void visitRecordsOf(const CollisionBody* body, Visit visit);
    // Whether a slow push by the record's awake body wakes its sleeping one:
    // a body that a sleeping one holds up (onSleepers) may be rocking to rest
    // on a heap, and its pushes wake only when it slides.
    bool pushWakes(const ContactList& record, const CollisionBody* awake, bool onSleepers) const;
    // Whether a record holds the body up from a sleeping body, or from the
    // one given as sleeping.
    bool restsOnSleeper(const CollisionBody* body, const CollisionBody* sleeping);
    // Whether the contacts that touch the body can hold it still against
    // gravity: they all push it up from below (within the support angle of
    // straight up) and the line of gravity through its centre passes through
    // the region they span, or some push from the side (which may hold it).
    // Without gravity anything holds it.
    bool canHold(const CollisionBody* body);
    // Whether an awake body comes at the body as a knock or a push that
    // would wake it if it slept.
    bool isComeAt(const CollisionBody* body);

    // Broadphase (collisiondetector_broadphase.cpp).
    void rebuildFixedIntervals();
    void buildIntervals(SweepIntervalList& intervals, const CollidableList& collidables) const;
    void refreshInactiveIntervals();
    void sweep();
    // Proposes s with the entries of list from first on that start by s's
    // end and whose boxes overlap s's.
    void proposeOverlapping(const SweepInterval& s, const SweepIntervalList& list, size_t first);
    // Proposes s with the inactive and fixed intervals from the two cursors on.
    void sweepResting(const SweepInterval& s, size_t& inactive, size_t& fixed);
    void subsetSweep(const CollidableList& subset);
    // Passes the proposed pairs, in order, to addPair.
    void addCandidates();
    // A pair whose world boxes overlap, as every pair the sweep proposes.
    void addPair(Primitive* a, Primitive* b);
    bool pairFilter(Primitive* a, Primitive* b) const;
    // The pair filter past the world boxes, for a pair whose boxes overlap.
    bool boxesPairFilter(Primitive* a, Primitive* b) const;
    bool groupFilter(u32 groupsA, u32 groupsB) const;
    void updateActivity(bool reactivate, bool deactivate);
    bool isExcluded(const CollidablePair& pair) const;

    f32 m_tolerance;
    f32 m_workingTolerance = 0.0f;
    Vector4 m_gravity;
    f32 m_stepLength = 0.0f;
    CollidableList m_active;
    CollidableList m_inactive;
    CollidableList m_fixed;
    CollidablePairList m_broadphasePairs;
    std::set<i64> m_excludedPairs;
    CollidablePairList m_sleepingPairs;
    PhysicsArray<CollisionBody*> m_deactivatedBodies;
    PhysicsArray<CollisionBody*> m_wokenBodies;
    CollidablePairList m_sleepingScratch;
    // The pairs in which a moving body held up a sleeping one in the last
    // detection pass, those of them still followed, and the broadphase's
    // pairs of a pass.
    CollidablePairList m_supports;
    CollidablePairList m_heldSupports;
    PairSet m_touching;
    // The moving bodies that a sleeping body holds up, in a waking pass.
    KeyIndex m_onSleepers{64};
    // The points of the contacts that hold a body up, seen along gravity.
    std::vector<SupportRegion::Point> m_supportPoints;
    PairFilterHook m_pairFilterHook = nullptr;
    ContactFilterHook m_contactFilterHook = nullptr;
    CollidablePairList m_toleratedPairs;
    CollidablePairList m_toleratedSeen;
    // The same pairs as the two lists above, to look them up.
    PairSet m_toleratedSet;
    PairSet m_toleratedSeenSet;
    CollidablePairList m_phantomPairs;
    CollidablePairList m_previousPhantomPairs;
    CollidablePairList m_inactivePhantomPairs;
    CollidablePairList m_penetratingPairs;
    ContactListVector m_contactRecords;
    // Each record's position under each of its bodies, grouped by body (the
    // groups in the order their bodies were first met), each group in record
    // order; a body's group by its address, and where each group starts (one
    // start more closes the last). Built for the first body that falls asleep
    // after the records changed, so that the bodies falling asleep one after
    // another in a step each read their own records rather than every record.
    std::vector<u32> m_recordsByBody;
    KeyIndex m_bodyGroups{64};
    std::vector<u32> m_bodyGroupStarts;
    // Each position of m_recordsByBody with its group, in record order, while
    // it is built.
    struct GroupedRecord {
        u32 group;
        u32 record;
    };
    std::vector<GroupedRecord> m_groupScratch;
    bool m_recordsByBodyValid = false;
    // Mask g-1: the groups group g collides with (bit h-1 for group h).
    u32 m_groupMasks[32] = {};
    bool m_fixedIntervalsValid = false;
    bool m_inactiveIntervalsStale = true;
    Vector4 m_sweepAxis{1.0f, 0.0f, 0.0f};
    SweepIntervalList m_activeIntervals;
    SweepIntervalList m_inactiveIntervals;
    SweepIntervalList m_fixedIntervals;
    SweepCandidates m_candidates;
    CollidablePairList m_bodyPairs;
    // What collideBodies finds, kept from call to call so that the many
    // probes of the recovery do not allocate.
    CollidablePairList m_probePenetrations;
    CollidablePairList m_probePhantoms;
    CollidableList m_queryCollidables;
    // The subset sweep's intervals, and its collidables by address to look
    // them up.
    SweepIntervalList m_subsetIntervals;
    KeyIndex m_subsetMembers{64};
    // Convex slots (stamped once per narrowphase pass) and contact slots.
    ConvexPairCache m_convexCache;
    ContactPairCache m_contactCache;
    bool m_rememberQueries = false;
    u32 m_queryRun = 0;
    QueryMemory m_queryMemory;
};
