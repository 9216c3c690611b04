/*
 * Checks device slots and the mappings above them against scripted input, where each script line
 * names a frame, a device, a control and a value. A test sets up the script, starts the slot table
 * through Devices, opens slots by kind and then polls them before reading channels. The script
 * stands still until DInput_ScriptAdvanceFrame is called, so each test decides which frame a poll
 * sees.
 */
#include "engine/platform/dinputdev.h"

#include <gtest/gtest.h>

#include "engine/platform/mapping.h"
#include "os/dinput/dik.h"
#include "os/dinput/dinput.h"
#include "os/dinput/script_fixture.h"

namespace {

// Ties the slot table to a scope. Declared after the script in each test, it is destroyed first,
// so the shutdown still runs with the script in place.
struct Devices {
    explicit Devices(u8 slots) { EXPECT_EQ(1u, DInput_Init(slots)); }
    ~Devices() { DInput_Shutdown(); }
};

TEST(DInputSlots, StartNeedsSlots) {
    ScriptedInput script("");
    EXPECT_EQ(0u, DInput_Init(0));
    EXPECT_EQ(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_KEYBOARD));
}

TEST(DInputSlots, KindsShareOrOwnTheirDevices) {
    ScriptedInput script("0 pad0 x 0\n0 pad1 forcefeedback 1\n");
    // Twelve slots are more than the nine opened here, so the refusals come from the limit of each
    // kind and not from a full table: six keyboard slots, one mouse and one for each of the two
    // pads.
    Devices devices(12);
    for (int i = 0; i < 6; ++i) EXPECT_NE(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_KEYBOARD)) << i;
    EXPECT_EQ(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_KEYBOARD));
    u8 mouse = DInput_OpenSlot(DINPUT_KIND_MOUSE);
    EXPECT_NE(DINPUT_NO_SLOT, mouse);
    EXPECT_EQ(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_MOUSE));
    // The force-feedback pad is found by both passes but served once.
    EXPECT_NE(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_PAD));
    EXPECT_NE(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_PAD));
    EXPECT_EQ(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_PAD));
    // Closing gives back both the mouse and its slot number, which the next open hands out again.
    DInput_CloseSlot(mouse);
    EXPECT_EQ(mouse, DInput_OpenSlot(DINPUT_KIND_MOUSE));
    EXPECT_EQ(DINPUT_NO_SLOT, DInput_OpenSlot(DINPUT_KIND_NONE));
}

TEST(DInputSlots, AtMostSixControllers) {
    std::string text;
    for (int i = 0; i < 7; ++i) text += "0 pad" + std::to_string(i) + " x 0\n";
    ScriptedInput script(text);
    // Ten slots for seven pads, so the count stops at six because of the controller limit.
    Devices devices(10);
    int pads = 0;
    while (DInput_OpenSlot(DINPUT_KIND_PAD) != DINPUT_NO_SLOT) ++pads;
    EXPECT_EQ(6, pads);
}

TEST(DInputSlots, KeysAndStickDirectionsWithEdges) {
    ScriptedInput script(
        "0 keyboard RETURN 1\n2 keyboard RETURN 0\n"
        "0 pad0 x -1\n1 pad0 x -0.2\n2 pad0 y -1\n3 pad0 y 0\n");
    Devices devices(4);
    u8 kb = DInput_OpenSlot(DINPUT_KIND_KEYBOARD);
    u8 pad = DInput_OpenSlot(DINPUT_KIND_PAD);
    EXPECT_EQ(0u, DInput_IsDown(kb, DIK_RETURN));  // nothing read yet
    EXPECT_EQ(0u, DInput_IsUp(kb, DIK_RETURN));
    // For keys and directions 1 means down, -1 the one frame of release and 0 at rest. RETURN goes
    // up in frame 2, so its column reads 1, 1, -1, 0.
    struct Frame {
        i32 enter, left, up, x, y;
    } const frames[] = {
        {1, 1, 0, -128, 0},    // stick fully left
        {1, -1, 0, 0, 0},      // back inside the dead zone
        {-1, 0, 1, 0, 128},    // up: Y reads negated
        {0, 0, -1, 0, 0},
    };
    for (const Frame& f : frames) {
        ASSERT_EQ(1u, DInput_Poll(kb));
        ASSERT_EQ(1u, DInput_Poll(pad));
        EXPECT_EQ(f.enter, DInput_GetChannel(kb, DIK_RETURN));
        // The comparisons check both ways: down goes with 1 alone, up with both -1 and 0, and
        // released with -1 alone.
        EXPECT_EQ(f.enter == 1, DInput_IsDown(kb, DIK_RETURN) == 1);
        EXPECT_EQ(f.enter != 1, DInput_IsUp(kb, DIK_RETURN) == 1);
        EXPECT_EQ(f.enter == -1, DInput_IsReleased(kb, DIK_RETURN) == 1);
        EXPECT_EQ(f.left, DInput_GetChannel(pad, 45));
        EXPECT_EQ(f.up, DInput_GetChannel(pad, 48));
        EXPECT_EQ(f.x, DInput_GetChannel(pad, 33));
        EXPECT_EQ(f.y, DInput_GetChannel(pad, 34));
        EXPECT_EQ(32768, DInput_GetChannel(pad, 35));
        EXPECT_EQ(0, DInput_GetChannel(pad, 41));  // centred point of view
        DInput_ScriptAdvanceFrame();
    }
    // A channel past the end is neither down nor up, and a slot number outside the table reads 0
    // as well.
    EXPECT_EQ(0, DInput_GetChannel(kb, 256));
    EXPECT_EQ(0u, DInput_IsUp(kb, 256));
    EXPECT_EQ(0, DInput_GetChannel(200, DIK_RETURN));
}

