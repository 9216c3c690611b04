/*
 * Writes each report as one line to the error stream, then either returns or aborts. reportError
 * first looks for the site in the singleton's table and returns silently on a match; reportWarning
 * never consults the table.
 */
#include "phbase/system/errorreport.h"

#include <cstdlib>

#include "phbase/stream/outputstream.h"
#include "phbase/string/physicsstring.h"
#include "phbase/system/singletonregistry.h"

namespace {

PhysicsRoot* g_errorReport = nullptr;

void writeReportLine(const char* kind, const char* message, const char* file, int line) {
    OutputStream& err = OutputStream::getReportStream()->err();
    err.writeText(file).writeChar(':').printf("%i", line).writeText(": ").writeText(kind).writeText(" : '");
    // The message goes through writeText, so percent signs in it are harmless and printf's
    // 255-character limit does not cut it.
    err.writeText(message).writeText("'").endLine();
}

}  // namespace

ErrorReport* ErrorReport::getInstance() { return SingletonRegistry::obtain<ErrorReport>(g_errorReport); }

const char* ErrorReport::baseName(const char* path) {
    const char* name = path;
    for (const char* p = name; *p; ++p)
        if (*p == '\\') name = p + 1;
    // This pass starts from the first one's result: "src\a/b.cpp" becomes "a/b.cpp" and then
    // "b.cpp".
    for (const char* p = name; *p; ++p)
        if (*p == '/') name = p + 1;
    return name;
}

void ErrorReport::reportError(const char* kind, const char* message, const char* file, int line) {
    ErrorReport* report = getInstance();
    if (report->getDisabledCount() > 0) {
        const char* name = baseName(file);
        for (const DisabledSite& site : report->m_disabled)
            if (PhysicsString::compareNoCase(name, site.file) == 0 && line == site.line) return;
    }
    writeReportLine(kind, message, file, line);
    // endLine has already flushed the line, which matters because abort need not flush open files.
    std::abort();
}

void ErrorReport::reportWarning(const char* kind, const char* message, const char* file, int line) {
    writeReportLine(kind, message, file, line);
}
