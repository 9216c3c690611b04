#pragma once
// The screens' own callbacks, gathered in the front end's callback table.
// Each takes the pointer the front end passes: the frame time for update and
// overlay, nothing for the others.
#include "base/types.h"

struct FrontEndItem;
struct FrontEndScreen;
struct FrameNode;
struct ViewCamera;

void Launch_Enter(void* arg);
void Launch_Update(void* arg);
void Launch_Draw(void* arg);
void Launch_Leave(void* arg);

// Mode, class and option screens.
void PlayGame_Enter(void* arg);
void Options_Enter(void* arg);
void Screen_SyncPicture(void* arg);
void Engine_Enter(void* arg);
void Engine_Leave(void* arg);
void Engine_Update(void* arg);
void GameOptions_Enter(void* arg);
void GameOptions_Update(void* arg);
void VehicleSetup_Update(void* arg);
void InfoPage_Enter(void* arg);
void InfoPage_Leave(void* arg);
void GameModes_Leave(void* arg);
void TimeGame_Leave(void* arg);
void MoneyGame_Leave(void* arg);

// Player select screens.
void PlayerSelect_Enter(void* arg);
void PlayerSelect_Leave(void* arg);
void PlayerSelect_Update(void* arg);
void PlayerSelect_Draw(void* arg);
void PlayerSelect_Overlay(void* arg);
void PlayerSelect2_Enter(void* arg);
void PlayerSelect2_Leave(void* arg);
void PlayerSelect2_Update(void* arg);
void PlayerSelect2_Draw(void* arg);
void PlayerSelect2_Overlay(void* arg);
// A joined player's character one step up (dir >= 1) or down, over the
// characters no joined player holds; 1 when it changed. The first screen
// stops at either end, the second goes round the eight.
u32 PlayerSelect_StepCharacter(i8 player, i8 dir);
u32 PlayerSelect2_StepCharacter(i8 player, i8 dir);

// Cup and level select.
void CupSelect_Enter(void* arg);
void CupSelect_Leave(void* arg);
void CupSelect_Update(void* arg);
void CupSelect_Overlay(void* arg);
void LevelSelect_Enter(void* arg);
void LevelSelect_Leave(void* arg);
void LevelSelect_Update(void* arg);
// The star of night mode while night is still locked.
void LevelSelect_Draw(void* arg);
void LevelSelect_Overlay(void* arg);
void LevelGrid_Enter(void* arg);
void LevelGrid_Overlay(void* arg);
void LevelSelect2_Leave(void* arg);
void LevelSelect2_Update(void* arg);
void LevelSelect3_Leave(void* arg);
void LevelSelect3_Update(void* arg);
// 1 when index is no item of the current screen or its level is locked.
u32 LevelGrid_IsLocked(u32 index);

// Player select 3D screens.
void PlayerSelect3D_Enter(void* arg);
void PlayerSelect3D_Leave(void* arg);
void PlayerSelect3D_Update(void* arg);
void PlayerSelect3D_Draw(void* arg);
void PlayerSelect3D_Overlay(void* arg);
void PlayerSelect3D2_Load(void* arg);
void PlayerSelect3D2_Free(void* arg);
void PlayerSelect3D2_Enter(void* arg);
void PlayerSelect3D2_Leave(void* arg);
void PlayerSelect3D2_Update(void* arg);
void PlayerSelect3D2_Draw(void* arg);
void PlayerSelect3D2_Overlay(void* arg);
// A joined player's vehicle one step on (dir >= 1) or back, round the
// showroom, over the vehicles no other joined player holds; 1 when it changed.
u32 PlayerSelect3D2_StepVehicle(i8 player, i8 dir);

// Controller options, sound options, quit and podium.
void ControllerOptions_Enter(void* arg);
void ControllerOptions_Leave(void* arg);
void ControllerOptions_Update(void* arg);
void ControllerOptions_Draw(void* arg);
void ControllerOptions_Overlay(void* arg);
void ControllerOptions2_Overlay(void* arg);
void ControllerOptions2_Enter(void* arg);
void ControllerOptions2_Leave(void* arg);
void ControllerOptions2_Update(void* arg);
void ControllerOptions2_Draw(void* arg);
// The camera draw hooks of the two screens: their pointer lines.
void ControllerOptions_DrawLines(ViewCamera* camera, FrameNode* eye, void* user);
void ControllerOptions2_DrawLines(ViewCamera* camera, FrameNode* eye, void* user);
void SoundOptions_Enter(void* arg);
void SoundOptions_Leave(void* arg);
void SoundOptions_Update(void* arg);
void SoundOptions_Draw(void* arg);
void QuitGame_Update(void* arg);
void QuitGame_Overlay(void* arg);
void Podium_Load(void* arg);
void Podium_Free(void* arg);
void Podium_Enter(void* arg);
void Podium_Leave(void* arg);
void Podium_Update(void* arg);

// Shared by the screens: the current screen and a screen's result (-1 for
// an id out of range), and an item's UserData n or null.
FrontEndScreen* Screen_Current();
i32 Screen_GetResult(i32 screen);
// The engine class chosen on the Engine screen, 0..2.
u32 Screen_GetEngineClass();
const char* Item_GetUserData(const FrontEndItem* item, u32 n);
