// One player's HUD layout from its section of the layout file.
#include <cstdio>
#include <initializer_list>

#include "engine/core/memory.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "game/frontend/gamestate.h"
#include "game/race/world/hud_internal.h"

namespace {

// Reads keys from one player's section of the open file. Sub picks the sub-section and the reads
// after it take their keys from there, so Sub has to come before the reads it covers. section is
// only pointed to and must outlive the reader.
struct Reader {
    ConfigFile* cfg;
    const char* section;

    void Sub(const char* name) const {
        Cfg_SetSection(cfg, section);
        Cfg_SetSubSection(cfg, name);
    }
    // A key that can't be read leaves out untouched. In a freshly cleared layout that means
    // position 0, 0 and scale 0, and DrawMissionMeters hides the fare on such a zero scale.
    void Pos(const char* key, HudPos* out) const {
        f32 v[3] = {0.0f, 0.0f, 0.0f};
        if (Cfg_GetVector3(cfg, key, v)) *out = {v[0], v[1], v[2]};
    }
    // "r,g,b" with an optional alpha.
    void Colour(const char* key, u8 out[4]) const { Cfg_GetRGBA8(cfg, key, out); }
    // A missing key and an empty name both give null, so a layout can leave an image out.
    ImageQuad* Image(const char* key) const {
        char name[256];
        return Cfg_GetString(cfg, key, name, sizeof(name)) && name[0] ? Image_Load(name, 1) : nullptr;
    }
    // An image with its style and alpha keys.
    ImageQuad* StyledImage(const char* key, const char* styleKey, const char* alphaKey) const {
        ImageQuad* image = Image(key);
        if (image == nullptr) return nullptr;
        // Only 1 and 2 change the blend mode; any other value keeps what Image_Load gave the
        // image.
        i32 style = 0;
        Cfg_GetInt(cfg, styleKey, &style);
        if (style == 1) Image_SetBlendMode(image, IMAGE_BLEND_ALPHA);
        if (style == 2) Image_SetBlendMode(image, IMAGE_BLEND_ADD);
        f32 alpha = 0.0f;
        // The alpha is set only when the key was read; otherwise the 0 it starts from would make
        // the image invisible.
        if (Cfg_GetFloat(cfg, alphaKey, &alpha)) Image_SetAlpha(image, alpha);
        return image;
    }
    // Without a file name both the node and the scene stay null, and a null speedometer makes
    // DrawSpeedAndWeapon leave out the speed. The node is made first because the scene is loaded
    // onto it, and gaugeRoot has to exist by then as its parent.
    void Gauge(HudData* hud, HudGauge gauge, const char* key) const {
        char name[256];
        if (!Cfg_GetString(cfg, key, name, sizeof(name)) || name[0] == 0) return;
        hud->gaugeNodes[gauge] = FrameNode_Create(hud->gaugeRoot);
        hud->gauges[gauge] = Scene_Load(name, hud->gaugeNodes[gauge], SCENE_LOAD_NO_CACHE);
    }
    void Anim(HudData* hud, HudAnim anim, const char* key) const {
        char name[256];
        if (!Cfg_GetString(cfg, key, name, sizeof(name)) || name[0] == 0) return;
        hud->animNodes[anim] = FrameNode_Create(hud->gaugeRoot);
        hud->anims[anim] = AnimInstance_Load(name, "ANIM", hud->animNodes[anim], nullptr);
    }
};

void ReadImages(const Reader& r, HudData* hud) {
    char key[32], style[32], alpha[32];
    r.Sub("Position");
    // The file counts places from 0 as HudRacer::place does, so PositionFile0 is the leader's
    // image and PositionFile7 that of the eighth.
    for (u32 p = 0; p < HUD_PLACES; ++p) {
        std::snprintf(key, sizeof(key), "PositionFile%u", p);
        std::snprintf(style, sizeof(style), "PositionStyle%u", p);
        std::snprintf(alpha, sizeof(alpha), "PositionAlpha%u", p);
        hud->positionImages[p] = r.StyledImage(key, style, alpha);
    }
    r.Pos("PositionPos", &hud->positionPos);
    r.Sub("Standings");
    hud->titleImage = r.Image("TitleFile");
    hud->timeImage = r.Image("TimeFile");
    // StarFile is also a key under Star below; the sub-section chosen by Sub keeps the two images
    // apart.
    hud->standingsStarImage = r.Image("StarFile");
    hud->scoreImage = r.Image("ScoreFile");
    for (u32 c = 0; c < HUD_CHARACTERS; ++c) {
        std::snprintf(key, sizeof(key), "IconFile%u", c);
        hud->characterIcons[c] = r.Image(key);
    }
    r.Sub("Map");
    hud->background = r.StyledImage("BackgroundFile", "BackgroundStyle", "BackgroundAlpha");
    if (hud->background) r.Pos("BackgroundPos", &hud->backgroundPos);
    r.Pos("MarkerPos", &hud->markerPos);
    Cfg_GetFloat(r.cfg, "Length", &hud->barLength);
    r.Sub("Star");
    hud->starImage = r.StyledImage("StarFile", "StarStyle", "StarAlpha");
    r.Pos("StarPos", &hud->starPos);
    r.Pos("StarNumPos", &hud->starNumPos);
}

void ReadMission(const Reader& r, HudData* hud) {
    r.Sub("Mission");
    r.Pos("timeRemainingPos", &hud->timeRemainingPos);
    r.Colour("timeRemainingColour", hud->timeRemainingColour);
    r.Colour("timeRemainingUrgentColour", hud->timeRemainingUrgentColour);
    r.Pos("totalTimeRemainingPos", &hud->totalTimeRemainingPos);
    r.Colour("totalTimeRemainingColour", hud->totalTimeRemainingColour);
    r.Pos("totalTimeInGamePos", &hud->totalTimeInGamePos);
    r.Colour("totalTimeInGameColour", hud->totalTimeInGameColour);
    r.Pos("missionTargetAmountPos", &hud->missionTargetAmountPos);
    r.Colour("missionTargetAmountColour", hud->missionTargetAmountColour);
    r.Pos("missionsCompletedPos", &hud->missionsCompletedPos);
    r.Colour("missionsCompletedColour", hud->missionsCompletedColour);
    r.Anim(hud, ANIM_TAXI_METER, "taxiMeterAnim");
    r.Anim(hud, ANIM_PANIC_METER, "panicMeterAnim");
    r.Anim(hud, ANIM_WATER_BOTTLE, "waterBottleAnim");
    r.Anim(hud, ANIM_DIR_ARROW, "dirArrowAnim");
    // The pivot is looked up inside the loaded arrow, so without an arrow animation it stays null.
    if (hud->anims[ANIM_DIR_ARROW]) {
        hud->arrowPivot = Scene_FindNumberedItem(AnimInstance_GetTrack(hud->anims[ANIM_DIR_ARROW]), "pivot", 0);
    }
    r.Anim(hud, ANIM_DIRT_METER, "dirtMeterAnim");
    r.Pos("taxiMeterTextPos", &hud->taxiMeterTextPos);
    r.Colour("taxiMeterTextColour", hud->taxiMeterTextColour);
}

}  // namespace

