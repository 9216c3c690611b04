// The controller options screens: a 3D controller with lines pointing from
// the menu's items to the buttons they describe. ControllerOptions shows the
// layout of the opening pad's controller type and reapplies it on leaving;
// ControllerOptions2 tours the buttons by itself, one a second.
#include <cmath>

#include "app/process.h"
#include "base/format.h"
#include "engine/core/memory.h"
#include "engine/core/text.h"
#include "engine/draw/camera.h"
#include "engine/draw/font.h"
#include "engine/draw/linebuffer.h"
#include "engine/objects/framenode.h"
#include "engine/objects/scalar.h"
#include "engine/objects/vector.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/frontend/controller_keys.h"
#include "game/frontend/frontend.h"
#include "game/frontend/frontend_view.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/padmap.h"
#include "game/frontend/screens.h"

namespace {

constexpr i32 kButtons = 15;
constexpr u32 kSegments = 17;
constexpr u32 kPointerItems = 15;
constexpr f32 kTextGap = 25.0f;
constexpr f32 kTourStep = 1.0f;
constexpr f32 kTourFov = 0.55f;
// The documented tour places the controller at (0, -0.6, 0.5) and turns the
// camera toward each button in turn: a button at the controller's far left
// brings the controller under the list of controls on the right. Here the
// controller stands to the left, and the camera turns only part of the way
// from its rest toward the button (weight kTourStay on the rest), so that
// it stays clear of the list.
const Vector3d kTourModelPlace = {1.4f, -0.6f, 0.5f};
const Vector3d kTourRestFacing = {0.0f, 0.0f, -1.0f};
constexpr f32 kTourStay = 0.75f;
constexpr f32 kPointer[3] = {255.0f, 230.0f, 0.0f};
// The line naming the keyboard keys of the control shown, over the controller.
constexpr f32 kKeysX = 420.0f, kTourKeysX = 236.0f, kKeysY = 86.0f;

struct ControllerState {
    FrameNode* root;
    FrameNode* camera;  // ControllerOptions2 only
    FrameNode* buttons[kButtons + 1];  // "Item1" .. "Item15"
    LineBuffer* lines;
    Vector3d facing;  // model (ControllerOptions) or camera (ControllerOptions2) direction
    f32 colours[FRONTEND_MAX_ITEMS][4];
    i32 tour;
    f32 tourTimer;
    f32 savedFov;
};

struct ControllerStatics {
    u8 typeShown;
    u8 typeToApply;
    i32 focus;
};

ControllerState* g_options[2];
ControllerStatics g_statics;

FrameNode* Button(const ControllerState* state, i32 value) {
    return value >= 1 && value <= kButtons ? state->buttons[value] : nullptr;
}

// Attaches the screen's model (its first animation's node) to the root at
// the given place and finds its button nodes.
void TakeModel(ControllerState* state, i32 screen, const Vector3d& place) {
    FrameNode* model = FrontEnd_GetScreenAnimFrame(screen, 0);
    if (!model) return;
    FrameNode_Attach(model, state->root);
    FrameNode_SetPosition(model, &place);
    FrontEnd_ShowModelLights(FrontEnd_GetScreenAnim(screen, 0), 1);
    LwsScene* scene = AnimInstance_GetTrackScene(FrontEnd_GetScreenAnim(screen, 0), 0);
    for (i32 n = 1; n <= kButtons; ++n) {
        char name[16];
        Fmt_Print(name, sizeof name, "Item%d", n);
        state->buttons[n] = Scene_FindNumberedItem(scene, name, 0);
    }
}

void PoseModel(i32 screen, f32 factor) {
    AnimInstance* anim = FrontEnd_GetScreenAnim(screen, 0);
    if (!anim) return;
    if (!AnimInstance_GetTrack(anim)) AnimInstance_Update(anim, 0.0f);
    AnimInstance_Update(anim, factor * AnimInstance_GetStartTime(anim));
}

void ReleaseState(ControllerState** slot, i32 screen) {
    ControllerState* state = *slot;
    if (!state) return;
    if (FrameNode* model = FrontEnd_GetScreenAnimFrame(screen, 0)) FrameNode_Attach(model, nullptr);
    FrontEnd_ShowModelLights(FrontEnd_GetScreenAnim(screen, 0), 0);
    FrameNode_DestroyRef(&state->camera);
    FrameNode_DestroyRef(&state->root);
    LineBuffer_Destroy(state->lines);
    Mem_FreeAligned(state);
    *slot = nullptr;
}

ControllerState* NewState() {
    auto* state = static_cast<ControllerState*>(Mem_CallocAligned(sizeof(ControllerState), 16));
    if (!state) return nullptr;
    state->root = FrameNode_Create(nullptr);
    // The pointers start white, to be seen at once, and warm up to yellow.
    for (f32* colour : state->colours) colour[0] = colour[1] = colour[2] = 255.0f;
    return state;
}

Vector3d Towards(const Vector3d& from, const Vector3d& to) {
    Vector3d d;
    Vector3d_Sub(&d, &to, &from);
    Vector3d_Normalize(&d);
    return d;
}

// facing = blend(facing, blend(wanted, view, weight), rate), kept unit length.
void Blend(Vector3d* facing, const Vector3d& wanted, const Vector3d& view, f32 weight, f32 rate) {
    Vector3d target;
    Vector3d_Lerp(&target, &wanted, &view, weight);
    Vector3d_Normalize(&target);
    Vector3d_Lerp(facing, facing, &target, rate < 1.0f ? rate : 1.0f);
    if (Vector3d_LengthSquared(facing) < 1e-6f) *facing = target;
    Vector3d_Normalize(facing);
}

// Where an item's pointer leaves its text: beside its end for a list on the
// left of the screen, beside its start for one on the right, so that it
// runs toward the controller and never off the screen.
f32 PointerStartX(const FrontEndItem& item) {
    BitmapFont* font = Game_GetContext()->titleFont;
    if (item.pos[0] < 320.0f || !font || !item.text) return item.pos[0] + kTextGap;
    char text[FONT_TEXT_CHARS + 1];
    Text_GetByHash(item.text, 0, text, sizeof text);
    const bool small = (item.style & (1u << ITEMSTYLE_TEXTSMALL)) != 0;
    Font_SetScale(font, item.textScale * (small ? 2.0f / 3.0f : 1.0f));
    const f32 width = Font_GetTextWidth(font, "%s", text);
    const bool right = (item.style & (1u << ITEMSTYLE_TEXTRIGHT)) != 0;
    const bool centre = (item.style & (1u << ITEMSTYLE_TEXTCENTRE)) != 0;
    const f32 start = right ? item.pos[0] - width : (centre ? item.pos[0] - width / 2.0f : item.pos[0]);
    return start - kTextGap;
}

// The pointer of a screen item: 17 overlay segments from beside the item's
// text to its button, brightening toward yellow, fading along the way.
void AddPointer(ControllerState* state, const FrontEndItem& item, i32 index, FrameNode* button, ViewCamera* camera,
                FrameNode* eye, f32 dt) {
    f32* colour = state->colours[index];
    for (u32 c = 0; c < 3; ++c) colour[c] = Math_Lerp(colour[c], kPointer[c], 0.2f * dt);
    const f32 pixel[2] = {PointerStartX(item) * camera->width / 640.0f, item.pos[1] * camera->height / 480.0f};
    f32 nearPoint[3] = {}, farPoint[3] = {};
    Camera_GetPixelRay(camera, eye, nearPoint, farPoint, pixel);
    Vector3d eyePos, target, at;
    FrameNode_GetWorldPosition(eye, &eyePos);
    FrameNode_GetWorldPosition(button, &target);
    FrameNode_GetWorldAxes(eye, &at, nullptr);
    const Vector3d a = {nearPoint[0], nearPoint[1], nearPoint[2]}, b = {farPoint[0], farPoint[1], farPoint[2]};
    Vector3d ray, toButton;
    Vector3d_Sub(&ray, &b, &a);
    Vector3d_Sub(&toButton, &target, &eyePos);
    // The line starts on the item's ray at the button's depth.
    const f32 along = Vector3d_Dot(&ray, &at);
    const f32 t = along > 0.0f ? (Vector3d_Dot(&toButton, &at) - camera->nearPlane) / along : 0.0f;
    Vector3d start;
    Vector3d_Scale(&start, &ray, t);
    Vector3d_Add(&start, &start, &a);
    for (u32 s = 0; s < kSegments; ++s) {
        Vector3d p0, p1;
        Vector3d_Lerp(&p0, &start, &target, static_cast<f32>(s) / kSegments);
        Vector3d_Lerp(&p1, &start, &target, static_cast<f32>(s + 1) / kSegments);
        const f32 alpha = s == 0 ? 255.0f : (s <= 8 ? 127.0f : 64.0f);
        const f32 rgba[4] = {colour[0], colour[1], colour[2], alpha};
        const f32 from[3] = {p0.x, p0.y, p0.z}, to[3] = {p1.x, p1.y, p1.z};
        LineBuffer_AddLine(state->lines, from, to, rgba, rgba, 0);
    }
}

}  // namespace

