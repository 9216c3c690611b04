// Motion blocks and envelopes of ".lws" text.
#include <cstring>

#include "engine/scene/scene_internal.h"
#include "engine/scene/sceneparse.h"

namespace {

constexpr f32 kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr u32 kFirstScaleChannel = 6;

bool IsAngleChannel(u32 c) { return c >= 3 && c < 6; }

// An announced key count, or 0 when it cannot be stored.
i32 KeyCountOf(const char* token) {
    const i32 n = Scene_TokenInt(token);
    return n < 0 || static_cast<u32>(n) > SCENE_MAX_KEYS ? 0 : n;
}

bool Reserve(SceneMotionBlock* block, u32 count, SceneParser* parser) {
    if (count <= block->capacity) return true;
    u32 capacity = block->capacity ? block->capacity * 2 : 8;
    if (capacity < count) capacity = count;
    MotionKey* keys = Scene_Resize(block->keys, block->capacity, capacity);
    if (!keys) {
        parser->failed = true;
        return false;
    }
    block->keys = keys;
    block->capacity = capacity;
    return true;
}

// The key of the block at time t for one channel: appended, reused or
// inserted so that the keys stay ordered by time.
void MergeKey(SceneParser* parser, u32 channel, f32 value, f32 t) {
    SceneMotionBlock* block = &parser->motion;
    if (channel >= MOTION_CHANNELS) return;
    u32 at;
    if (block->count == 0 || t > block->keys[block->count - 1].time) {
        if (block->count >= SCENE_MAX_KEYS || !Reserve(block, block->count + 1, parser)) return;
        at = block->count++;
    } else if (block->count == 1) {
        at = 0;
    } else {
        f32 f;
        const u32 lo = Scene_FindKey(block->keys, block->count, t, &f);
        if (f == 1.0f) {
            at = lo + 1;
        } else if (f > 0.0f) {
            if (block->count >= SCENE_MAX_KEYS || !Reserve(block, block->count + 1, parser)) return;
            at = lo + 1;
            std::memmove(&block->keys[at + 1], &block->keys[at], (block->count - at) * sizeof(MotionKey));
            std::memset(&block->keys[at], 0, sizeof(MotionKey));
            ++block->count;
        } else {
            at = lo;
        }
    }
    MotionKey* key = &block->keys[at];
    key->time = t;
    key->value[channel] = value;
    key->mask |= 1u << channel;
}

// Channels a key was not given: 0 (scale 1) at the first key, later ones
// interpolated from the previous key toward the next key that has them.
void FillMissingChannels(SceneMotionBlock* block) {
    MotionKey* keys = block->keys;
    const u32 count = block->count;
    for (u32 c = 0; c < MOTION_CHANNELS; ++c) {
        const u32 bit = 1u << c;
        u32 next = 0;  // the nearest later key that was given the channel (count when none)
        for (u32 k = 0; k < count; ++k) {
            if (keys[k].mask & bit) continue;
            if (k == 0) {
                keys[k].value[c] = c >= kFirstScaleChannel ? 1.0f : 0.0f;
                continue;
            }
            if (next <= k) {
                next = k + 1;
                while (next < count && !(keys[next].mask & bit)) ++next;
            }
            const MotionKey& previous = keys[k - 1];
            if (next == count) {
                keys[k].value[c] = previous.value[c];
                continue;
            }
            const f32 span = keys[next].time - previous.time;
            const f32 f = span > 0.0f ? (keys[k].time - previous.time) / span : 0.0f;
            keys[k].value[c] = previous.value[c] + (keys[next].value[c] - previous.value[c]) * f;
        }
    }
}

void OldFormatLine(SceneParser* parser, const SceneLine* line) {
    SceneMotionBlock* block = &parser->motion;
    if (line->Is(0, "EndBehavior")) {
        SceneMotion_Close(parser);
        return;
    }
    if (block->line == 1) return;  // channel count
    if (block->line == 2) {
        block->expected = KeyCountOf(line->Get(1));
        Reserve(block, static_cast<u32>(block->expected) + 1, parser);
        return;
    }
    const i32 k = (block->line - 3) / 2;
    if (k >= block->expected || static_cast<u32>(k) >= block->capacity) return;
    MotionKey* key = &block->keys[k];
    if ((block->line - 3) % 2 == 0) {
        for (u32 c = 0; c < MOTION_CHANNELS; ++c) {
            const f32 v = Scene_TokenFloat(line->Get(1 + c));
            key->value[c] = IsAngleChannel(c) ? v * kDegreesToRadians : v;
        }
        key->mask = MOTIONKEY_COMPLETE;
    } else {
        key->time = Scene_FrameTime(parser, Scene_TokenFloat(line->Get(1)));
        block->count = static_cast<u32>(k) + 1;
    }
}

void NewFormatLine(SceneParser* parser, const SceneLine* line) {
    SceneMotionBlock* block = &parser->motion;
    if (block->line == 1) {
        block->channels = Scene_TokenInt(line->Get(1));
        return;
    }
    if (block->inEnvelope) {
        if (++block->envelopeLine == 1) return;  // key count
        if (line->Is(1, "Key")) {
            const f32 t = Scene_TokenFloat(line->Get(3)) - parser->scene->startTime;
            MergeKey(parser, static_cast<u32>(block->channel), Scene_TokenFloat(line->Get(2)), t);
        } else if (line->Is(1, "Behaviors")) {
            block->inEnvelope = false;
        }
        return;
    }
    if (line->Is(0, "Channel")) {
        block->channel = Scene_TokenInt(line->Get(1));
    } else if (line->Is(0, "{") && line->Is(1, "Envelope")) {
        block->inEnvelope = true;
        block->envelopeLine = 0;
    } else if (line->Is(0, "}") && block->channel == block->channels - 1) {
        SceneMotion_Close(parser);
        parser->skipLine = true;
    }
}

bool ReserveEnvelope(SceneParser* parser, u32 count) {
    SceneEnvelopeBlock* block = &parser->envelope;
    if (count <= block->capacity) return true;
    f32* values = Scene_Resize(block->values, block->capacity, count);
    if (values) block->values = values;
    f32* times = values ? Scene_Resize(block->times, block->capacity, count) : nullptr;
    if (!times) {
        parser->failed = true;
        return false;
    }
    block->times = times;
    block->capacity = count;
    return true;
}

void OldFormatEnvelopeLine(SceneParser* parser, const SceneLine* line) {
    SceneEnvelopeBlock* block = &parser->envelope;
    if (line->Is(0, "EndBehavior")) {
        SceneEnvelope_Close(parser);
        return;
    }
    if (block->line == 1) return;
    if (block->line == 2) {
        block->expected = KeyCountOf(line->Get(1));
        ReserveEnvelope(parser, static_cast<u32>(block->expected) + 1);
        return;
    }
    const i32 k = (block->line - 3) / 2;
    if (k >= block->expected || static_cast<u32>(k) >= block->capacity) return;
    if ((block->line - 3) % 2 == 0) {
        // Kept as read, not as 1 - value: the value is a dissolve (1 = gone)
        // in both formats, and drawing turns it into alpha = 1 - value.
        // Storing 1 - value as well would invert it twice and show a
        // dissolved item.
        const f32 v = Scene_TokenFloat(line->Get(1));
        block->values[k] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    } else {
        // The documented rule keeps the frame number as the key's time; here
        // it becomes seconds from the scene's start, like the motion keys,
        // because envelopes are evaluated at the scene time in seconds: a
        // frame number would play the envelope fps times too slowly.
        block->times[k] = Scene_FrameTime(parser, Scene_TokenFloat(line->Get(1)));
        block->count = static_cast<u32>(k) + 1;
    }
}

void NewFormatEnvelopeLine(SceneParser* parser, const SceneLine* line) {
    SceneEnvelopeBlock* block = &parser->envelope;
    if (block->line == 1) return;
    if (block->line == 2) {
        block->expected = KeyCountOf(line->Get(1));
        ReserveEnvelope(parser, static_cast<u32>(block->expected) + 1);
        return;
    }
    if (block->line >= block->expected + 3) {
        SceneEnvelope_Close(parser);
        return;
    }
    if (block->count >= block->capacity) return;
    block->values[block->count] = Scene_TokenFloat(line->Get(2));
    // Seconds, as the format writes them. The documented rule keeps the time
    // as read; here the scene's start time is taken off, as for this
    // format's motion keys, so that a dissolve or a light's intensity stays
    // in step with the motion of a scene that does not start at 0.
    block->times[block->count] = Scene_TokenFloat(line->Get(3)) - parser->scene->startTime;
    ++block->count;
}

}  // namespace

