#pragma once
// The game's menu input: queries over the four pads (pad 255: any of them)
// that read each action's fixed default code and honour the front end's
// input gates.
#include "base/types.h"

constexpr u8 PAD_ANY = 255;

u32 Pad_AcceptPressed(u8 pad);
u32 Pad_Action5Pressed(u8 pad);
u32 Pad_Action6Pressed(u8 pad);
u32 Pad_BackPressed(u8 pad);
u32 Pad_UpPressed(u8 pad);
u32 Pad_DownPressed(u8 pad);
u32 Pad_LeftPressed(u8 pad);
u32 Pad_RightPressed(u8 pad);
u32 Pad_StickLeft(u8 pad);
u32 Pad_StickRight(u8 pad);
u32 Pad_StickUp(u8 pad);
u32 Pad_StickDown(u8 pad);
u32 Pad_StartPressed(u8 pad);
// Accept on pad 0, 1, 2 or 3, asked in that order: what ends the attract demo.
u32 Pad_AnyPadAccept();
// A key of the keyboard or a button of any pad went down this frame, whatever
// the pad gates say: what keeps the title from starting the attract demo.
u32 Pad_AnyKeyPressed();
u32 Pad_PauseRequestCount(u8 pad);
u32 Pad_AnyPauseRequest();
