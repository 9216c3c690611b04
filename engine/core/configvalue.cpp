// The typed getters of configuration files.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/format.h"
#include "engine/core/config.h"
#include "engine/core/memory.h"
#include "engine/core/strparse.h"
#include "engine/core/tokenize.h"

namespace {

// Close to 1/255, so that 255 scales to about 1.
constexpr f32 kByteToUnit = 0.003921569f;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The leading decimal number after white space: sign, digits, fraction and
// exponent; 0 when there is none (no hexadecimal, infinity or NaN forms).
f64 LeadingDecimal(const char* text) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    bool digits = false;
    while (IsDigit(*p)) ++p, digits = true;
    if (*p == '.') {
        ++p;
        while (IsDigit(*p)) ++p, digits = true;
    }
    // A lone sign or point counts as no number, so "-." gives 0.
    if (!digits) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        // The exponent is taken only when it has digits: "2e" reads as 2, "1.5e3x" as 1500.
        if (IsDigit(*q)) {
            while (IsDigit(*q)) ++q;
            p = q;
        }
    }
    // Only the span checked above reaches strtod, which would otherwise accept more forms: "0x10"
    // passes on just "0".
    return std::strtod(std::string(start, p).c_str(), nullptr);
}

// The leading decimal integer after white space, saturated to 32 bits.
i32 LeadingInteger(const char* text) {
    const char* p = text;
    while (IsBlank(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    i64 value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Held at 2^31 on each digit so that long input cannot overflow, while -2147483648 remains
        // reachable.
        if (value > 0x80000000LL) value = 0x80000000LL;
    }
    if (negative) value = -value;
    return static_cast<i32>(value > 0x7FFFFFFF ? 0x7FFFFFFF : value);
}

// The value split at separator (quotes honoured); count may exceed kMaxParts.
struct Parts {
    static constexpr u32 kMaxParts = 4;
    std::string text;
    char* part[kMaxParts] = {};
    // Must be checked before part is indexed, since only the first kMaxParts pointers are stored.
    u32 count = 0;

    Parts(const char* value, const char* separator) : text(value) {
        count = Str_Tokenize(text.data(), part, kMaxParts, separator, 1);
    }
};

// Exactly n comma-separated numbers.
u32 GetFloats(ConfigFile* cfg, const char* key, f32* out, u32 n) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value || !out) return 0;
    Parts parts(value, ",");
    if (parts.count != n) return 0;
    for (u32 i = 0; i < n; ++i) out[i] = static_cast<f32>(LeadingDecimal(parts.part[i]));
    return 1;
}

}  // namespace

// The pointer leads into the file's string block and ends with Cfg_Close.
const char* Cfg_GetValue(ConfigFile* cfg, const char* key) {
    ConfigNode* node = Cfg_FindNode(cfg, key);
    return node ? node->value : nullptr;
}

u32 Cfg_GetString(ConfigFile* cfg, const char* key, char* out, u32 capacity) {
    const char* value = Cfg_GetValue(cfg, key);
    if (out && capacity) Fmt_Copy(out, capacity, value ? value : "");
    // Reports only whether the key exists; a value cut to capacity still gives 1.
    return value ? 1 : 0;
}

char* Cfg_GetStringAlloc(ConfigFile* cfg, const char* key) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value) return nullptr;
    const std::size_t length = std::strlen(value);
    // The extra byte holds the terminator. Null can mean a missing key or a failed allocation.
    auto* copy = static_cast<char*>(Mem_AllocAligned(static_cast<u32>(length + 1), 4));
    if (copy) std::memcpy(copy, value, length + 1);
    return copy;
}

u32 Cfg_GetFloat(ConfigFile* cfg, const char* key, f32* out) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value) return 0;
    // A value without a number stores 0 and still returns 1, so the result speaks only for the
    // key.
    if (out) *out = static_cast<f32>(LeadingDecimal(value));
    return 1;
}