f32 Scene_FrameTime(const SceneParser* parser, f32 frame) {
    return frame / parser->scene->fps - parser->scene->startTime;
}

void SceneMotion_Open(SceneParser* parser, i32 target, bool boneTarget) {
    SceneMotion_Close(parser);
    parser->motion = SceneMotionBlock{};
    parser->motion.open = true;
    parser->motion.target = target;
    parser->motion.boneTarget = boneTarget;
}

u32 SceneMotion_Line(SceneParser* parser, const SceneLine* line) {
    SceneMotionBlock* block = &parser->motion;
    if (!block->open) return 0;
    ++block->line;
    if (parser->format == 1)
        OldFormatLine(parser, line);
    else if (parser->format == 3)
        NewFormatLine(parser, line);
    else
        SceneMotion_Close(parser);
    return 1;
}

void SceneMotion_Close(SceneParser* parser) {
    SceneMotionBlock* block = &parser->motion;
    if (!block->open) return;
    block->open = false;
    FillMissingChannels(block);
    MotionKey* keys = nullptr;
    if (block->count > 0) {
        keys = Scene_Resize(block->keys, block->capacity, block->count + 1);
        if (!keys) parser->failed = true;
    }
    if (!keys) {
        Mem_FreeAligned(block->keys);
        block->count = 0;
    }
    block->keys = nullptr;
    LwsScene* scene = parser->scene;
    MotionKey** targetKeys;
    u16* targetCount;
    if (block->boneTarget) {
        targetKeys = &scene->bones[block->target].keys;
        targetCount = &scene->bones[block->target].keyCount;
    } else {
        targetKeys = &scene->items[block->target].keys;
        targetCount = &scene->items[block->target].keyCount;
    }
    Mem_FreeAligned(*targetKeys);
    *targetKeys = keys;
    *targetCount = static_cast<u16>(block->count);
}

