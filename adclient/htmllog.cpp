/*
 * Writes diagnostics to one HTML file held in a single shared state. AdLog_Open builds the name,
 * opens the file and writes the header table, AdLog_Log adds a line per call, and AdLog_Close
 * writes the closing tags. The file pointer tells whether the log is open, and logging and
 * escaping return early without it. The level switches belong to the same state but outlast a
 * close. No lock is taken, so callers must not overlap.
 */
#include "adclient/htmllog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "adclient/alloc.h"
#include "adclient/timetext.h"
#include "base/format.h"

namespace {

constexpr u32 kLevels = 5;
constexpr u32 kMessageCapacity = 4096;
constexpr u32 kEscapeInitial = 4096;
const char* const kOutsideColour = "#808080";
const char* const kVersion = "2.6.6.0.2005Oct06.71";

struct Level {
    bool enabled;
    const char* colour;
};

// openCount is 1 while the file is open and 0 otherwise, because AdLog_Open refuses a second open.
// levels is indexed by the level number.
struct HtmlLog {
    FILE* file = nullptr;
    u32 openCount = 0;
    char fileName[256] = "";
    char* escape = nullptr;
    u32 escapeCapacity = 0;
    Level levels[kLevels] = {
        {true, "#808080"}, {true, "#9900CC"}, {true, "#0000FF"}, {true, "#008000"}, {true, "#FF0000"},
    };
};

HtmlLog log;

void WriteText(const char* text) { std::fputs(text, log.file); }

// The header's rows are written as they stand, doubled percent signs
// included.
void WriteRow(const char* title, const char* value) {
    WriteText("<tr>\n<td width=\"30%%\">");
    WriteText(title);
    WriteText("</td>\n<td width=\"70%%\">");
    WriteText(value);
    WriteText("</td>\n</tr>\n");
}

// Needs both log.file and log.fileName set, since the title and the first row show the name.
void WriteHeader() {
    std::fprintf(log.file, "<html><head><title>%s</title>\n<body><br>\n<font face=\"courier new\">\n", log.fileName);
    WriteText("<table border=\"1\" cellpadding=\"0\"");
    WriteText("cellspacing=\"0\" width=\"85%%\" bordercolor=\"#111111\" id=\"welcome\">\n");
    WriteRow("FileName", log.fileName);
    // No application name is ever known here, so the header has no "Application" row.
    char stamp[ADC_TIME_TEXT_CAPACITY];
    Adc_FormatTimeText(stamp);
    WriteRow("Date", stamp);
    WriteRow("AdClient Version", kVersion);
    WriteText("</table><br>\n");
    std::fflush(log.file);
}

}  // namespace

u32 AdLog_Open(const char* baseName, u32 flags) {
    if (log.file || !baseName) return 1;
    char name[sizeof log.fileName];
    Fmt_Copy(name, baseName);
    if (flags & ADC_LOG_TIMESTAMP_NAME) {
        time_t now = std::time(nullptr);
        tm local;
        localtime_r(&now, &local);
        char stamp[32];
        // The stamp has 15 characters and a terminator, which fits the 32 bytes.
        std::strftime(stamp, sizeof stamp, "_%Y%m%d_%H%M_", &local);
        Fmt_Append(name, sizeof name, stamp);
    }
    // The suffix needs 5 characters and the terminator one more: a name of 250 gives 255 and
    // passes, one of 251 gives 256 and is refused.
    if (std::strlen(name) + 5 >= sizeof name) return 1;  // the name would be cut
    Fmt_Append(name, sizeof name, ".html");
    log.file = std::fopen(name, (flags & ADC_LOG_APPEND) ? "ab" : "wb");
    if (!log.file) return 1;
    // Stored only once the file is open, so a failed open leaves the earlier name in place.
    Fmt_Copy(log.fileName, name);
    ++log.openCount;
    WriteHeader();
    return 0;
}

void AdLog_Close() {
    if (log.openCount != 1 || !log.file) return;
    WriteText("</font>\n</body>\n</html>");
    std::fflush(log.file);
    std::fclose(log.file);
    log.file = nullptr;
    // Text returned by AdLog_Escape ends here too; the next call after a new open allocates again.
    Adc_Free(log.escape);
    log.escape = nullptr;
    log.escapeCapacity = 0;
    log.openCount = 0;
}

u32 AdLog_DisableLevel(u32 level) {
    if (level >= kLevels) return 1;
    log.levels[level].enabled = false;
    return 0;
}

void AdLog_EnableAllLevels() {
    for (Level& level : log.levels) level.enabled = true;
}

u32 AdLog_Log(u32 level, const char* format, ...) {
    if (!log.file || !format) return 1;
    // A line dropped by its level still returns 0. Levels from 5 up cannot be switched off and get
    // the outside colour.
    if (level < kLevels && !log.levels[level].enabled) return 0;
    std::fprintf(log.file, "<font color=\"%s\">", level < kLevels ? log.levels[level].colour : kOutsideColour);
    char stamp[ADC_TIME_TEXT_CAPACITY];
    Adc_FormatTimeText(stamp);
    std::fprintf(log.file, "%s ", stamp);
    char message[kMessageCapacity];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    // vsnprintf returns the length the whole message would need. 4095 characters fit with the
    // terminator; from 4096 on the fixed text replaces the message instead of a cut one.
    WriteText(length < 0 || length >= static_cast<int>(sizeof message) ? "ERROR: MESSAGE TOO LONG TO LOG" : message);
    WriteText("</font><br>\n");
    // Flushed per line, so the lines before a crash reach the file.
    std::fflush(log.file);
    return 0;
}

const char* AdLog_Escape(const char* text, u32 length) {
    if (!log.file || !text) return "";
    u32 textLength = static_cast<u32>(strnlen(text, length));
    if (!log.escape || textLength > log.escapeCapacity) {
        // A text of 2048 characters gets 4096 bytes, one of 3000 gets 6000. The old content is not
        // carried over, because the result is written afresh on each call.
        u32 capacity = textLength > kEscapeInitial / 2 ? textLength * 2 : kEscapeInitial;
        char* grown = static_cast<char*>(Adc_Calloc(capacity, 1));
        if (!grown) return "";
        Adc_Free(log.escape);
        log.escape = grown;
        log.escapeCapacity = capacity;
    }
    u32 used = 0;
    for (u32 i = 0; i < textLength; ++i) {
        const char* entity = nullptr;
        switch (text[i]) {
        case ' ': entity = "&nbsp;"; break;
        case '"': entity = "&quot;"; break;
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        default: break;
        }
        u32 size = entity ? static_cast<u32>(std::strlen(entity)) : 1;
        // An entity takes up to 6 bytes, so double the text may not be enough. The result then
        // stops before the first piece that does not fit, never inside an entity.
        if (used + size >= log.escapeCapacity) break;  // the terminator must fit
        if (entity) std::memcpy(log.escape + used, entity, size);
        else log.escape[used] = text[i];
        used += size;
    }
    log.escape[used] = '\0';
    return log.escape;
}
