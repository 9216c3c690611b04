#pragma once
// What the ad manager asks of the race: the current race's track
// configuration (its [DynamicAds] ZoneName names the level's ad zone) and
// whether the race is running, the only time impressions are counted.

// Gives the ad manager the race's answers; with no race they are "none".
void RaceAds_Register();
