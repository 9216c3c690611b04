// Trigger definitions and their emitters, on a set of their own.
#include "engine/scene/animtrigger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "anim_fixture.h"
#include "engine/core/hash.h"
#include "engine/draw/particle.h"
#include "engine/draw/quadbatch.h"
#include "engine/objects/framenode.h"
#include "engine/platform/sound.h"

namespace fs = std::filesystem;

namespace {

// Parses definitions straight into a bare instance instead of loading a set, so the states a test
// sees are the ones it asked for itself.
class Triggers : public AnimSet {
protected:
    void SetUp() override {
        AnimSet::SetUp();
        // If the base set-up stopped early, the working directory may still be the real game
        // folder, and the copies would land there.
        if (HasFatalFailure()) return;
        // Bank sounds for the numbers 1 to 3 only.
        for (const char* n : {"1", "2", "3"})
            fs::copy_file("Data/Sounds/Click.wav", std::string("Data/Sounds/Tick") + n + ".wav");
    }
    void TearDown() override {
        // The emitters can still hold playing sounds, so they go before the base class shuts the
        // sound module down.
        Triggers_Free(&set);
        AnimSet::TearDown();
    }

    // Parses the definition, then finds its state by hash; null means the parser refused it.
    // Parsing a string the set already holds adds no second state, so the tests also use this as a
    // plain lookup.
    TriggerState* State(const char* definition) {
        if (!Triggers_Parse(&set, definition)) return nullptr;
        for (TriggerState& state : set.triggerStates->states)
            if (state.hash == Hash(definition)) return &state;
        return nullptr;
    }
    static u32 Hash(const char* definition);

