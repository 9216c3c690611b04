#pragma once
// Writes a laid-out font: the ".met" file and, beside it, each page's image
// and mask ("NAME.png" and "mNAME.png" for METRICS1, "NAME_a.png" and
// "mNAME_a.png" onwards for METRICS2, NAME being the file's stem).
#include <string>

#include "tools/metmake/layout.h"

// The ".met" text of the layout for the stem.
std::string Met_Text(const MetLayout& layout, const std::string& stem);
bool Met_Write(const MetLayout& layout, const std::string& metPath, std::string* reason);
