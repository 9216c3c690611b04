#pragma once
// The HUD's records, shared by its modules: the layout of each player, the
// values of each racer that a frame shows, and the frame's blips.
#include "base/types.h"
#include "engine/core/config.h"
#include "game/race/world/hud.h"
#include "game/race/world/minimap.h"

struct AnimInstance;
struct LwsScene;
struct ViewCamera;

constexpr u32 HUD_PLACES = 8;
constexpr u32 HUD_CHARACTERS = 24;
constexpr u32 HUD_RACERS = 16;
constexpr f32 HUD_TEXT_SCALE = 0.65f;

enum HudGauge : u32 { GAUGE_DAMAGE, GAUGE_NITRO, GAUGE_TEMPERATURE, GAUGE_WATER, GAUGE_SPEEDO, HUD_GAUGES };
enum HudAnim : u32 { ANIM_TAXI_METER, ANIM_PANIC_METER, ANIM_WATER_BOTTLE, ANIM_DIR_ARROW, ANIM_DIRT_METER, HUD_ANIMS };

// A position in the view's 640 x 480 frame and a scale.
struct HudPos {
    f32 x, y, z;
};

struct HudData {
    f32 hudOffset[2];
    const f32* viewport;      // the player's x, y, width, height (fractions)
    const f32* viewOrigin;    // the player's origin in 640 x 480 units
    FrameNode* gaugeRoot;
    FrameNode* gaugeNodes[HUD_GAUGES];
    LwsScene* gauges[HUD_GAUGES];
    FrameNode* animNodes[HUD_ANIMS];
    AnimInstance* anims[HUD_ANIMS];
    FrameNode* arrowPivot;
    HudPos damageTextPos, nitroTextPos, temperaturePos, waterGaugePos, speedoPos, weaponPos, weaponTextPos;
    ImageQuad* positionImages[HUD_PLACES];
    HudPos positionPos;
    ImageQuad *titleImage, *timeImage, *standingsStarImage, *scoreImage;
    ImageQuad* characterIcons[HUD_CHARACTERS];
    ImageQuad* background;
    HudPos backgroundPos, markerPos;
    f32 barLength;
    f32 markerOffsets[HUD_RACERS];
    ImageQuad* starImage;
    HudPos starPos, starNumPos;
    HudPos lapTitlePos, lap1Pos, lap2Pos, lap3Pos, lap1IconPos, lap2IconPos, lap3IconPos;
    HudPos wrongWayPos, completePos, standingsPos;
    f32 fov;
    f32 textScale;
    f32 flashValue, flashTimer;
    f32 wrongWayBlink;
    MiniMap minimap;
    HudPos timeRemainingPos, totalTimeRemainingPos, totalTimeInGamePos, missionTargetAmountPos, missionsCompletedPos,
        taxiMeterTextPos;
    u8 timeRemainingColour[4], timeRemainingUrgentColour[4], totalTimeRemainingColour[4], totalTimeInGameColour[4],
        missionTargetAmountColour[4], missionsCompletedColour[4], taxiMeterTextColour[4];
};

struct HudBlip {
    u32 icon;
    FrameNode* node;
    f32 sequence;  // the count after it was added: 1 for the first
    u32 kind;      // 0 blip, 1 marker
};

struct HudState {
    HudData* players[HUD_PLAYERS];
    FrameNode* frame;  // the gauge pass's camera frame
    ImageQuad* separator;
    i32 separatorWidth;
    BitmapFont* font;
    BitmapFont* timerFont;
    BitmapFont* meterFont;
    ImageQuad* fade;  // white, over a view whose kart is being put back
    HudBlip blips[HUD_MAX_BLIPS];
    u32 blipCount;
};

// What the HUD shows of one racer in a frame.
struct HudRacer {
    u32 present;
    f32 speed;
    f32 speedFraction;  // of the top speed
    f32 damage;         // 0..100
    u32 nitroLevel;     // 0: no turbo held, else its level + 1
    f32 temperature, water;
    u32 stars;
    u32 completedLaps;
    f32 fastestLap, previousLap, currentLap;
    u32 place;  // 0 for the leader
    ImageQuad* weaponImage;
    u32 weaponCount;
    f32 wrongWayTime;
    f32 resetFade;
    u32 timedMission;
    f32 missionTimeLeft, panic, fare, totalTimeRemaining, totalTimeInGame, waterBottle, dirt;
    u32 missionsCompleted;
    u32 arrowOn;
    f32 arrowAngle;
    u32 hasProgress;  // passed a waypoint
    f32 lapPosition;  // 0..1 along the lap
    u32 character;
};

// Everything one HUD frame draws from.
struct HudFrame {
    u32 gameType;
    f32 dt;
    u32 paused;
    u32 resultsActive;
    f32 attractTime;
    u32 afterCountdown;
    f32 trackTime;
    f32 moneyTarget;
    u32 racerCount;
    HudRacer racers[HUD_RACERS];
    ViewCamera* cameras[HUD_PLAYERS];  // the human views' cameras, null when absent
    u32 viewRacer[HUD_PLAYERS];        // index into racers, HUD_RACERS for none
    u32 viewCount;
    f32 viewport[HUD_PLAYERS][4];  // x, y, width, height as fractions of the screen
    f32 origin[HUD_PLAYERS][2];    // in 640 x 480 units
};

HudState* Hud_GetState();
// The player's layout from its section of the open file.
HudData* Hud_ReadPlayer(ConfigFile* cfg, u32 slot);
void Hud_FreePlayer(HudData* hud);

// The frame as the race stands.
void Hud_GatherFrame(HudFrame* frame);
// The gauge nodes on (or off) the gauge root.
void Hud_AttachGauges(HudData* hud, u32 attached);
// The gauges' and meters' scene times for the racer.
void Hud_UpdateGauges(HudData* hud, const HudRacer* racer, const HudFrame* frame);
// The gauge pass of one view through its camera, then its minimap.
void Hud_RenderGauges(u32 slot, ViewCamera* camera, const HudFrame* frame);
// The whole HUD of a frame: every view's gauges and minimap, the 2D HUD
// over them; the blip list is emptied after.
void Hud_RenderFrame(const HudFrame* frame);
// One player's 2D HUD.
void Hud_DrawPlayer(u32 slot, const HudRacer* racer, const HudFrame* frame);
// The kart's own part of its view, unless the race is paused: the wrong-way
// message blinks after two seconds the wrong way, and the view fades to
// white while the kart is put back.
void Truck_DrawResetFade(u32 slot, HudData* hud, const HudRacer* racer, const HudFrame* frame);
// The separator between the views and the standings bar with its markers.
void Hud_DrawSeparator(u32 views);
void Hud_DrawStandings(const HudFrame* frame, u32 views);

// Text and images at positions of the player's view.
void Hud_DrawText(HudData* hud, const char* text, f32 x, f32 y, u32 centred, u32 rightAligned);
void Hud_DrawTextCentredInView(HudData* hud, const char* text, f32 y);
void Hud_DrawImage(HudData* hud, ImageQuad* image, f32 x, f32 y, f32 scale);
// The localised text of the key.
const char* Hud_Text(const char* key);