void SceneEnvelope_Open(SceneParser* parser, SceneEnvelopeKind kind, i32 item) {
    SceneEnvelope_Close(parser);
    parser->envelope = SceneEnvelopeBlock{};
    parser->envelope.kind = kind;
    parser->envelope.item = item;
}

u32 SceneEnvelope_Line(SceneParser* parser, const SceneLine* line) {
    SceneEnvelopeBlock* block = &parser->envelope;
    if (block->kind == SceneEnvelopeKind::None) return 0;
    ++block->line;
    if (parser->format == 1 && block->kind == SceneEnvelopeKind::Dissolve)
        OldFormatEnvelopeLine(parser, line);
    else if (parser->format == 3)
        NewFormatEnvelopeLine(parser, line);
    else
        SceneEnvelope_Close(parser);
    return 1;
}

void SceneEnvelope_Close(SceneParser* parser) {
    SceneEnvelopeBlock* block = &parser->envelope;
    if (block->kind == SceneEnvelopeKind::None) return;
    SceneItem* item = &parser->scene->items[block->item];
    f32** values;
    f32** times;
    u16* count;
    if (block->kind == SceneEnvelopeKind::Dissolve) {
        values = &item->dissolveValues;
        times = &item->dissolveTimes;
        count = &item->dissolveCount;
    } else {
        values = &item->intensityValues;
        times = &item->intensityTimes;
        count = &item->intensityCount;
    }
    Mem_FreeAligned(*values);
    Mem_FreeAligned(*times);
    if (block->count == 0) {  // no keys, no storage
        Mem_FreeAligned(block->values);
        Mem_FreeAligned(block->times);
        block->values = block->times = nullptr;
    }
    *values = block->values;
    *times = block->times;
    *count = static_cast<u16>(block->count);
    block->kind = SceneEnvelopeKind::None;
    block->values = block->times = nullptr;
}
