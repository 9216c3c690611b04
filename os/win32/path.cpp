#include "os/win32/path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

bool confined = false;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool HasDrive(const char* p) { return ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':'; }

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The name in folder dir that equals name without regard to case; the
// smallest such name when several differ only in case, so that the choice
// does not depend on the order of the listing. Empty when there is none.
std::string FindWithoutCase(const std::string& dir, const std::string& name) {
    std::string found;
    DIR* d = opendir(dir.c_str());
    if (!d) return found;
    while (const dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) != 0) continue;
        if (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0) found = e->d_name;
    }
    closedir(d);
    return found;
}

}  // namespace

void Os_ConfinePaths(bool on) { confined = on; }

bool Os_PathStaysInside(const char* path) {
    if (!path || IsSeparator(path[0]) || HasDrive(path)) return false;
    int depth = 0;
    for (const char* p = path; *p;) {
        while (IsSeparator(*p)) ++p;
        const char* end = p;
        while (*end && !IsSeparator(*end)) ++end;
        const size_t length = static_cast<size_t>(end - p);
        if (length == 2 && p[0] == '.' && p[1] == '.') {
            if (--depth < 0) return false;
        } else if (length > 0 && !(length == 1 && p[0] == '.')) {
            ++depth;
        }
        p = end;
    }
    return true;
}

bool Os_ResolvePath(const char* winPath, char* out, size_t cap) {
    if (!winPath || !*winPath || !out || cap == 0) return false;
    const char* p = winPath;
    bool absolute = false;
    if (HasDrive(p))
        p += 2;
    else
        absolute = IsSeparator(*p);
    if (confined) {
        // Past a dropped drive the path is taken in the current folder.
        const char* rest = p;
        while (!absolute && IsSeparator(*rest)) ++rest;
        if (absolute || !Os_PathStaysInside(rest)) return false;
    }

    // The resolved components; "." is dropped and ".." removes the name before
    // it, as Windows does before it looks at the disk. Once a component is
    // missing, none below it can exist and no folder is scanned.
    std::vector<std::string> parts;
    std::vector<bool> missing;
    auto join = [&](size_t count) {
        std::string s = absolute ? "/" : "";
        for (size_t i = 0; i < count; ++i) {
            if (i) s += '/';
            s += parts[i];
        }
        return s;
    };
    while (*p) {
        while (IsSeparator(*p)) ++p;
        const char* end = p;
        while (*end && !IsSeparator(*end)) ++end;
        std::string name(p, end);
        p = end;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
                missing.pop_back();
            } else if (!absolute) {
                parts.push_back(name);
                missing.push_back(false);
            }
            continue;
        }
        bool parentMissing = !missing.empty() && missing.back();
        bool isMissing = parentMissing;
        if (!parentMissing) {
            std::string dir = join(parts.size());
            std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
            if (!Exists(prefix + name)) {
                std::string onDisk = FindWithoutCase(dir.empty() ? "." : dir, name);
                if (onDisk.empty())
                    isMissing = true;
                else
                    name = onDisk;
            }
        }
        parts.push_back(name);
        missing.push_back(isMissing);
    }
    const std::string host = join(parts.size());
    const char* result = host.empty() ? "." : host.c_str();
    const size_t length = host.empty() ? 1 : host.size();
    if (length + 1 > cap) return false;
    std::memcpy(out, result, length + 1);
    return true;
}
