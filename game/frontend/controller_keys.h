#pragma once
// The keyboard keys of a control, for the controls screens: a controller
// shows the buttons, this names the keys of the same control.
#include "base/types.h"

struct FrontEndItem;

// The name of a keyboard key by its scan code in the current language, cut
// to the capacity; returns out, or null for a key the game's layouts do not
// use.
char* Key_GetName(u16 scanCode, char* out, u32 capacity);

// The keys of the control an item describes, its pad actions listed in its
// UserData0 ("2,3" for the two steering actions), on the pad's keyboard
// layout of the given type, joined by ", " into out ("Left, Right");
// an empty text when the item lists none. Returns out.
char* ControllerKeys_Describe(const FrontEndItem* item, u32 pad, u8 type, char* out, u32 capacity);

// "Keyboard: " and the keys of the item's control, centred on x at y, in
// the front end's main font; nothing when the item lists no actions.
void ControllerKeys_Draw(const FrontEndItem* item, u32 pad, u8 type, f32 x, f32 y);