u32 Cfg_GetInt(ConfigFile* cfg, const char* key, i32* out) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value) return 0;
    // Reading through the decimal parser makes "1e3" give 1000 and "-2.9" give -2.
    const f64 number = std::trunc(LeadingDecimal(value));
    // The limits are tested before the cast, because converting an out-of-range double to an
    // integer is undefined.
    if (out) *out = number >= 2147483647.0 ? 0x7FFFFFFF : number <= -2147483648.0 ? -0x7FFFFFFF - 1 : static_cast<i32>(number);
    return 1;
}

u32 Cfg_GetBool(ConfigFile* cfg, const char* key, u32* out) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value) return 0;
    if (out) *out = Str_ParseBool(value);
    return 1;
}

u32 Cfg_GetBoolOr2(ConfigFile* cfg, const char* key) {
    const char* value = Cfg_GetValue(cfg, key);
    // The third result lets a caller apply its own default when the key is absent.
    return value ? Str_ParseBool(value) : 2;
}

u32 Cfg_GetColourRGB(ConfigFile* cfg, const char* key, f32* r, f32* g, f32* b) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value || !r || !g || !b) return 0;
    Parts parts(value, ":");
    // "255:128:0" gives about 1, 0.502 and 0. Components are scaled without clamping, so 510 would
    // give about 2.
    if (parts.count != 3) return 0;
    *r = static_cast<f32>(LeadingInteger(parts.part[0])) * kByteToUnit;
    *g = static_cast<f32>(LeadingInteger(parts.part[1])) * kByteToUnit;
    *b = static_cast<f32>(LeadingInteger(parts.part[2])) * kByteToUnit;
    return 1;
}

u32 Cfg_GetColourRGBA(ConfigFile* cfg, const char* key, f32* r, f32* g, f32* b, f32* a) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value || !r || !g || !b || !a) return 0;
    Parts parts(value, ":");
    // Alpha has no default here: a three-part value is refused and the outputs stay unchanged.
    if (parts.count != 4) return 0;
    *r = static_cast<f32>(LeadingInteger(parts.part[0])) * kByteToUnit;
    *g = static_cast<f32>(LeadingInteger(parts.part[1])) * kByteToUnit;
    *b = static_cast<f32>(LeadingInteger(parts.part[2])) * kByteToUnit;
    *a = static_cast<f32>(LeadingInteger(parts.part[3])) * kByteToUnit;
    return 1;
}

u32 Cfg_GetRGBA8(ConfigFile* cfg, const char* key, u8 out[4]) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value || !out) return 0;
    Parts parts(value, ",");
    if (parts.count != 3 && parts.count != 4) return 0;
    for (u32 i = 0; i < 4; ++i) {
        // A missing fourth part becomes 255 and the rest are clamped below, so "300,-5,16" gives
        // 255, 0, 16, 255.
        const i32 component = i < parts.count ? LeadingInteger(parts.part[i]) : 255;
        out[i] = static_cast<u8>(component < 0 ? 0 : component > 255 ? 255 : component);
    }
    return 1;
}

u32 Cfg_GetFloatPair(ConfigFile* cfg, const char* key, f32* x, f32* y, f32* z) {
    const char* value = Cfg_GetValue(cfg, key);
    if (!value) return 0;
    Parts parts(value, ",");
    if (x && parts.count >= 1) *x = static_cast<f32>(LeadingDecimal(parts.part[0]));
    if (y && parts.count >= 2) *y = static_cast<f32>(LeadingDecimal(parts.part[1]));
    // Needs exactly three parts, while x and y take what is there: "4" sets only x, and "1,2,3,4"
    // sets x and y but leaves z alone.
    if (z && parts.count == 3) *z = static_cast<f32>(LeadingDecimal(parts.part[2]));
    return 1;
}

u32 Cfg_GetVector2(ConfigFile* cfg, const char* key, f32 out[2]) { return GetFloats(cfg, key, out, 2); }

u32 Cfg_GetVector3(ConfigFile* cfg, const char* key, f32 out[3]) { return GetFloats(cfg, key, out, 3); }
