/*
 * Sets world lights on the device and reads them back to check type, colour, range, cone,
 * attenuation and which ones are enabled. For each object lit, the lights are set one by one and
 * D3D8LightsFinish then closes the set, so the enabled lights are checked after that call. A light
 * gets a device index at its first use and keeps it in its extension until it is destroyed. Make
 * records the lights and frames it creates, and the fixture destroys them before closing the light
 * module.
 */
#include "renderlib/world/pipe/p2/d3d8/d3d8lights.h"

#include <cmath>
#include <vector>

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/frame.h"
#include "renderlib/world/light.h"
#include "renderlib/world/world.h"
#include "support/d3d8_engine.h"

namespace {

constexpr f32 Pi = 3.14159265f;

class D3D8WorldLights : public D3D8Engine {
protected:
    // The world library attaches the light extension.
    void AttachPlugins() override { ASSERT_EQ(WorldLibraryAttach(), 1); }
    void SetUp() override {
        D3D8Engine::SetUp();
        ASSERT_EQ(D3D8LightsOpen(), 1);
    }
    void BeforeStop() override {
        // Lights go while the module is still open, because destroying one gives its device index
        // back, and before the frames they are attached to.
        for (Light* light : lights) LightDestroy(light);
        for (Frame* frame : frames) FrameDestroy(frame);
        D3D8LightsClose();
    }

    // A light at position, pointing along +z turned by angle about x.
    Light* Make(i32 type, Vector3 position = {0, 0, 0}, f32 angle = 0.0f) {
        Light* light = LightCreate(type);
        Frame* frame = FrameCreate();
        // Turning by angle about x gives up = (0, cos, sin) and at = (0, -sin, cos): angle 0
        // points along +z, a quarter turn along -y. The matrix is written directly, so
        // FrameUpdateObjects has to follow.
        frame->modelling.up = Vector3{0, std::cos(angle), std::sin(angle)};
        frame->modelling.at = Vector3{0, -std::sin(angle), std::cos(angle)};
        frame->modelling.pos = position;
        frame->modelling.flags = 0;
        FrameUpdateObjects(frame);
        LightSetFrame(light, frame);
        lights.push_back(light);
        frames.push_back(frame);
        return light;
    }
    static D3DLIGHT8 DeviceLight(i32 index) {
        D3DLIGHT8 light{};
        EXPECT_EQ(d3d8Driver.device->GetLight(static_cast<DWORD>(index), &light), D3D_OK);
        return light;
    }
    static std::vector<i32> Enabled(i32 upTo) {
        std::vector<i32> enabled;
        for (i32 i = 0; i < upTo; ++i) {
            BOOL on = FALSE;
            // The device reports an error for an index that was never set; that counts as not
            // enabled.
            if (d3d8Driver.device->GetLightEnable(static_cast<DWORD>(i), &on) == D3D_OK && on) enabled.push_back(i);
        }
        return enabled;
    }
    static DWORD DeviceState(D3DRENDERSTATETYPE state) {
        // Render states set through the driver may still be waiting there; without the flush the
        // device could return an old value.
        D3D8RenderStateFlush();
        DWORD value = 0;
        d3d8Driver.device->GetRenderState(state, &value);
        return value;
    }
    static i32 IndexOf(Light* light) { return D3D8LightGetExtension(light)->index; }

