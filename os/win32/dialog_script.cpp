// Scripted answers to dialogs (ORX_DIALOG, format in dialog.h).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "os/win32/dialog_internal.h"

namespace {

// Both select kinds come from the same keyword; quotes around the argument tell them apart.
enum class ActionKind { Click, Check, SelectIndex, SelectText };

// One parsed line. value holds the 0 or 1 of a check or the index of a select, and text is filled
// only for a select by text. The line number is kept for messages given when the action runs.
struct Action {
    int line;
    ActionKind kind;
    int id;
    long value;
    std::string text;
};

// The answers for one showing of a dialog. Several blocks may carry the same dialog id; used makes
// each of them serve once, in file order.
struct Block {
    WORD dialog;
    std::vector<Action> actions;
    bool used = false;
};

struct Script {
    std::string path;
    std::vector<Block> blocks;
};

// Lives as long as the process, so the used marks carry over from one dialog to the next.
Script g_script;

void Report(int line, const std::string& what) {
    std::fprintf(stderr, "ORX_DIALOG %s:%d: %s\n", g_script.path.c_str(), line, what.c_str());
}

bool ParseNumber(const std::string& token, long* out) {
    if (token.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 accepts decimal, 0x hexadecimal and octal with a leading 0, so "0x10" is 16. The end
    // check rejects trailing characters as in "12a", and out is left alone on failure.
    const long v = std::strtol(token.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return false;
    *out = v;
    return true;
}

// Everything before a '#' that is not inside double quotes.
std::string StripComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// Turns one line into a new block or an action of the latest block. A line it cannot read is
// reported and dropped, and parsing goes on with the next; blank and comment lines pass silently.
void ParseLine(const std::string& raw, int number) {
    const std::string line = StripComment(raw);
    std::istringstream in(line);
    std::string keyword, idText;
    if (!(in >> keyword)) return;
    long id = 0;
    // The upper limit matters because a dialog id is narrowed to a WORD below.
    if (!(in >> idText) || !ParseNumber(idText, &id) || id < 0 || id > 0xFFFF) {
        Report(number, "expected a number after \"" + keyword + "\"");
        return;
    }
    if (keyword == "dialog") {
        g_script.blocks.push_back(Block{static_cast<WORD>(id), {}, false});
        return;
    }
    if (g_script.blocks.empty()) {
        Report(number, "\"" + keyword + "\" before any \"dialog\" line");
        return;
    }
    Action action{number, ActionKind::Click, static_cast<int>(id), 0, {}};
    std::string rest;
    std::getline(in, rest);
    const size_t start = rest.find_first_not_of(" \t");
    // Trims blanks at both ends, and a carriage return at the end so that files with CRLF line
    // ends work.
    rest = start == std::string::npos ? "" : rest.substr(start, rest.find_last_not_of(" \t\r") - start + 1);
    if (keyword == "click" && rest.empty()) {
        action.kind = ActionKind::Click;
    } else if (keyword == "check" && ParseNumber(rest, &action.value) && (action.value == 0 || action.value == 1)) {
        action.kind = ActionKind::Check;
    } else if (keyword == "select" && rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        // Quotes are tested before numbers: select 5 "3" looks for an item reading 3, while select
        // 5 3 takes the item at index 3.
        action.kind = ActionKind::SelectText;
        action.text = rest.substr(1, rest.size() - 2);
    } else if (keyword == "select" && ParseNumber(rest, &action.value)) {
        action.kind = ActionKind::SelectIndex;
    } else {
        Report(number, "cannot read \"" + StripComment(raw) + "\"");
        return;
    }
    g_script.blocks.back().actions.push_back(action);
}

// The script of ORX_DIALOG, read again when the variable names another file.
bool LoadScript() {
    const char* path = std::getenv("ORX_DIALOG");
    if (!path || !*path) return false;
    // The same path keeps the parsed blocks and their used marks; reading again would make spent
    // blocks answer twice.
    if (g_script.path == path) return true;
    // Stored before opening the file, because Report prints this path.
    g_script = Script{path, {}};
    std::ifstream file(path);
    if (!file) {
        Report(0, "cannot open the script");
        // Still counts as a script: there are no blocks, so Dialog_RunScript falls through to the
        // default button.
        return true;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) ParseLine(line, number);
    return true;
}

bool IsButton(const DialogControl& c) {
    return c.kind == ControlKind::PushButton || c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton;
}

// Carries out one action through the same functions a user's input goes through, so the dialog
// gets its usual notifications. An action that does not suit the control is reported and changes
// nothing.
void Perform(DialogState& d, const Action& a) {
    DialogControl* c = Dialog_Item(d, a.id);
    if (!c) return Report(a.line, "no control " + std::to_string(a.id));
    if (!c->enabled) return Report(a.line, "control " + std::to_string(a.id) + " is disabled");
    switch (a.kind) {
        case ActionKind::Click:
            if (!IsButton(*c)) return Report(a.line, "control " + std::to_string(a.id) + " is not a button");
            Dialog_Click(d, *c);
            return;
        case ActionKind::Check:
            if (c->kind != ControlKind::CheckBox && c->kind != ControlKind::RadioButton)
                return Report(a.line, "control " + std::to_string(a.id) + " has no check mark");
            // A click toggles a check box, so one already in the wanted state must be left alone.
            if (c->checked != (a.value == 1)) Dialog_Click(d, *c);
            return;
        case ActionKind::SelectIndex:
        case ActionKind::SelectText: {
            if (c->kind != ControlKind::ComboBox) return Report(a.line, "control " + std::to_string(a.id) + " is no list");
            long index = a.value;
            if (a.kind == ActionKind::SelectText) {
                index = -1;
                // The text must match exactly; among equal items the last one wins, and no match
                // leaves -1 for the range check below.
                for (size_t i = 0; i < c->itemTexts.size(); ++i)
                    if (c->itemTexts[i] == a.text) index = static_cast<long>(i);
            }
            if (index < 0 || index >= static_cast<long>(c->itemTexts.size()))
                return Report(a.line, "no such item in list " + std::to_string(a.id));
            Dialog_Select(d, *c, static_cast<int>(index));
            return;
        }
    }
}

}  // namespace

bool Dialog_RunScript(DialogState& d, WORD templateId) {
    if (!LoadScript()) return false;
    for (Block& block : g_script.blocks) {
        if (block.used || block.dialog != templateId) continue;
        // Marked before the actions run, so if one of them opens the same dialog again, that one
        // takes the next block.
        block.used = true;
        for (const Action& action : block.actions) {
            // An action may have closed the dialog; the first one left over is reported and the
            // rest are skipped.
            if (d.ended) {
                Report(action.line, "the dialog has already ended");
                break;
            }
            Perform(d, action);
        }
        break;
    }
    // Also reached when no block matched. A dialog without a default button stays open, yet the
    // result is still true.
    if (!d.ended)
        if (DialogControl* def = Dialog_DefaultButton(d)) Dialog_Click(d, *def);
    return true;
}