void ControllerOptions_DrawLines(ViewCamera*, FrameNode*, void*) {
    if (g_options[0]) LineBuffer_Draw(g_options[0]->lines);
}

void ControllerOptions2_DrawLines(ViewCamera*, FrameNode*, void*) {
    if (g_options[1]) LineBuffer_Draw(g_options[1]->lines);
}

void ControllerOptions_Enter(void*) {
    GameContext* context = Game_GetContext();
    ReleaseState(&g_options[0], SCREEN_CONTROLLEROPTIONS);
    ControllerState* state = g_options[0] = NewState();
    if (!state) return;
    // The model hangs in front of the front end's camera.
    FrameNode_Attach(state->root, context->cameraChild);
    TakeModel(state, SCREEN_CONTROLLEROPTIONS, Vector3d{-0.2f, -1.0f, 9.0f});
    state->facing = Vector3d{0.0f, 0.0f, 1.0f};
    state->lines = LineBuffer_Create(500, 500);
    g_statics.typeShown = g_statics.typeToApply = PadMap_GetControllerType(context->lastPad);
    PoseModel(SCREEN_CONTROLLEROPTIONS, 3.0f / (g_statics.typeShown + 1.0f));
    context->onlyPad = static_cast<i8>(context->lastPad);
    context->lockOut = 0;
}

