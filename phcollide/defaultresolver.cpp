// Option 3: each impulse follows the contact through compression and
// restitution in small steps, with Coulomb friction deciding at each step
// whether the contact slides or sticks.
#include <cmath>

#include "phcollide/collisionbody.h"
#include "phcollide/contactresolver.h"
#include "phcollide/primitive.h"

namespace {

// Upper limit that frictionOf puts on the pair's coefficient: two surfaces of 1.0 each give 0.9.
constexpr f32 kFrictionCap = 0.9f;

// In the contact frame x and y span the contact plane and z runs along the normal, so u.z is left
// out.
f32 tangentialSpeed(const Vector4& u) { return std::sqrt(u.x * u.x + u.y * u.y); }

// Works in the contact frame, where k turns an impulse into a velocity change and kInverse does
// the reverse. Both are references into the resolver's frame data, so an Integration must not
// outlive that data.
struct Integration {
    const Matrix3& k;
    const Matrix3& kInverse;
    f32 mu;
    f32 threshold;

    // Whether friction can hold the contact once sliding stops.
    bool canStick() const {
        // Column 2 of kInverse is the impulse that changes the normal velocity alone. Friction can
        // supply it when its tangential part is at most mu times its normal part; comparing
        // squares avoids the root. A column (0.3, 0.4, 1) sticks from mu = 0.5 upwards.
        const f32 held = mu * kInverse.at(2, 2);
        return held * held >= kInverse.at(0, 2) * kInverse.at(0, 2) + kInverse.at(1, 2) * kInverse.at(1, 2);
    }
    // The sliding direction's friction (dx, dy), from the tangential
    // velocity; a zero velocity counts as speed 1.
    void slideDirection(const Vector4& u, f32 speed, f32& dx, f32& dy) const {
        if (speed == 0.0f) speed = 1.0f;
        dx = -mu * u.x / speed;
        dy = -mu * u.y / speed;
    }
    // Velocity change per unit normal impulse while sliding.
    Vector4 response(f32 dx, f32 dy) const {
        return Vector4(k.at(0, 0) * dx + k.at(0, 1) * dy + k.at(0, 2), k.at(1, 0) * dx + k.at(1, 1) * dy + k.at(1, 2),
                       k.at(2, 0) * dx + k.at(2, 1) * dy + k.at(2, 2));
    }

    // Drives the normal velocity to target in n steps; work is the work
    // done by the normal impulse.
    Vector4 toNormalVelocity(Vector4 u, f32 target, int n, f32& work) const {
        // Equal steps of normal velocity: from -2 to 0 in 20 steps dz is 0.1. With r.z = 1 the
        // summed work is -2.1, close to the exact -2.
        const f32 dz = (target - u.z) / static_cast<f32>(n);
        work = 0.0f;
        for (int step = 0; step < n; ++step) {
            const f32 speed = tangentialSpeed(u);
            // Near zero speed the sliding direction is ill-defined, so the rest of the way is
            // solved in closed form, stuck or sliding.
            if (speed < threshold) return finishToNormalVelocity(u, target, work);
            f32 dx, dy;
            slideDirection(u, speed, dx, dy);
            const Vector4 r = response(dx, dy);
            const f32 dp = dz / r.z;
            // Uses the normal velocity from before this step, so it must come ahead of the update
            // of u.z.
            work += dp * u.z;
            u.x += dp * r.x;
            u.y += dp * r.y;
            u.z += dz;
        }
        return u;
    }
    Vector4 finishToNormalVelocity(const Vector4& u, f32 target, f32& work) const {
        if (canStick()) {
            // While stuck, the normal impulse is kInverse(2, 2) times the change in normal
            // velocity; integrating velocity over impulse gives this difference of squares.
            work += 0.5f * kInverse.at(2, 2) * (target * target - u.z * u.z);
            return Vector4(0.0f, 0.0f, target);
        }
        f32 dx, dy;
        slideDirection(u, tangentialSpeed(u), dx, dy);
        const Vector4 r = response(dx, dy);
        work += (target * target - u.z * u.z) / (2.0f * r.z);
        return Vector4(u.x + r.x * (target - u.z) / r.z, u.y + r.y * (target - u.z) / r.z, target);
    }

    // Goes on from work w0 until the normal impulse has done work w1.
    Vector4 toWork(Vector4 u, f32 w0, f32 w1, int n) const {
        // Here the work advances evenly and the velocity follows, the reverse of toNormalVelocity.
        const f32 dw = (w1 - w0) / static_cast<f32>(n);
        f32 work = w0;
        for (int step = 0; step < n; ++step) {
            const f32 speed = tangentialSpeed(u);
            if (speed < threshold) return finishToWork(u, work, w1);
            f32 dx, dy;
            slideDirection(u, speed, dx, dy);
            const Vector4 r = response(dx, dy);
            // Divides by the normal velocity, so u.z must already be off zero on entry;
            // computeImpulse sees to that with its short run to vEnd.
            const f32 dp = dw / u.z;
            u += r * dp;
            work += dw;
        }
        return u;
    }
    Vector4 finishToWork(const Vector4& u, f32 work, f32 w1) const {
        // The work formula of finishToNormalVelocity solved for the final normal velocity.
        if (canStick()) return Vector4(0.0f, 0.0f, std::sqrt(u.z * u.z + (2.0f / kInverse.at(2, 2)) * (w1 - work)));
        f32 dx, dy;
        slideDirection(u, tangentialSpeed(u), dx, dy);
        const Vector4 r = response(dx, dy);
        const f32 z = std::sqrt(u.z * u.z + 2.0f * r.z * (w1 - work));
        const f32 dp = (z - u.z) / r.z;
        return Vector4(u.x + r.x * dp, u.y + r.y * dp, z);
    }
};

// v / |v|, or v itself at length 0.
Vector4 normalisedOrKept(const Vector4& v) {
    const f32 len = length(v);
    return len != 0.0f ? v * (1.0f / len) : v;
}

}  // namespace