    std::vector<Light*> lights;
    std::vector<Frame*> frames;
};

TEST_F(D3D8WorldLights, ADirectionalLightShinesAlongItsFrame) {
    // The position is there to show that it has no effect: a quarter turn alone makes the
    // direction (0, -1, 0). The cosine of a rounded Pi / 2 is not exactly 0, hence the tolerance
    // below.
    Light* sun = Make(LightDirectional, {5, 5, 5}, Pi / 2);
    const RGBAReal orange{1.0f, 0.5f, 0.0f, 1.0f};
    LightSetColor(sun, &orange);
    EXPECT_EQ(IndexOf(sun), -1) << "no index before its first use";
    ASSERT_EQ(D3D8SetDirectionalLight(sun), 1);
    D3D8LightsFinish(1, 1);
    EXPECT_EQ(IndexOf(sun), 0);
    const D3DLIGHT8 device = DeviceLight(0);
    EXPECT_EQ(device.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(device.Diffuse.g, 0.5f);
    EXPECT_NEAR(device.Direction.y, -1.0f, 1e-6f);
    EXPECT_NEAR(device.Direction.z, 0.0f, 1e-6f);
    EXPECT_EQ(device.Specular.r, 0.0f);
    EXPECT_EQ(Enabled(4), std::vector<i32>{0});
    EXPECT_EQ(DeviceState(D3DRS_LIGHTING), 1u);
}

TEST_F(D3D8WorldLights, LocalLightsTakeTheirRangeAttenuationAndCones) {
    Light* point = LightSetRadius(Make(LightPoint, {1, 2, 3}), 4.0f);
    // The cone angle is measured from the axis and the device's Phi across the whole cone, so Pi /
    // 2 becomes Pi and Pi / 8 becomes Pi / 4. A plain spot is evenly bright with Theta equal to
    // Phi, a soft one fades from the axis with Theta 0.
    Light* spot = LightSetConeAngle(LightSetRadius(Make(LightSpot), 10.0f), Pi / 2);
    Light* narrow = LightSetConeAngle(LightSetRadius(Make(LightSpot), 10.0f), Pi / 8);
    Light* soft = LightSetConeAngle(LightSetRadius(Make(LightSpotSoft), 10.0f), Pi / 8);
    for (Light* light : {point, spot, narrow, soft}) ASSERT_EQ(D3D8SetLocalLight(light), 1);
    D3D8LightsFinish(1, 1);

    const D3DLIGHT8 p = DeviceLight(IndexOf(point));
    EXPECT_EQ(p.Type, D3DLIGHT_POINT);
    EXPECT_EQ(p.Position.z, 3.0f);
    EXPECT_EQ(p.Range, 4.0f);
    EXPECT_EQ(p.Attenuation0, 1.0f);
    EXPECT_EQ(p.Attenuation1, 0.0f);
    // The quadratic factor of a light left at its defaults is 5, divided here by the radius
    // squared: 5 / (4 * 4).
    EXPECT_FLOAT_EQ(p.Attenuation2, 5.0f / 16.0f);
    // A half-space cone keeps its inner cone just inside it.
    const D3DLIGHT8 s = DeviceLight(IndexOf(spot));
    EXPECT_EQ(s.Type, D3DLIGHT_SPOT);
    EXPECT_NEAR(s.Phi, Pi, 1e-5f);
    // The gap of 0.001 is a hundred times the tolerance, so a Theta equal to Phi would fail here.
    EXPECT_NEAR(s.Theta, Pi - 0.001f, 1e-5f);
    EXPECT_EQ(s.Direction.z, 1.0f);
    const D3DLIGHT8 n = DeviceLight(IndexOf(narrow));
    EXPECT_NEAR(n.Phi, Pi / 4, 1e-5f);
    EXPECT_EQ(n.Theta, n.Phi);
    const D3DLIGHT8 f = DeviceLight(IndexOf(soft));
    EXPECT_NEAR(f.Phi, Pi / 4, 1e-5f);
    EXPECT_EQ(f.Theta, 0.0f);
    EXPECT_EQ(Enabled(8).size(), 4u);

    // Nothing is set for no radius or a global light.
    EXPECT_EQ(D3D8SetLocalLight(Make(LightPoint)), 0);
    // NaN makes every ordered comparison false, so a test such as radius <= 0 alone would let it
    // through.
    EXPECT_EQ(D3D8SetLocalLight(LightSetRadius(Make(LightPoint), std::nanf(""))), 0);
    // The ambient light has a valid radius, so it is its type that gets it refused.
    EXPECT_EQ(D3D8SetLocalLight(LightSetRadius(Make(LightAmbient), 3.0f)), 0);
}

// The device light's factors from the light's: the constant one as it is,
// the linear one over the radius, the quadratic one over its square.
TEST_F(D3D8WorldLights, AttenuationFactorsScaleWithTheRadius) {
    struct Case {
        i32 type;
        f32 radius;
        f32 constant, linear, quadratic;
    };
    // From factors 0.5, 2 and 3, radius 4 gives 2 / 4 = 0.5 and 3 / 16. Radius 0.5 gives 2 / 0.5 =
    // 4 and 3 / 0.25 = 12, so below 1 the factors must grow.
    const Case cases[] = {{LightPoint, 4.0f, 0.5f, 0.5f, 3.0f / 16.0f}, {LightSpot, 0.5f, 0.5f, 4.0f, 12.0f}};
    for (const Case& c : cases) {
        Light* light = LightSetRadius(Make(c.type), c.radius);
        D3D8LightExtension* extension = D3D8LightGetExtension(light);
        extension->attenuation[0] = 0.5f;
        extension->attenuation[1] = 2.0f;
        extension->attenuation[2] = 3.0f;
        ASSERT_EQ(D3D8SetLocalLight(light), 1);
        D3D8LightsFinish(1, 1);
        const D3DLIGHT8 device = DeviceLight(IndexOf(light));
        EXPECT_EQ(device.Range, c.radius);
        EXPECT_FLOAT_EQ(device.Attenuation0, c.constant) << "radius " << c.radius;
        EXPECT_FLOAT_EQ(device.Attenuation1, c.linear) << "radius " << c.radius;
        EXPECT_FLOAT_EQ(device.Attenuation2, c.quadratic) << "radius " << c.radius;
    }
}

// Objects lit by overlapping sets of lights: the device's enabled lights
// are always the last object's, and an object without lights turns
// lighting off and leaves them as they were.
TEST_F(D3D8WorldLights, EachObjectEnablesExactlyItsLights) {
    Light* a = Make(LightDirectional);
    Light* b = Make(LightDirectional);
    Light* c = Make(LightDirectional);
    const struct {
        std::vector<Light*> lit;
        std::vector<i32> enabled;
    } objects[] = {{{a, b}, {0, 1}}, {{b, c}, {1, 2}}, {{b, c}, {1, 2}}, {{a}, {0}}, {{}, {0}}};
    for (const auto& object : objects) {
        for (Light* light : object.lit) D3D8SetDirectionalLight(light);
        D3D8LightsFinish(object.lit.empty() ? 0 : 1, 1);
        EXPECT_EQ(Enabled(4), object.enabled);
        EXPECT_EQ(DeviceState(D3DRS_LIGHTING), object.lit.empty() ? 0u : 1u);
    }
}

TEST_F(D3D8WorldLights, AnObjectKeepsAtMostTheDevicesActiveLights) {
    const i32 maxActive = static_cast<i32>(d3d8Driver.caps.MaxActiveLights);
    // Two lights more than the device can have active. Each may still get an index, so Enabled
    // looks at all maxActive + 2 of them; which lights are kept is left open.
    for (i32 i = 0; i < maxActive + 2; ++i) D3D8SetDirectionalLight(Make(LightDirectional));
    D3D8LightsFinish(1, 1);
    EXPECT_EQ(static_cast<i32>(Enabled(maxActive + 2).size()), maxActive);
}

TEST_F(D3D8WorldLights, IndicesOfDestroyedLightsAreReusedAndCopiesGetTheirOwn) {
    Light* first = Make(LightDirectional);
    Light* second = Make(LightDirectional);
    D3D8SetDirectionalLight(first);
    D3D8SetDirectionalLight(second);
    D3D8LightsFinish(1, 1);
    ASSERT_EQ(IndexOf(first), 0);
    // Cloned after the original got index 0. If the copy took that index over, both would write to
    // one device light, and destroying the original would release an index still in use.
    Light* copy = LightClone(first);
    lights.push_back(copy);
    EXPECT_EQ(IndexOf(copy), -1);

    LightDestroy(first);
    // The pointer is dead after LightDestroy and must leave the list, or BeforeStop would destroy
    // it a second time. Its frame stays in frames.
    lights.erase(lights.begin());
    Light* next = Make(LightDirectional);
    D3D8SetDirectionalLight(next);
    EXPECT_EQ(IndexOf(next), 0) << "the destroyed light's index";
    // The destroyed light's frame is still alive and is used again for the copy. Index 0 has gone
    // to next and 1 belongs to second, so the copy gets 2.
    LightSetFrame(copy, frames[0]);
    D3D8SetDirectionalLight(copy);
    EXPECT_EQ(IndexOf(copy), 2) << "a new one";
    D3D8LightsFinish(1, 1);
}

}  // namespace
