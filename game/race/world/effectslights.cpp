// The racers' lamps, drawn with the effects every frame.
#include "game/race/kart/trucklights.h"
#include "game/race/players.h"
#include "game/race/world/effects.h"

void Effects_DrawLights() {
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        if (r != nullptr && r->kart != nullptr) Truck_DrawLights(r->kart);
    }
}