// Builds a zeroed layout and fills it sub-section by sub-section; what the game options leave out
// stays null or 0. The caller owns the result and gives it back through Hud_FreePlayer. Null means
// that there was no memory for it.
HudData* Hud_ReadPlayer(ConfigFile* cfg, u32 slot) {
    auto* hud = static_cast<HudData*>(Mem_CallocAligned(sizeof(HudData), 16));
    if (hud == nullptr) return nullptr;
    char section[16] = "HudData";
    // Slot 0 reads "HudData" with no number and the others count from 2: slot 1 is "HudData2",
    // slot 3 "HudData4".
    if (slot > 0) std::snprintf(section, sizeof(section), "HudData%u", slot + 1);
    const Reader r = {cfg, section};
    hud->gaugeRoot = FrameNode_Create(nullptr);
    hud->textScale = HUD_TEXT_SCALE;
    r.Sub("Offsets");
    Cfg_GetVector2(cfg, "HudOffset", hud->hudOffset);
    if (GameData_GetUseDamage()) {
        r.Sub("Damage");
        r.Gauge(hud, GAUGE_DAMAGE, "DamageLws");
        r.Pos("DamageTextPos", &hud->damageTextPos);
    }
    if (GameData_GetUseNitro()) {
        r.Sub("Nitro");
        r.Gauge(hud, GAUGE_NITRO, "NitroLws");
        r.Pos("NitroTextPos", &hud->nitroTextPos);
    }
    ReadImages(r, hud);
    r.Sub("Lap");
    r.Pos("LapTitlePos", &hud->lapTitlePos);
    r.Pos("Lap1Pos", &hud->lap1Pos);
    r.Pos("Lap2Pos", &hud->lap2Pos);
    r.Pos("Lap3Pos", &hud->lap3Pos);
    r.Pos("Lap1IconPos", &hud->lap1IconPos);
    r.Pos("Lap2IconPos", &hud->lap2IconPos);
    r.Pos("Lap3IconPos", &hud->lap3IconPos);
    r.Sub("Messages");
    r.Pos("WrongWayPos", &hud->wrongWayPos);
    r.Pos("CompletePos", &hud->completePos);
    r.Pos("StandingsPos", &hud->standingsPos);
    r.Sub("Other");
    // The starting value for a layout without FOV, in place of the 0 of the cleared memory.
    hud->fov = 1.0f;
    Cfg_GetFloat(cfg, "FOV", &hud->fov);
    r.Pos("WeaponPos", &hud->weaponPos);
    r.Pos("WeaponTextPos", &hud->weaponTextPos);
    if (GameData_GetWaterBrakes()) {
        r.Sub("WaterBrakes");
        r.Gauge(hud, GAUGE_TEMPERATURE, "TemperatureLws");
        r.Pos("TemperaturePos", &hud->temperaturePos);
        r.Gauge(hud, GAUGE_WATER, "WaterGaugeLws");
        r.Pos("WaterGaugePos", &hud->waterGaugePos);
    }
    r.Sub("Speedo");
    r.Gauge(hud, GAUGE_SPEEDO, "SpeedoLws");
    r.Pos("SpeedoPos", &hud->speedoPos);
    r.Sub("Minimap");
    // MiniMap_Create gets only the file, so the Minimap sub-section has to be chosen before the
    // call.
    MiniMap_Create(&hud->minimap, cfg);
    ReadMission(r, hud);
    // The file goes back with no section chosen; the name in section is a local array that ends
    // with this call.
    Cfg_SetSection(cfg, nullptr);
    Cfg_SetSubSection(cfg, nullptr);
    return hud;
}

// Releases scenes and animations before the nodes they were loaded onto, and gaugeRoot after the
// nodes created under it. arrowPivot isn't destroyed here because it was found inside the arrow's
// animation. The caller's pointer still has to be cleared, as Hud_Unload does.
void Hud_FreePlayer(HudData* hud) {
    if (hud == nullptr) return;
    for (u32 g = 0; g < HUD_GAUGES; ++g) {
        Scene_Release(&hud->gauges[g]);
        FrameNode_Destroy(hud->gaugeNodes[g]);
    }
    for (u32 a = 0; a < HUD_ANIMS; ++a) {
        AnimInstance_Release(hud->anims[a]);
        FrameNode_Destroy(hud->animNodes[a]);
    }
    for (ImageQuad* image : hud->positionImages) Image_Destroy(image);
    for (ImageQuad* image : hud->characterIcons) Image_Destroy(image);
    for (ImageQuad* image : {hud->titleImage, hud->timeImage, hud->standingsStarImage, hud->scoreImage,
                             hud->background, hud->starImage})
        Image_Destroy(image);
    FrameNode_Destroy(hud->gaugeRoot);
    MiniMap_Destroy(&hud->minimap);
    Mem_FreeAligned(hud);
}
