#pragma once
// The ".lws" text parser's state, shared by the line rules and the readers
// of motion blocks and envelopes.
#include "base/types.h"
#include "engine/scene/scene.h"

constexpr u32 SCENE_MAX_TOKENS = 20;

// One split line: tokens past the count read as empty texts.
struct SceneLine {
    const char* raw;  // the line as read
    char* token[SCENE_MAX_TOKENS];
    u32 count;
    const char* Get(u32 i) const { return i < count && token[i] ? token[i] : ""; }
    bool Is(u32 i, const char* word) const;
};

// A motion block being read into its own key array.
struct SceneMotionBlock {
    bool open;
    bool boneTarget;
    i32 target;  // item or bone index
    i32 line;    // lines read since the opening keyword
    i32 expected;  // announced key count (old format)
    i32 channels;
    i32 channel;
    bool inEnvelope;
    i32 envelopeLine;
    MotionKey* keys;
    u32 count;
    u32 capacity;
};

enum class SceneEnvelopeKind { None, Dissolve, Intensity };

struct SceneEnvelopeBlock {
    SceneEnvelopeKind kind;
    i32 item;
    i32 line;
    i32 expected;
    f32* values;
    f32* times;
    u32 count;
    u32 capacity;
};

struct SceneParser {
    LwsScene* scene;
    i32 format;  // 1 old, 3 new
    i32 firstFrame;
    i32 lastFrame;
    bool itemOpen;  // items[itemCount] is being read
    i32 lastBone;   // of the open item, -1 when none
    bool skipLine;
    bool failed;  // memory ran out
    u32* parents;  // per item: 0, or a type in bits 28..31 and a number in bits 0..15
    u32* boneParents;
    i32* boneOwners;  // item of each bone
    u32 boneCapacity;
    SceneMotionBlock motion;
    SceneEnvelopeBlock envelope;
};

// Decimal values of tokens; a missing or bad token reads as 0.
i32 Scene_TokenInt(const char* token);
f32 Scene_TokenFloat(const char* token);
// Seconds from the scene start of a frame number.
f32 Scene_FrameTime(const SceneParser* parser, f32 frame);

void SceneMotion_Open(SceneParser* parser, i32 target, bool boneTarget);
// 1 when an open block took the line.
u32 SceneMotion_Line(SceneParser* parser, const SceneLine* line);
// Fills the missing channels and hands the keys to the target.
void SceneMotion_Close(SceneParser* parser);

void SceneEnvelope_Open(SceneParser* parser, SceneEnvelopeKind kind, i32 item);
u32 SceneEnvelope_Line(SceneParser* parser, const SceneLine* line);
void SceneEnvelope_Close(SceneParser* parser);

// After the last line: end keys, parents and bone parents resolved.
void SceneParse_Finish(SceneParser* parser);
