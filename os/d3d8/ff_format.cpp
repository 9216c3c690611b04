/*
 * Sorts pixel formats by size and use from two fixed lists. The colour and target checks build on
 * both, so a new depth format has to go into FormatBytes and IsDepthFormat alike.
 */
#include "os/d3d8/ff_format.h"

namespace ff {

u32 FormatBytes(u32 format) {
    switch (format) {
        case FMT_A8R8G8B8:
        case FMT_X8R8G8B8:
        case FMT_D32:
        case FMT_D24S8:
        case FMT_D24X8:
        case FMT_D24X4S4:
            return 4;
        case FMT_R5G6B5:
        case FMT_X1R5G5B5:
        case FMT_A1R5G5B5:
        case FMT_A4R4G4B4:
        case FMT_D16:
        case FMT_D15S1:
            return 2;
        case FMT_L8:
        case FMT_P8:
            return 1;
        default:
            return 0;
    }
}

// A format FormatBytes does not list has size 0, so it is neither a colour format nor a target.
bool IsColorFormat(u32 format) { return FormatBytes(format) != 0 && !IsDepthFormat(format); }

bool IsTargetFormat(u32 format) { return IsColorFormat(format) && format != FMT_L8 && format != FMT_P8; }

bool IsDepthFormat(u32 format) {
    switch (format) {
        case FMT_D32:
        case FMT_D24S8:
        case FMT_D24X8:
        case FMT_D24X4S4:
        case FMT_D16:
        case FMT_D15S1:
            return true;
        default:
            return false;
    }
}

}  // namespace ff