void ControllerOptions_Update(void* arg) {
    GameContext* context = Game_GetContext();
    ControllerState* state = g_options[0];
    const f32 dt = *static_cast<f32*>(arg);
    FrontEndScreen& screen = context->screens[SCREEN_CONTROLLEROPTIONS];
    g_statics.focus = screen.focus;
    const FrontEndItem* item = FrontEnd_GetFocusedItem();
    FrameNode* model = FrontEnd_GetScreenAnimFrame(SCREEN_CONTROLLEROPTIONS, 0);
    FrameNode* button = state && item ? Button(state, item->returnValue) : nullptr;
    if (button && model) {
        // The model turns its button toward the camera, which stands at
        // the root's origin looking along +z.
        Vector3d place, modelPlace;
        FrameNode_GetRelativePosition(button, state->root, &place);
        FrameNode_GetPosition(model, &modelPlace);
        const Vector3d eye = {0.0f, 0.0f, 0.0f};
        const Vector3d wanted = Towards(eye, place), view = Towards(eye, modelPlace);
        Blend(&state->facing, wanted, view, 0.6f, 5.0f * dt);
        const Vector3d up = {0.0f, 1.0f, 0.0f};
        FrameNode_SetOrientation(model, &state->facing, &up);
        if (g_statics.focus < static_cast<i32>(kPointerItems) && state->lines)
            AddPointer(state, *item, g_statics.focus, button, context->mainCamera, context->cameraChild, dt);
    }
    PoseModel(SCREEN_CONTROLLEROPTIONS, 3.0f / (g_statics.typeShown + 1.0f));
}

void ControllerOptions_Draw(void*) {
    GameContext* context = Game_GetContext();
    Camera_Clear(context->mainCamera, 1, 1);
    FrontEnd_RenderView(context->mainCamera, context->cameraChild, context->cameraFrame, ControllerOptions_DrawLines,
                        nullptr);
}

void ControllerOptions_Overlay(void*) {
    GameContext* context = Game_GetContext();
    BitmapFont* font = context->titleFont;
    if (!font) return;
    static constexpr u8 kColour[4] = {255, 155, 100, 255};
    char name[128];
    PadMap_GetControllerName(context->lastPad, name, sizeof name);
    Font_SetColour(font, kColour);
    Font_SetScale(font, 0.85f);
    Font_PrintfRight(font, 575.0f, 375.0f + Font_GetLineHeight(font) / 2.0f, "%s", name);
    const FrontEndScreen& screen = context->screens[SCREEN_CONTROLLEROPTIONS];
    if (screen.focus >= 0 && screen.focus < screen.itemCount)
        ControllerKeys_Draw(&screen.items[screen.focus], context->lastPad, g_statics.typeShown, kKeysX, kKeysY);
}

