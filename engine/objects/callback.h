#pragma once
// Named callbacks: object types register their functions under names such
// as "AnimPath_Update", and object descriptions name them. A name is known
// only by its hash (case folded). Each function keeps its own signature: the
// registry stores its kind with it and a lookup of another kind finds
// nothing, so no function is ever called through a foreign type.
#include "base/types.h"

struct GameObject;
struct ObjectParams;

// The four object callbacks; the object comes first.
using ObjectConstructor = void (*)(GameObject* object, ObjectParams* params);
using ObjectDestructor = void (*)(GameObject* object);
using ObjectUpdate = void (*)(GameObject* object, f32 seconds);
// side 0: the object is the event's first party; 1: its second.
using ObjectCollision = void (*)(GameObject* object, GameObject* other, u32 side);
// A message from one object to another; the object type that sends it
// defines the message record.
struct ObjectMessage;
using ObjectMessageHandler = void (*)(GameObject* object, void* record, const ObjectMessage* message);
// A weapon's fire callback ("MachineGun_Fire"): the firing object; both
// words are 0.
using ObjectFire = void (*)(GameObject* object, u32 unusedA, u32 unusedB);

enum CallbackKind : u32 {
    CALLBACK_CONSTRUCTOR = 1,
    CALLBACK_DESTRUCTOR,
    CALLBACK_UPDATE,
    CALLBACK_COLLISION,
    CALLBACK_MENU,  // the in-race menus' callbacks
    CALLBACK_MESSAGE,
    CALLBACK_FIRE,
};

// The kind of each callback type; a new kind of named callback adds a value
// above and a specialisation here.
template <typename F>
struct CallbackKindOf;
template <>
struct CallbackKindOf<ObjectConstructor> {
    static constexpr CallbackKind value = CALLBACK_CONSTRUCTOR;
};
template <>
struct CallbackKindOf<ObjectDestructor> {
    static constexpr CallbackKind value = CALLBACK_DESTRUCTOR;
};
template <>
struct CallbackKindOf<ObjectUpdate> {
    static constexpr CallbackKind value = CALLBACK_UPDATE;
};
template <>
struct CallbackKindOf<ObjectCollision> {
    static constexpr CallbackKind value = CALLBACK_COLLISION;
};
template <>
struct CallbackKindOf<ObjectMessageHandler> {
    static constexpr CallbackKind value = CALLBACK_MESSAGE;
};
template <>
struct CallbackKindOf<ObjectFire> {
    static constexpr CallbackKind value = CALLBACK_FIRE;
};

using CallbackFunction = void (*)();

struct CallbackEntry {
    u32 nameHash;  // Hash_String(name, 0, 1)
    CallbackKind kind;
    CallbackFunction function;  // stored as the kind's type, converted back before a call
};

void Callback_Init();
void Callback_Shutdown();
// 0 when the registry is not started or has no room.
u32 Callback_RegisterKind(const char* name, CallbackKind kind, CallbackFunction function);
// The function of the first entry registered under the name with that kind;
// null for an unknown name, a null or empty name, or another kind.
CallbackFunction Callback_FindKind(const char* name, CallbackKind kind);

template <typename F>
u32 Callback_Register(const char* name, F function) {
    return Callback_RegisterKind(name, CallbackKindOf<F>::value, reinterpret_cast<CallbackFunction>(function));
}

template <typename F>
F Callback_Find(const char* name) {
    return reinterpret_cast<F>(Callback_FindKind(name, CallbackKindOf<F>::value));
}
