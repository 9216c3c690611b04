#include "adclient/angletext.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Removes zeros at the end of a fraction, keeping the point.
void TrimZeros(char* text) {
    if (!std::strchr(text, '.')) return;
    size_t end = std::strlen(text);
    while (end > 0 && text[end - 1] == '0') text[--end] = '\0';
}

}  // namespace

void Adc_FormatAngle(float angle, char (&out)[ADC_ANGLE_TEXT_CAPACITY]) {
    const double value = angle;
    if (value == 0 || !std::isfinite(value)) {
        std::snprintf(out, sizeof out, "0.");  // no angle was measured
        return;
    }
    // The exponent after rounding to three digits decides the notation.
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.2e", value);
    const char* e = std::strchr(scientific, 'e');
    const int exponent = std::atoi(e + 1);
    if (exponent >= -1 && exponent < 3) {
        std::snprintf(out, sizeof out, "%.*f", 2 - exponent, value);
        if (!std::strchr(out, '.')) std::strncat(out, ".", sizeof out - std::strlen(out) - 1);
        TrimZeros(out);
        return;
    }
    char mantissa[16];
    std::snprintf(mantissa, sizeof mantissa, "%.*s", static_cast<int>(e - scientific), scientific);
    TrimZeros(mantissa);
    std::snprintf(out, sizeof out, "%se%c%03d", mantissa, exponent < 0 ? '-' : '+', std::abs(exponent));
}
