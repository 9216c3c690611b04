#pragma once
// The game context: the one record of front-end and game state that the
// front end, the race's menus and the memory-card screens share. It lives
// from the game's start-up to the end of the program.
#include "base/types.h"
#include "game/frontend/slidelist.h"

struct AnimInstance;
struct BitmapFont;
struct FrameNode;
struct ImageQuad;
struct LwsScene;
struct Process;
struct Sound;
struct ViewCamera;

constexpr u32 LOADING_PICTURES = 12;
constexpr u32 LOADING_TYPES = 5;
constexpr u32 GAME_PATH_CHARS = 260;
constexpr u32 FRONTEND_SCREENS = 38;
constexpr u32 FRONTEND_HISTORY = 16;
constexpr u32 FRONTEND_MAX_ITEMS = 256;
constexpr u32 FRONTEND_SECONDARY = 10;
constexpr u32 FRONTEND_USERDATA = 10;
constexpr u32 FRONTEND_SOUNDS = 34;
constexpr u32 GAME_ENTRIES = 24;
constexpr u32 GAME_ENTRY_CHARS = 128;
constexpr u32 GAME_TEXT_FONTS = 4;
constexpr u32 GAME_RACE_SLOTS = 16;
constexpr u32 GAME_PLAYERS = 4;
constexpr u32 GAME_SELECT_SLOTS = 8;  // race slots the player-select screens fill

struct FrontEndItem {
    u32 style;  // bit n: item style n
    f32 pos[2];
    u32 text;  // text-table hash; 0: no text
    i32 link;  // screen id, -1: none
    i32 cardMode;
    i32 returnValue;
    f32 imagePos[2];
    char* imageName;
    ImageQuad* image;
    u32 locked;
    i32 sound, soundHi;
    f32 hoverTimer;
    f32 secondaryPos[FRONTEND_SECONDARY][2];
    f32 secondarySize[FRONTEND_SECONDARY][2];
    char* secondaryName[FRONTEND_SECONDARY];
    ImageQuad* secondaryImage[FRONTEND_SECONDARY];
    char* userData[FRONTEND_USERDATA];
    f32 bobLo[2], bobHi[2];
    f32 scaleLo, scaleHi;
    f32 fadeLo, fadeHi;
    f32 dullLo, dullHi;
    f32 timer;
    f32 fade, dull, iconDull, textScale, imageScale;
    f32 bobTarget[2], bobOffset[2];
};

struct ScreenAnim {
    FrameNode* frame;
    AnimInstance* anim;
};

struct FrontEndScreen {
    i32 id;  // -1 when the configuration has no section for the screen
    u32 noScene;
    FrameNode* sceneFrame;
    LwsScene* scene;
    char* sceneName;
    f32 time;
    f32 titlePos[2];
    u32 titleUseXPos;
    f32 titleScale;
    u32 titleText;
    u32 infoText;
    f32 backColour[3];
    u32 fadeEntry;
    f32 fade;
    u32 horizontal;
    u32 isStatic;
    u32 override;
    FrontEndItem* items;
    i32 itemCount;
    i32 focus;
    char* textFile;
    SlideList slides;
    u32 staticText, indexedText;
    ScreenAnim* anims;
    i32 animCount;
    i32 result;
};

struct GameContext {
    ViewCamera* mainCamera;
    FrameNode* cameraFrame;
    FrameNode* cameraChild;
    BitmapFont* defaultFont;
    BitmapFont* titleFont;
    BitmapFont* textFonts[GAME_TEXT_FONTS];

    // Loading screens.
    char loadingPaths[LOADING_PICTURES][GAME_PATH_CHARS];
    char loadingTextFile[1024];
    SlideList loadingText;
    ImageQuad* loadingPicture;
    ImageQuad* loadingBackdrop;  // black behind a track's picture
    u32 loadingPictureIndex;
    ImageQuad* loadingFrame;
    ImageQuad* loadingBar;
    ImageQuad* loadingIndicator;
    f32 loadingFramePos[2], loadingFrameSize[2];
    f32 loadingBarPos[2], loadingBarSize[2];
    i32 loadingDataSize[LOADING_TYPES];
    ImageQuad* overlayImage;  // no key names one: never loaded
    u32 overlayOn;

    f32 effectsVolume, musicVolume;
    u32 soundSwitch;  // the sound options' two-way switch

    // Front end.
    FrontEndScreen screens[FRONTEND_SCREENS];
    i32 currentScreen, nextScreen;
    i32 history[FRONTEND_HISTORY];
    Process* updateResult;
    char entries[GAME_ENTRIES][GAME_ENTRY_CHARS];
    u32 entryCount;
    Sound* sounds[FRONTEND_SOUNDS];
    Sound* music;
    u32 musicWanted, musicStarted;
    char* backgroundName;
    FrameNode* backgroundFrame;
    LwsScene* backgroundScene;
    LwsScene* attachedScene;
    FrameNode* attachedFrame;
    ImageQuad* fadeImage;
    char* infoBarName;
    ImageQuad* infoBar;
    char* starName;
    ImageQuad* starGraphic;
    char* lockName;
    ImageQuad* lockGraphic;
    char* unknownName;
    ImageQuad* unknownGraphic;
    char* reverseName;
    ImageQuad* reverseGraphic;
    f32 starPos[2], starCountPos[2];
    u32 starCountPosGiven;
    i32 starCountJustify;
    f32 starCountScale;
    char frontEndDir[64];
    i32 lockOffsetX, lockOffsetY;
    char infoOverride[64];  // replaces the star count when not empty

    // Input gates of the pad queries.
    u32 inputBlocked;
    i8 onlyPad;  // -1: any pad
    u32 lockOut;
    u8 padLocks[GAME_PLAYERS];
    u8 lastPad;

    // Per race slot, as the player-select screens left it: the character
    // (255: none) and the pad (255: none).
    u8 playerEntry[GAME_SELECT_SLOTS];
    u8 playerPad[GAME_SELECT_SLOTS];
    u32 slotComputer[GAME_RACE_SLOTS];  // non-zero: the slot is not a person's
    u32 frontEndRan;
};

// Null before the start-up and after the start-up process ended.
GameContext* Game_GetContext();
// Installs the record (the start-up; tests install their own).
void Game_SetContext(GameContext* context);
