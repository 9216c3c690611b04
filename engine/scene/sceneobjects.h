#pragma once
// Objects from a scene: every node of a level scene named after an object
// description, an underscore and a suffix ("Cone_01") becomes an object made
// from "<folder>\<description>.cfg". While an object is made for a node, the
// node is the spawn frame at which the object's type places it.
#include "base/types.h"
#include "engine/objects/gameobject.h"

// Gets each named node and its base name first; non-zero: the node is done.
using SceneNodeHook = u32 (*)(FrameNode* node, const char* baseName);

// 0 when the scene cannot be read (nothing is made).
u32 Object_LoadSceneObjects(const char* sceneName, const char* folder, ObjectPool* pool);
void Object_SetSceneNodeHook(SceneNodeHook hook);
FrameNode* Object_GetSpawnFrame();
void Object_SetSpawnFrame(FrameNode* frame);
// The object at the spawn frame's world place and orientation, its body added
// to the world there and to the pick list, its frame under the root frame.
void Object_PlaceAtSpawnFrame(GameObject* object);
