/*
 * Answers the world's collision calls from a hand-filled list of boxes, so that a test can work
 * out each result on paper. detect() fills the detector's own lists and query() fills the
 * caller's, both through pass(), while collideBodies() looks at one given pair of bodies. The fire
 * methods and acceptPenetrations() turn the stored lists into events, so they have something to
 * send after a detect(). Since pass() appends to its lists, clearPairs() has to run before the
 * next detect() or old results are reported again.
 */
#pragma once
// A collision detector double for the world tests. Every collidable is a box
// primitive seen along the x axis only: two boxes are apart by the distance
// of their bodies' centres less their half widths. Contacts are reported
// within the tolerance, penetrations below distance 0. Phantom pairs are
// scripted. Every pass and report is written to a shared log.
#include <cmath>
#include <string>
#include <vector>

#include "boxprimitive.h"
#include "phcollide/collisiondetector.h"
#include "phcollide/collisionevent.h"
#include "phcollide/collisionlistener.h"
#include "phdynamics/world/worldfakes.h"

class ScriptedDetector : public CollisionDetector {
public:
    ScriptedDetector(f32 tolerance, StepLog* log) : CollisionDetector(tolerance), m_log(log) {}

    void add(BoxPrimitive* box) { collidables.push_back(box); }

    // Tolerated pairs are not cleared here: detect() must still know them in the next substep to
    // leave them out of the penetrations.
    void clearPairs() override {
        note("clear pairs");
        getPenetrations().clear();
        getContactRecords().clear();
        getPhantomPairs().clear();
    }
    void detect(bool) override {
        note("detect");
        // Kept for the tests, because the world changes the working tolerance again once detection
        // is over.
        workingToleranceAtDetect = getWorkingTolerance();
        pass(nullptr, getPenetrations(), getContactRecords(), true);
        for (const CollidablePair& pair : phantoms) getPhantomPairs().pushBack(pair);
    }
    // Unlike detect(), this also lists tolerated pairs as penetrations. The body list is copied
    // first, so a test can check it after the caller's array has changed.
    void query(const PhysicsArray<CollisionBody*>& bodies, CollidablePairList& penetrations, ContactListVector& contacts,
               CollidablePairList&) override {
        note("query");
        queries.emplace_back(bodies.begin(), bodies.end());
        pass(&bodies, penetrations, contacts, false);
    }
    void collideBodies(CollisionBody* a, CollisionBody* b, bool* penetrating, ContactListVector& contacts) override {
        ++collideCalls;
        *penetrating = false;
        for (BoxPrimitive* x : collidables) {
            for (BoxPrimitive* y : collidables) {
                // Demanding x on a and y on b takes a pair of boxes in one order only, so the
                // normal in the record points toward a.
                if (x->body != a || y->body != b) continue;
                f32 d = distance(x, y);
                if (d < getTolerance()) contacts.push_back(record(x, y, d));
                if (d < 0.0f) *penetrating = true;
            }
        }
    }
    void collectInactivePairs() override { note("inactive pairs"); }
    void fireContactEvents(CollisionListener* listener) override {
        note("contact events");
        for (ContactList& r : getContactRecords()) {
            ContactEvent event(&r, r.first, r.second, r.point.position, r.point.normal);
            listener->handleEvent(event);
        }
    }
    void firePhantomEvents(CollisionListener* listener) override {
        note("phantom events");
        for (const CollidablePair& pair : getPhantomPairs()) {
            PhantomEvent event(pair.first, pair.second, 0);
            listener->handleEvent(event);
        }
    }
    void acceptPenetrations(CollisionListener* listener) override {
        for (const CollidablePair& pair : getPenetrations()) {
            // The pair is tolerated even when there is no listener, so later detect() calls skip
            // it either way.
            toleratePair(pair.first, pair.second);
            CollisionEvent event(pair.first, pair.second);
            if (listener) listener->handleEvent(event);
        }
    }
    void wakeContactBodies(ContactListVector& contacts) override { note("wake " + std::to_string(contacts.size())); }

    // Boxes of half width 0.5 at 0 and 1.05 give 1.05 - 1 = 0.05, a gap; at 0 and 0.9 they give
    // -0.1, a penetration.
    static f32 distance(const BoxPrimitive* a, const BoxPrimitive* b) {
        return std::fabs(a->body->position.x - b->body->position.x) - (a->half.x + b->half.x);
    }

    std::vector<BoxPrimitive*> collidables;
    std::vector<CollidablePair> phantoms;
    std::vector<std::vector<CollisionBody*>> queries;
    int collideCalls = 0;
    f32 workingToleranceAtDetect = -1.0f;

private:
    void note(const std::string& what) {
        if (m_log) m_log->push_back({what, {}});
    }

    ContactList record(BoxPrimitive* a, BoxPrimitive* b, f32 d) const {
        ContactPoint point;
        // The normal points from b toward a along x; equal centres count as a being on the
        // positive side.
        f32 side = a->body->position.x >= b->body->position.x ? 1.0f : -1.0f;
        point.normal = Vector4(side, 0.0f, 0.0f);
        point.position = Vector4(0.5f * (a->body->position.x + b->body->position.x), 0.0f, 0.0f);
        point.distance = d;
        point.valid = 1;
        // The bodies' restitution, as the detector fills it.
        point.restitutionA = a->body->restitution;
        point.restitutionB = b->body->restitution;
        return ContactList({a, b}, point);
    }

    // Pairs match in either order, since the caller may name the two boxes the other way round.
    bool tolerated(const CollidablePair& pair) const {
        for (const CollidablePair& t : getToleratedPairs())
            if ((t.first == pair.first && t.second == pair.second) ||
                (t.first == pair.second && t.second == pair.first))
                return true;
        return false;
    }

    // Every pair of collidables of different bodies, at least one of them of
    // the listed bodies when a list is given.
    void pass(const PhysicsArray<CollisionBody*>* bodies, CollidablePairList& penetrations, ContactListVector& contacts,
              bool skipTolerated) {
        for (size_t i = 0; i < collidables.size(); ++i) {
            // Starting at i + 1 visits each pair once, with the box added earlier as its first
            // member.
            for (size_t j = i + 1; j < collidables.size(); ++j) {
                BoxPrimitive* a = collidables[i];
                BoxPrimitive* b = collidables[j];
                if (a->body == b->body) continue;
                if (bodies && !bodies->contains(a->body) && !bodies->contains(b->body)) continue;
                f32 d = distance(a, b);
                if (d < getTolerance()) contacts.push_back(record(a, b, d));
                // With a positive tolerance a penetrating pair is also a contact. A tolerated pair
                // loses only its penetration entry, never its contact record.
                if (d < 0.0f && !(skipTolerated && tolerated({a, b}))) penetrations.pushBack({a, b});
            }
        }
    }

    StepLog* m_log;
};