    AnimInstance set{};
};

// This must hash the string just as the parser does, or State would find nothing and valid
// definitions would look refused.
u32 Triggers::Hash(const char* definition) { return Hash_String(definition, 0, 0); }

// The rows cover what the parser takes and refuses: the type name matches in either case but needs
// its leading ampersand, sound and texture files must exist, and a zero as the last number of a
// particle or flare is refused. Rumble takes one, three or four values, but not two.
TEST_F(Triggers, DefinitionsByType) {
    struct Case {
        const char* definition;
        bool valid;
        u32 type, flags, sounds;
    };
    // The flags add up from the options. Looping3D gives 1 and Large 16, so Looping3DLarge gives
    // 17; a first range adds 2 and a second adds 4. In the Looping2D row the first range is empty,
    // so its 2 is absent and 9 | 4 = 13 is expected. "<N>" counts the three Tick files made in
    // SetUp.
    const Case cases[] = {
        {"&AnimCommonTriggerType_Sound_Sounds\\Click.wav", true, TRIGGER_SOUND, 0, 1},
        {"&animcommontriggertype_sound_Sounds\\Click.wav,Looping3D,1-2", true, TRIGGER_SOUND, 1 | 2, 1},
        {"&AnimCommonTriggerType_Sound_Sounds\\Click.wav,True", true, TRIGGER_SOUND, 1, 1},
        {"&AnimCommonTriggerType_Sound_Sounds\\Click.wav,Looping3DLarge", true, TRIGGER_SOUND, 17, 1},
        {"&AnimCommonTriggerType_Sound_Sounds\\Click.wav,Looping2D,,0-5,1-2", true, TRIGGER_SOUND, 9 | 4, 1},
        {"&AnimCommonTriggerType_Sound_Sounds\\Click.wav,Large", true, TRIGGER_SOUND, 16, 1},
        {"&AnimCommonTriggerType_Sound_Sounds\\Tick<N>.wav", true, TRIGGER_SOUND, 0, 3},
        {"&AnimCommonTriggerType_Sound_Sounds\\Gone.wav", false, 0, 0, 0},
        {"&AnimCommonTriggerType_Particle_Textures\\Spark.png,Smoke,16", true, TRIGGER_PARTICLE, 0, 0},
        {"&AnimCommonTriggerType_Particle_Textures\\Spark.png,Flame,0", false, 0, 0, 0},
        {"&AnimCommonTriggerType_Particle_Textures\\Gone.png,Flame,16", false, 0, 0, 0},
        {"&AnimCommonTriggerType_Flare_Textures\\Spark.png,16,1.5", true, TRIGGER_FLARE, 0, 0},
        {"&AnimCommonTriggerType_Flare_Textures\\Spark.png,16,0", false, 0, 0, 0},
        {"&AnimCommonTriggerType_Rumble_0.8", true, TRIGGER_RUMBLE, 0, 0},
        {"&AnimCommonTriggerType_Rumble_1,2,0.5", true, TRIGGER_RUMBLE, 0, 0},
        {"&AnimCommonTriggerType_Rumble_1,2,3,4", true, TRIGGER_RUMBLE, 0, 0},
        {"&AnimCommonTriggerType_Rumble_1,2", false, 0, 0, 0},
        {"&AnimCommonTriggerType_Wobble_1", false, 0, 0, 0},
        {"AnimCommonTriggerType_Rumble_1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TriggerState* state = State(c.definition);
        EXPECT_EQ(state != nullptr, c.valid) << c.definition;
        // A refused definition has no state to compare; if it should have been valid, the check
        // above has already recorded that.
        if (!state) continue;
        EXPECT_EQ(state->type, c.type) << c.definition;
        EXPECT_EQ(state->flags, c.flags) << c.definition;
        EXPECT_EQ(state->soundCount, c.sounds) << c.definition;
    }
    // An empty field still takes its place, so "0-5" lands in ranges[1] and "1-2" in ranges[2].
    const TriggerState* ranged = State("&AnimCommonTriggerType_Sound_Sounds\\Click.wav,Looping2D,,0-5,1-2");
    EXPECT_EQ(ranged->ranges[1][1], 5.0f);
    EXPECT_EQ(ranged->ranges[2][0], 1.0f);
    // Three values make the rumble extended, where the single 0.8 below does not; 0.5 * 255 =
    // 127.5.
    const TriggerState* extended = State("&AnimCommonTriggerType_Rumble_1,2,0.5");
    EXPECT_TRUE(extended->rumbleExtended);
    EXPECT_FLOAT_EQ(extended->rumble[2], 127.5f) << "a third value below 1 is scaled by 255";
    EXPECT_FALSE(State("&AnimCommonTriggerType_Rumble_0.8")->rumbleExtended);
    EXPECT_EQ(State("&AnimCommonTriggerType_Particle_Textures\\Spark.png,Smoke,16")->effect, TriggerEffect::Smoke);
}

// Two triggers of one string share its state, with an emitter per node.
TEST_F(Triggers, ADefinitionHasOneStateAndAnEmitterPerNode) {
    const char* rumble = "&AnimCommonTriggerType_Rumble_2";
    ASSERT_NE(State(rumble), nullptr);
    // Parsed a second time on purpose: the count below must stay at one.
    ASSERT_NE(State(rumble), nullptr);
    ASSERT_EQ(set.triggerStates->states.size(), 1u);
    FrameNode* a = FrameNode_Create(root);
    FrameNode* b = FrameNode_Create(root);
    // The distance from the parent is sqrt(0 + 9 + 16) = 5, which makes b's strength 2 * 5 = 10.
    const Vector3d away{0.0f, 3.0f, 4.0f};
    FrameNode_SetPosition(b, &away);
    // The fourth argument is 1 for an end and 0 for a begin.
    Triggers_Callback(&set, rumble, a, 1, 0.0f, 0.0f);
    EXPECT_TRUE(set.triggerStates->states[0].emitters.empty()) << "an end without a begin does nothing";
    Triggers_Callback(&set, rumble, a, 0, 0.0f, 1.0f);
    Triggers_Callback(&set, rumble, b, 0, 0.0f, 1.0f);
    // A repeated begin for the same node reuses its emitter, so two are expected below, not three.
    Triggers_Callback(&set, rumble, b, 0, 0.0f, 1.0f);
    EXPECT_EQ(set.triggerStates->states[0].emitters.size(), 2u);
    Triggers_Advance(&set, 0.1f);
    // The strength follows the node's distance from its parent.
    EXPECT_FLOAT_EQ(Triggers_GetRumble(&set, rumble, b), 2.0f * 5.0f);
    // Node a has a running emitter but sits on its parent, so its distance and its strength are 0.
    // The 0 for b further down has another cause: its emitter is gone.
    EXPECT_FLOAT_EQ(Triggers_GetRumble(&set, rumble, a), 0.0f);
    Triggers_Callback(&set, rumble, b, 1, 0.0f, 0.0f);
    EXPECT_EQ(set.triggerStates->states[0].emitters.size(), 1u);
    EXPECT_FLOAT_EQ(Triggers_GetRumble(&set, rumble, b), 0.0f);
}

// Each begin of a "<N>" sound plays one of its three sounds; a looping
// sound plays until its end call, its volume following the node's speed,
// which a paused frame keeps.
TEST_F(Triggers, SoundsPlayOnceOrLoopUntilTheirEnd) {
    const char* ticks = "&AnimCommonTriggerType_Sound_Sounds\\Tick<N>.wav";
    const char* engine = "&AnimCommonTriggerType_Sound_Sounds\\Click.wav,Looping3D,0-1";
    ASSERT_NE(State(ticks), nullptr);
    ASSERT_NE(State(engine), nullptr);
    FrameNode* node = FrameNode_Create(root);
    for (int i = 0; i < 4; ++i) {
        Triggers_Callback(&set, ticks, node, 0, 0.0f, 0.1f);
        Triggers_Advance(&set, 0.1f);
        Triggers_Advance(&set, 0.1f);  // played once, not each frame
        Triggers_Callback(&set, ticks, node, 1, 0.0f, 0.0f);
    }
    // The clock stands still, so no click plays out and the count is a running total: four begins
    // give 4, the loop makes it 5, and ending the loop brings it back to 4.
    EXPECT_EQ(Sound_Update(nullptr), 4u);

    Triggers_Callback(&set, engine, node, 0, 0.0f, 2.0f);
    Triggers_Advance(&set, 0.1f);
    EXPECT_EQ(Sound_Update(nullptr), 5u);
    // The looping sound was parsed second, hence index 1. The end call below removes this emitter,
    // so the reference must not be used after it.
    const TriggerEmitter& emitter = set.triggerStates->states[1].emitters[0];
    ASSERT_NE(emitter.playing, nullptr);
    const Vector3d step{0.5f, 0.0f, 0.0f};
    FrameNode_SetPosition(node, &step);  // 5 units a second, measured as 0.5
    Triggers_Advance(&set, 0.1f);
    EXPECT_FLOAT_EQ(emitter.speed, 0.5f);
    // With a step of zero there is no time to divide the distance by, so the last speed has to
    // stand. The check for a finite volume would catch a bad division reaching the sound.
    Triggers_Advance(&set, 0.0f);
    EXPECT_FLOAT_EQ(emitter.speed, 0.5f) << "a paused frame keeps the speed";
    EXPECT_TRUE(std::isfinite(Sound_GetVolumeScale(emitter.playing)));
    Triggers_Callback(&set, engine, node, 1, 0.0f, 0.0f);
    EXPECT_EQ(Sound_Update(nullptr), 4u) << "the loop stopped";
}

// While they run, particle triggers make a particle each frame and flares a
// quad each frame; an effect of another name makes nothing.
TEST_F(Triggers, ParticlesAndFlaresRunEachFrame) {
    struct Case {
        const char* definition;
        u32 particles, quads;  // after three frames
    };
    // The parser accepts the unknown effect "Fizz", so that row has a state and an emitter but
    // still expects no particles.
    const Case cases[] = {
        {"&AnimCommonTriggerType_Particle_Textures\\Spark.png,Flame,16", 3, 0},
        {"&AnimCommonTriggerType_Particle_Textures\\Spark.png,Smoke,16", 3, 0},
        {"&AnimCommonTriggerType_Particle_Textures\\Spark.png,Fizz,16", 0, 0},
        {"&AnimCommonTriggerType_Flare_Textures\\Spark.png,16,0.5", 0, 3},
    };
    FrameNode* node = FrameNode_Create(root);
    for (const Case& c : cases) {
        ASSERT_NE(State(c.definition), nullptr) << c.definition;
        // Particles and quads are counted globally, so what the previous case made must go first.
        Particle_DestroyAll();
        QuadBatch_Clear();
        Triggers_Callback(&set, c.definition, node, 0, 0.0f, 1.0f);
        for (int frame = 0; frame < 3; ++frame) Triggers_Advance(&set, 0.05f);
        // Triggers_Advance runs the whole set, so an emitter left running here would add to the
        // counts of the cases after it.
        Triggers_Callback(&set, c.definition, node, 1, 0.0f, 0.0f);
        Triggers_Advance(&set, 0.05f);  // ended: nothing more
        EXPECT_EQ(Particle_GetLiveCount(), c.particles) << c.definition;
        EXPECT_EQ(QuadBatch_GetCount(), c.quads) << c.definition;
    }
    // The flare case comes last and leaves its three quads in the batch, as this test draws no
    // frame.
    QuadBatch_Clear();
}

}  // namespace
