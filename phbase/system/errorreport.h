#pragma once
// Errors, assertions and warnings of the physics library, each one line on the
// report stream's standard error:
//   <file>:<line>: <kind> : '<message>'
// An error or assertion stops the program after its line, unless its site
// (file base name, line) is in the disable table; a warning always returns.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsroot.h"

using ReportHandler = void (*)(const char* kind, const char* message, const char* file, int line);

enum ReportSlot {
    REPORT_SLOT_ERROR = 0,
    REPORT_SLOT_ASSERT = 1,
    REPORT_SLOT_WARNING = 2,
};

class ErrorReport : public PhysicsRoot {
public:
    struct DisabledSite {
        const char* file;  // base name, compared without case
        i32 line;
    };

    static ErrorReport* getInstance();

    i32 getDisabledCount() const { return m_disabled.getSize(); }
    // No step of the game uses this; tests do.
    const DisabledSite& getDisabled(i32 i) const { return m_disabled[i]; }
    // Silences the error and assertion reports of one site; file must outlive
    // the table.
    // No step of the game uses this; tests do.
    void addDisabled(const char* file, i32 line) { m_disabled.pushBack(DisabledSite{file, line}); }

    static void reportError(const char* kind, const char* message, const char* file, int line);
    static void reportWarning(const char* kind, const char* message, const char* file, int line);
    // The text after the last '\', then after the last '/'.
    static const char* baseName(const char* path);

    // Slot 0 errors, slot 1 assertions, slot 2 warnings.
    static constexpr ReportHandler handlers[3] = {reportError, reportError, reportWarning};

private:
    PhysicsArray<DisabledSite> m_disabled;
};