TEST(DInputSlots, MouseMotionAndButtons) {
    // Scripted x and y are positions, while the channels report the change since the last poll: x
    // going from 10 to 4 reads -6. Y is negated, so a move from 0 to 3 reads -3, and one wheel
    // notch counts 120.
    ScriptedInput script("0 mouse x 10\n0 mouse left 1\n1 mouse x 4\n1 mouse y 3\n1 mouse left 0\n1 mouse wheel -1\n");
    Devices devices(2);
    u8 mouse = DInput_OpenSlot(DINPUT_KIND_MOUSE);
    ASSERT_EQ(1u, DInput_Poll(mouse));
    EXPECT_EQ(1, DInput_GetChannel(mouse, 1));
    EXPECT_EQ(10, DInput_GetChannel(mouse, 33));
    EXPECT_EQ(1, DInput_GetChannel(mouse, 46));
    DInput_ScriptAdvanceFrame();
    ASSERT_EQ(1u, DInput_Poll(mouse));
    EXPECT_EQ(-1, DInput_GetChannel(mouse, 1));
    EXPECT_EQ(-6, DInput_GetChannel(mouse, 33));
    EXPECT_EQ(-3, DInput_GetChannel(mouse, 34));
    EXPECT_EQ(-120, DInput_GetChannel(mouse, 35));
    EXPECT_EQ(1, DInput_GetChannel(mouse, 45));
    EXPECT_EQ(1, DInput_GetChannel(mouse, 47));
}

TEST(DInputSlots, LostDevicesAreAcquiredAgain) {
    ScriptedInput script("0 keyboard A 1\n1 window active 0\n3 window active 1\n");
    Devices devices(1);
    u8 kb = DInput_OpenSlot(DINPUT_KIND_KEYBOARD);
    // The window is inactive in frames 1 and 2. The poll in frame 3 still fails, and frame 4 reads
    // again. A failed poll shows A as not down although the script holds it throughout.
    u32 const polls[] = {1, 0, 0, 0, 1};  // the first poll after the return acquires again
    for (u32 expected : polls) {
        EXPECT_EQ(expected, DInput_Poll(kb));
        EXPECT_EQ(expected, DInput_IsDown(kb, DIK_A));
        DInput_ScriptAdvanceFrame();
    }
}

TEST(DInputSlots, Mappings) {
    ScriptedInput script("0 pad0 button3 1\n");
    Devices devices(2);
    InputMapping* m = Mapping_Create(4, DINPUT_KIND_PAD);
    ASSERT_NE(nullptr, m);
    // The first mapping holds the only pad, so a second one can't be made until Mapping_Destroy
    // gives the pad back, as the end of the test shows.
    EXPECT_EQ(nullptr, Mapping_Create(4, DINPUT_KIND_PAD));
    Mapping_SetSource(m, 2, 3);
    // Entry 9 lies outside the four entries: setting it has no effect, and reading it gives 0.
    Mapping_SetSource(m, 9, 3);
    EXPECT_EQ(3u, Mapping_GetSource(m, 2));
    EXPECT_EQ(0u, Mapping_GetSource(m, 9));
    EXPECT_EQ(1u, Mapping_Update(m, 0.02f));
    EXPECT_EQ(1, Mapping_GetValue(m, 2));
    EXPECT_EQ(0, Mapping_GetValue(m, 0));
    Mapping_Destroy(m);
    m = Mapping_Create(1, DINPUT_KIND_PAD);
    EXPECT_NE(nullptr, m);
    Mapping_Destroy(m);
}

}  // namespace
