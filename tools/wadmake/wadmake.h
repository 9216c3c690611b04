#pragma once
// Packs a folder tree into a "WADH" archive whose root holds the folder's
// entries. Each file is stored twice, as the binary version (its bytes) and
// the text version (what a text-mode read gives: CR LF as LF, ending at a
// Ctrl-Z), which share their data when the two are the same.
#include <string>
#include <vector>

// Packs every file below folder into archive, leaving out the paths in skip
// (relative to folder, compared without regard to case, e.g. "SaveGame").
// The archive is written to "<archive>.part" and renamed over archive once
// whole. False with a reason in error, and the previous archive untouched,
// when a file cannot be read, two names in one folder differ only by case,
// or the archive cannot be written or would pass 4 GB.
bool WadMake_Pack(const std::string& folder, const std::string& archive, const std::vector<std::string>& skip,
                  std::string* error);

// What a text-mode read of bytes gives.
std::string WadMake_TextVersion(const std::string& bytes);