void ControllerOptions_Leave(void*) {
    GameContext* context = Game_GetContext();
    ReleaseState(&g_options[0], SCREEN_CONTROLLEROPTIONS);
    context->onlyPad = -1;
    PadMap_SetControllerType(context->lastPad, g_statics.typeToApply);
}

void ControllerOptions2_Enter(void*) {
    GameContext* context = Game_GetContext();
    ReleaseState(&g_options[1], SCREEN_CONTROLLEROPTIONS2);
    ControllerState* state = g_options[1] = NewState();
    if (!state) return;
    state->camera = FrameNode_Create(state->root);
    const Vector3d eye = {0.084f, -0.0756f, 10.1257f};
    state->facing = kTourRestFacing;
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    FrameNode_SetOrientation(state->camera, &state->facing, &up);
    FrameNode_SetPosition(state->camera, &eye);
    TakeModel(state, SCREEN_CONTROLLEROPTIONS2, kTourModelPlace);
    const u32 pad = context->lastPad < 4 ? context->lastPad : 4;
    PoseModel(SCREEN_CONTROLLEROPTIONS2, 0.2f * static_cast<f32>(pad));
    const i32 items = context->screens[SCREEN_CONTROLLEROPTIONS2].itemCount;
    state->lines = LineBuffer_Create(0, kSegments * static_cast<u32>(items > 0 ? items : 1));
    state->savedFov = Camera_GetFov(context->mainCamera);
}

void ControllerOptions2_Update(void* arg) {
    GameContext* context = Game_GetContext();
    ControllerState* state = g_options[1];
    const FrontEndScreen& screen = context->screens[SCREEN_CONTROLLEROPTIONS2];
    if (!state || screen.itemCount <= 0) return;
    const f32 dt = *static_cast<f32*>(arg);
    state->tourTimer += dt;
    while (state->tourTimer > kTourStep) {
        state->tourTimer -= kTourStep;
        state->tour = (state->tour + 1) % screen.itemCount;
    }
    FrameNode* button = Button(state, screen.items[state->tour].returnValue);
    if (!button) return;
    Vector3d eye, target;
    FrameNode_GetRelativePosition(state->camera, state->root, &eye);
    FrameNode_GetRelativePosition(button, state->root, &target);
    const Vector3d wanted = Towards(eye, target);
    Blend(&state->facing, wanted, kTourRestFacing, kTourStay, 10.0f * dt);
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    FrameNode_SetOrientation(state->camera, &state->facing, &up);
}

void ControllerOptions2_Draw(void*) {
    GameContext* context = Game_GetContext();
    ControllerState* state = g_options[1];
    if (!state) return;
    const FrontEndScreen& screen = context->screens[SCREEN_CONTROLLEROPTIONS2];
    Camera_SetFov(context->mainCamera, kTourFov);
    if (state->lines && state->tour < screen.itemCount) {
        if (FrameNode* button = Button(state, screen.items[state->tour].returnValue))
            AddPointer(state, screen.items[state->tour], state->tour, button, context->mainCamera, state->camera,
                       Process_GetDeltaTime());
    }
    FrontEnd_RenderView(context->mainCamera, state->camera, state->root, ControllerOptions2_DrawLines, nullptr);
}

// The keys of the control the tour shows, over the controller.
void ControllerOptions2_Overlay(void*) {
    GameContext* context = Game_GetContext();
    const ControllerState* state = g_options[1];
    const FrontEndScreen& screen = context->screens[SCREEN_CONTROLLEROPTIONS2];
    if (!state || state->tour >= screen.itemCount) return;
    ControllerKeys_Draw(&screen.items[state->tour], context->lastPad, PadMap_GetControllerType(context->lastPad),
                        kTourKeysX, kKeysY);
}

void ControllerOptions2_Leave(void*) {
    GameContext* context = Game_GetContext();
    if (g_options[1]) Camera_SetFov(context->mainCamera, g_options[1]->savedFov);
    ReleaseState(&g_options[1], SCREEN_CONTROLLEROPTIONS2);
}
