#pragma once
// A taxi kart's passengers: up to three game objects seated in the
// vehicle's "Passenger" seats, and the fare paid when the carried
// passenger's closing animation has played.
#include "base/types.h"

struct GameObject;
struct ObjectMessage;
struct TruckData;

// Mission states of a player record.
enum MissionState : u32 {
    MISSION_NONE = 0,
    MISSION_CARRYING = 1,
    MISSION_STOP = 2,
    MISSION_SUCCESS = 3,
    MISSION_SUCCESS_SCREEN = 4,
    MISSION_FAILURE = 5,
    MISSION_FAILURE_SCREEN = 6,
    MISSION_CLEAN_UP = 7,
};

// The first free seat takes the passenger (0 when all three are taken): it
// rides on the kart's frame at the seat's node, its body no longer moving
// it, posed at the start of its "seated" track.
u32 Truck_SeatPassenger(TruckData* data, GameObject* truck, GameObject* passenger);
// The passenger of the highest taken seat goes back into the world where it
// stands, its body moving it again; 0 when no seat is taken.
u32 Truck_DropPassenger(TruckData* data);
void Truck_DropAllPassengers(TruckData* data);
u32 Truck_CountPassengers(const TruckData* data);
// The message handler of a passenger that boards on a message: a message
// setting state bit 16 seats the receiver in the kart of the message's
// player slot.
void Truck_AddPassengerMessageCallback(GameObject* receiver, void* record, const ObjectMessage* message);
// Every frame: the seated passengers show and animate; once the first
// passenger's closing animation has played, a finished mission's fare, tip
// and damage are worked out and its screen shown.
void Truck_UpdateFares(GameObject* truck, TruckData* data);
