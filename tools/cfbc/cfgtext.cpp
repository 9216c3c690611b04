/*
 * Turns indented text into a flat list of nodes in which a depth number stands for the place in
 * the tree. One pass takes a line at a time, compares its indentation with a stack of the open
 * levels, and appends a node in file order. The first bad line ends the parse, and the nodes found
 * before it stay in the list.
 */
#include "tools/cfbc/cfgtext.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

bool CfgText_Parse(std::string_view text, std::vector<CfgTextNode>* nodes, CfgTextError* error) {
    nodes->clear();
    // Strictly increasing, with 0 at the bottom: open indentations 0, 4, 6 put the current line at
    // depth 2.
    std::vector<std::size_t> indents;  // indentation of each open depth
    u32 lineNumber = 0;
    auto fail = [&](const char* reason) {
        *error = CfgTextError{lineNumber, reason};
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline consumes the rest, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const std::size_t indent = line.find_first_not_of(' ');
        if (indent == std::string_view::npos) continue;
        const std::string_view content = Trim(line.substr(indent));
        if (content.empty() || content.front() == '#') continue;
        // Blank and comment lines have been skipped by now, so a tab in front of those is
        // accepted.
        if (line[indent] == '\t') return fail("tab in indentation (indent with spaces)");

        CfgTextNode node{};
        // The first '=' splits the line, so "a = b = c" gives the name "a" and the value "b = c".
        const std::size_t equals = content.find('=');
        node.isKey = equals != std::string_view::npos;
        node.name = Trim(content.substr(0, equals));
        if (node.isKey) node.value = Trim(content.substr(equals + 1));
        if (node.name.empty()) return fail("empty name");
        if (node.name.find("::") != std::string::npos) return fail("name contains \"::\"");

        if (indents.empty()) {
            if (indent != 0) return fail("the first node is indented");
            indents.push_back(0);
        } else if (indent > indents.back()) {
            if (nodes->back().isKey) return fail("indented under a key: only sections hold nodes");
            indents.push_back(indent);
        } else {
            while (indents.back() > indent) indents.pop_back();
            // The 0 at the bottom is never popped, so the stack cannot run empty. With 0 and 4
            // open, an indentation of 2 pops the 4, meets 0 and fails.
            if (indents.back() != indent) return fail("indentation matches no enclosing level");
        }
        node.depth = static_cast<u32>(indents.size() - 1);
        nodes->push_back(std::move(node));
    }
    return true;
}
