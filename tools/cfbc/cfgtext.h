#pragma once
// Configuration text: one node per line, its depth given by its indentation
// (spaces). "Name" alone is a section, "Name = value" a key; the value keeps
// its inner spaces. Only sections have children. A line whose first
// non-blank character is '#' is a comment; blank lines are skipped.
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

struct CfgTextNode {
    std::string name;
    std::string value;
    u32 depth;
    bool isKey;
};

struct CfgTextError {
    u32 line;  // 1-based
    std::string reason;
};

// The nodes in file order, or false with the first error.
bool CfgText_Parse(std::string_view text, std::vector<CfgTextNode>* nodes, CfgTextError* error);
