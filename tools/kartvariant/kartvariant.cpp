/*
 * Rewrites a kart's configuration text for a computer driver, using one class's torque factor and
 * top speed. Classes are read from a small table, found by name, and handed to KartVariant_Make
 * together with the kart's text. That function goes over the lines twice: first to collect the
 * name, the front friction and the number of driven wheels, then to write the new text. Lines it
 * has no rule for are copied unchanged.
 */
#include "tools/kartvariant/kartvariant.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// A carriage return is dropped from the end only, which is where files with CRLF line ends leave
// one.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A "Key = value" line's key and value; false for any other line.
bool Setting(std::string_view line, std::string_view* key, std::string_view* value) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    *key = Trim(line.substr(0, eq));
    *value = Trim(line.substr(eq + 1));
    return !key->empty();
}

// Whether the key is Wheel<n><setting>, a setting of one wheel.
bool IsWheelSetting(std::string_view key, std::string_view setting) {
    constexpr std::string_view kWheel = "Wheel";
    // The "<=" asks for at least one character between the two parts, so "WheelFriction" is no
    // wheel setting while "Wheel0Friction" is.
    if (key.size() <= kWheel.size() + setting.size() || key.substr(0, kWheel.size()) != kWheel ||
        key.substr(key.size() - setting.size()) != setting)
        return false;
    const std::string_view number = key.substr(kWheel.size(), key.size() - kWheel.size() - setting.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

// Four significant digits: 0.25 stays "0.25" and 123.456 becomes "123.5".
std::string Number(f32 value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", static_cast<double>(value));
    return text;
}

// The whole text must be a number, so "12x" fails. *out is written even then, so callers use it
// only after true.
bool ParseNumber(std::string_view text, f32* out) {
    const std::string s(text);
    char* end = nullptr;
    *out = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

// The results are views into text, which must outlive them. A final newline adds no empty line:
// "a\nb\n" gives two lines.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

bool KartVariant_ReadClasses(std::string_view text, std::vector<ComputerClass>* out, std::string* error) {
    out->clear();
    u32 number = 0;
    for (std::string_view line : Lines(text)) {
        ++number;
        line = Trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::istringstream words{std::string(line)};
        ComputerClass c;
        std::string torque, topSpeed, extra;
        words >> c.name >> torque >> topSpeed;
        // Reading a further word must fail, or the line has too many. The comparisons are written
        // as !(x > 0) so that a NaN, which strtof accepts, is refused too.
        if (torque.empty() || topSpeed.empty() || (words >> extra) || !ParseNumber(torque, &c.torqueFactor) ||
            !ParseNumber(topSpeed, &c.topSpeed) || !(c.torqueFactor > 0.0f) || !(c.topSpeed > 0.0f)) {
            *error = "line " + std::to_string(number) + ": expected CLASS TORQUE TOPSPEED, two numbers above 0";
            return false;
        }
        // A repeated class name is kept, and KartVariant_FindClass then returns the earlier line.
        out->push_back(c);
    }
    return true;
}

// The pointer leads into the caller's vector and holds only until that vector changes.
const ComputerClass* KartVariant_FindClass(const std::vector<ComputerClass>& classes, std::string_view name) {
    for (const ComputerClass& c : classes)
        if (c.name == name) return &c;
    return nullptr;
}

bool KartVariant_Make(std::string_view kart, const ComputerClass& c, std::string* out, std::string* error) {
    const std::vector<std::string_view> lines = Lines(kart);
    std::string name, frontFriction;
    u32 drivenWheels = 0;
    // This pass must finish before any line is written: wheel 0's friction may stand below another
    // wheel's, and each share of the torque depends on the full count of driven wheels.
    for (std::string_view line : lines) {
        std::string_view key, value;
        if (!Setting(line, &key, &value)) continue;
        // The first "Name" that has a value wins, whereas the last "Wheel0Friction" replaces
        // earlier ones.
        if (key == "Name" && name.empty()) name = value;
        if (key == "Wheel0Friction") frontFriction = value;
        drivenWheels += IsWheelSetting(key, "TorqueRatio");
    }
    if (name.empty()) {
        *error = "the configuration names no kart (\"Name\")";
        return false;
    }
    std::string text = "# " + name + " as a computer drives it in the " + c.name +
                       " class, made by kartvariant from the\n"
                       "# kart's own configuration and the class's line of Computer.classes: the\n"
                       "# same kart, with the top speed its driver aims at (AbsoluteMaxSpeed, mph),\n"
                       "# the engine of a computer's kart, driving every wheel alike, and rear tyres\n"
                       "# as sure as its front ones.\n";
    bool opening = true, torque = false;
    for (std::string_view line : lines) {
        // The kart's own opening comment speaks of the person's kart.
        if (opening && !line.empty() && line.front() == '#') continue;
        // The first line that does not start with '#', even an empty one, ends the opening
        // comment. Comments further down are copied.
        opening = false;
        std::string_view key, value;
        if (!Setting(line, &key, &value)) {
            text.append(line).append("\n");
            continue;
        }
        // Rewritten lines keep the indentation of the original, since it carries the nesting in
        // these texts.
        const std::string indent(line.substr(0, line.find_first_not_of(" \t")));
        f32 number = 0.0f;
        if (key == "AbsoluteMaxSpeed") continue;
        // With a factor of 1.5 and a top speed of 60, "Torque = 200" becomes "Torque = 300"
        // followed by "AbsoluteMaxSpeed = 60". A value that is not a number is copied as it stands
        // and does not count as the engine's torque.
        if (key == "Torque" && ParseNumber(value, &number)) {
            text += indent + "Torque = " + Number(number * c.torqueFactor) + "\n";
            text += indent + "AbsoluteMaxSpeed = " + Number(c.topSpeed) + "\n";
            torque = true;
        } else if (IsWheelSetting(key, "Friction") && !frontFriction.empty()) {
            text += indent + std::string(key) + " = " + frontFriction + "\n";
        } else if (IsWheelSetting(key, "TorqueRatio")) {
            // The first pass counted this very line, so the divisor is at least 1. Four driven
            // wheels get 0.25 each.
            text += indent + std::string(key) + " = " + Number(1.0f / static_cast<f32>(drivenWheels)) + "\n";
        } else {
            // A comment that holds '=' also ends up here, because its key starts with '#' and
            // matches no rule.
            text.append(line).append("\n");
        }
    }
    // *out is assigned only after this test, so a failed call leaves the caller's text alone.
    if (!torque) {
        *error = "the configuration has no engine \"Torque\"";
        return false;
    }
    *out = text;
    return true;
}
