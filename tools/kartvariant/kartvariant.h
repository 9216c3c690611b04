#pragma once
// The computer drivers' variants of the karts' configurations: the same
// kart, with a stronger or softer engine that drives all four wheels, the
// top speed its driver aims at and rear tyres that grip like the front
// ones, so that a computer's kart keeps up with a person's on the racing
// line. Driven by its rear wheels alone, a computer's kart with an engine
// strong enough for the faster aim of Hard spun its rear wheels and turned
// round out of the bends; driving all four, the engine's pull reaches the
// road, and the top speed its driver aims at sets its pace.
//
// The class settings (data/Vehicles/Config/Computer.classes): one class a
// line, '#' starts a comment:
//
//   CLASS TORQUE TOPSPEED
//
// CLASS is the folder of the class's configurations (50cc ...), TORQUE the
// factor on each kart's engine "Torque", TOPSPEED the "AbsoluteMaxSpeed"
// (mph) of the variant.
//
// The variant of a kart's configuration text is the text itself with:
// its opening comment said of the computer's kart; "Torque" times the
// factor, followed by "AbsoluteMaxSpeed" (one the kart has is dropped);
// every "Wheel<n>Friction" that of wheel 0; every "Wheel<n>TorqueRatio" an
// equal share of the engine's torque.
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

struct ComputerClass {
    std::string name;
    f32 torqueFactor = 1.0f;
    f32 topSpeed = 0.0f;
};

// The class settings; false with the line that is wrong in error.
bool KartVariant_ReadClasses(std::string_view text, std::vector<ComputerClass>* out, std::string* error);
// The class of that name, or null.
const ComputerClass* KartVariant_FindClass(const std::vector<ComputerClass>& classes, std::string_view name);
// The variant of a kart's configuration text; false (with why in error) when
// the text names no kart ("Name") or has no engine "Torque".
bool KartVariant_Make(std::string_view kart, const ComputerClass& c, std::string* out, std::string* error);
