/*
 * Lists a folder from a snapshot: FindFirstFileA reads, filters and sorts the whole folder into a
 * FindObject, copies out the first entry and puts the object in the handle table. FindNextFileA
 * only steps that object's index, so files created or deleted later do not change a running
 * listing. FindClose drops the handle.
 */
#include "os/win32/find.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "os/win32/file_info.h"
#include "os/win32/handle_table.h"
#include "os/win32/path.h"

namespace {

class FindObject : public KernelObject {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    // Index of the entry to hand out next; it equals entries.size() once the listing is used up.
    size_t next = 0;
};

bool MatchFrom(const char* p, const char* n) {
    for (; *p; ++p, ++n) {
        if (*p == '*') {
            while (p[1] == '*') ++p;
            // Tries the rest of the pattern at each tail of the name: "*b" against "ab" fails at
            // "ab" and succeeds at "b". The end of the name is tested only after the match, so the
            // empty tail counts too and "a*" matches "a".
            for (const char* rest = n;; ++rest) {
                if (MatchFrom(p + 1, rest)) return true;
                if (!*rest) return false;
            }
        }
        if (!*n) return false;
        if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*n)))
            return false;
    }
    return *n == '\0';
}

}  // namespace

bool Win_MatchesWildcard(const char* pattern, const char* name) {
    if (MatchFrom(pattern, name)) return true;
    size_t length = std::strlen(pattern);
    // A dotless name gets a second try without the ".*": "*.*" becomes "*" and so matches
    // "Makefile".
    if (length >= 2 && std::strcmp(pattern + length - 2, ".*") == 0 && !std::strchr(name, '.')) {
        std::string stem(pattern, length - 2);
        return MatchFrom(stem.c_str(), name);
    }
    return false;
}

HANDLE FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findData) {
    if (!fileName || !findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Split into the folder and the pattern of its entries.
    const char* pattern = fileName;
    // The folder part keeps its separator: "C:\a\*.txt" splits into "C:\a\" and "*.txt", and "C:*"
    // into "C:" and "*".
    for (const char* c = fileName; *c; ++c)
        if (*c == '\\' || *c == '/' || (c == fileName + 1 && *c == ':')) pattern = c + 1;
    std::string folder(fileName, pattern);
    if (folder.empty()) folder = ".";
    else if (folder.size() == 2 && folder[1] == ':') folder += '\\';

    char host[PATH_MAX];
    if (!Os_ResolvePath(folder.c_str(), host, sizeof(host))) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    DIR* d = opendir(host);
    if (!d) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto found = std::make_shared<FindObject>();
    std::string base = std::string(host) + "/";
    while (const dirent* e = readdir(d)) {
        // cFileName holds MAX_PATH characters with the terminator, so the strcpy below relies on
        // longer names being skipped here.
        if (std::strlen(e->d_name) >= MAX_PATH || !Win_MatchesWildcard(pattern, e->d_name)) continue;
        struct stat st;
        std::string entryPath = base + e->d_name;
        // An entry that stat cannot follow, such as a dangling symbolic link, is left out of the
        // listing.
        if (stat(entryPath.c_str(), &st) != 0) continue;
        WIN32_FIND_DATAA data{};
        data.dwFileAttributes = Win_AttributesFromHost(entryPath.c_str(), st);
        data.ftCreationTime = Win_FileTimeFromHost(st.st_mtim);
        data.ftLastAccessTime = Win_FileTimeFromHost(st.st_atim);
        data.ftLastWriteTime = Win_FileTimeFromHost(st.st_mtim);
        if (!S_ISDIR(st.st_mode)) {
            data.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
            data.nFileSizeLow = static_cast<DWORD>(st.st_size);
        }
        std::strcpy(data.cFileName, e->d_name);
        found->entries.push_back(data);
    }
    closedir(d);
    if (found->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Names equal but for case fall back to strcmp, which gives them a fixed order: "A" before
    // "a".
    std::sort(found->entries.begin(), found->entries.end(), [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) {
        int c = strcasecmp(a.cFileName, b.cFileName);
        return c != 0 ? c < 0 : std::strcmp(a.cFileName, b.cFileName) < 0;
    });
    *findData = found->entries[found->next++];
    return Handle_Add(std::move(found));
}

BOOL FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findData) {
    std::shared_ptr<FindObject> found = Handle_Get<FindObject>(findFile);
    if (!found) return FALSE;
    if (!findData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (found->next >= found->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *findData = found->entries[found->next++];
    return TRUE;
}

BOOL FindClose(HANDLE findFile) {
    // The typed lookup keeps a handle of another kind from being closed here.
    if (!Handle_Get<FindObject>(findFile)) return FALSE;
    return CloseHandle(findFile);
}