void DefaultResolver::prepareContact(const ContactList& record, ContactFrameData& data, Matrix3& response) {
    const Vector4& n = record.point.normal;
    // Any tangent will do; the axis used keeps away from the normal.
    const Vector4 t1 = normalisedOrKept(std::fabs(n.x) < 0.57f ? Vector4(0.0f, n.z, -n.y) : Vector4(-n.z, 0.0f, n.x));
    const Vector4 t2 = normalisedOrKept(cross(t1, n));
    Matrix3& m = data.m;
    // The rows are t2, t1 and n, so m takes world vectors into the contact frame. A normal (0, 0,
    // 1) gives t1 = (0, 1, 0) and t2 = (1, 0, 0), hence the identity.
    for (int c = 0; c < 3; ++c) {
        m.at(0, c) = t2[c];
        m.at(1, c) = t1[c];
        m.at(2, c) = n[c];
    }
    Matrix3 mt = m;
    mt.transpose();
    data.k.setZero();
    response.setZero();
    for (const CollisionBody* body : {record.first->body, record.second->body}) {
        // A body that takes no impulses adds nothing to either sum, as if its mass were infinite.
        if (!body->takesImpulses()) continue;
        Matrix3 r, mr, mrmt;
        body->getPointResponseMatrix(r, record.point.position);
        // m * r * mt expresses the body's response in the contact frame, while r itself is summed
        // into response in world axes.
        m.mul(mr, r);
        mr.mul(mrmt, mt);
        for (int c = 0; c < 3; ++c) {
            data.k.col[c] += mrmt.col[c];
            response.col[c] += r.col[c];
        }
    }
    data.k.getInverse(data.kInverse);
}

void DefaultResolver::resolve(ContactListVector& records) {
    m_frames.resize(records.size());
    m_responses.resize(records.size());
    // All frames must be ready before the base class runs, because computeImpulse looks them up by
    // record.index, which has to match the record's place in this list.
    for (size_t i = 0; i < records.size(); ++i) prepareContact(records[i], m_frames[i], m_responses[i]);
    ImpulseResolver::resolve(records);
}

f32 DefaultResolver::frictionOf(const ContactPoint& point) const {
    // The geometric mean: 0.5 and 0.32 give 0.4, and a zero on either side removes friction
    // altogether.
    return std::fmin(std::sqrt(point.frictionA * point.frictionB), kFrictionCap);
}

Lanes DefaultResolver::computeImpulse(const ContactList& record, const ImpulseIterationState& state) {
    const ContactFrameData& frame = m_frames[record.index];
    const ContactPoint& c = record.point;
    const Vector4 u0 = frame.m.transform(state.relativeVelocity);
    const f32 mu = frictionOf(c);
    Vector4 du;
    if (state.overBudget) {
        // Plastic: the normal velocity stops, the tangential one loses mu.
        du = Vector4(-mu * u0.x, -mu * u0.y, -u0.z);
    } else {
        const f32 e = restitutionOf(record, state.relativeNormalVelocity);
        const Integration integration{frame.k, frame.kInverse, mu, m_stickThreshold};
        f32 compressionWork = 0.0f;
        Vector4 u1 = integration.toNormalVelocity(u0, 0.0f, 20, compressionWork);
        // Compression work is negative, so the minus sign makes this the positive work to give
        // back. With e = 0.5, -2.1 becomes 0.525.
        const f32 restitutionWork = -e * e * compressionWork;
        const Matrix3& k = frame.k;
        // The bracket is the smallest r.z that any sliding direction can give, so reaching vEnd
        // while sliding takes no more than restitutionWork.
        const f32 vEnd = std::sqrt(2.0f * restitutionWork *
                                   (k.at(2, 2) - mu * std::sqrt(k.at(2, 0) * k.at(2, 0) + k.at(2, 1) * k.at(2, 1))));
        if (vEnd > 1e-5f) {
            f32 work = 0.0f;
            u1 = integration.toNormalVelocity(u1, vEnd, 5, work);
            u1 = integration.toWork(u1, work, restitutionWork, 10);
        }
        du = u1 - u0;
    }
    // The integration tracks velocities alone; as k is linear, the total impulse follows from the
    // total change in one product, then goes back to world axes.
    const Vector4 p = frame.kInverse.transform(du);
    return lanesOf(frame.m.transformTransposed(p));
}
