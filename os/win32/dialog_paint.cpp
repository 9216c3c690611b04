// Drawing a dialog and its controls in the classic grey style.
#include <algorithm>
#include <string>

#include "os/win32/dialog_font.h"
#include "os/win32/dialog_internal.h"

namespace {

constexpr DWORD kFace = 0xD4D0C8;
constexpr DWORD kLight = 0xFFFFFF;
constexpr DWORD kShadow = 0x808080;
constexpr DWORD kDark = 0x404040;
constexpr DWORD kText = 0x000000;
constexpr DWORD kGreyText = 0x808080;
constexpr DWORD kWindow = 0xFFFFFF;
constexpr DWORD kHighlight = 0x0A246A;
constexpr DWORD kHighlightText = 0xFFFFFF;

// 12 x 12 radio button: 'o' outline dark, 'w' white inside, '.' none.
constexpr const char* kRadio[12] = {
    "....oooo....", "..oowwwwoo..", ".owwwwwwwwo.", ".owwwwwwwwo.", "owwwwwwwwwwo", "owwwwwwwwwwo",
    "owwwwwwwwwwo", "owwwwwwwwwwo", ".owwwwwwwwo.", ".owwwwwwwwo.", "..oowwwwoo..", "....oooo....",
};

// Draws into a pixel buffer it borrows and does not own, one DWORD per pixel, row by row from the
// top. Rectangles are half-open throughout: right and bottom name the first column and row
// outside, which is why the edges below use right - 1 and bottom - 1.
class Canvas {
public:
    Canvas(std::vector<DWORD>& pixels, int width, int height) : p_(pixels), w_(width), h_(height) {
        // Sizes the caller's buffer and wipes it to the face colour, so nothing of the previous
        // picture survives and the painters need not clear behind themselves.
        p_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_ > 0 ? h_ : 0), kFace);
    }

    // Pixels outside the canvas are dropped here, so lines, glyphs and bitmaps may run over the
    // border without checks of their own.
    void Put(int x, int y, DWORD c) {
        if (x >= 0 && y >= 0 && x < w_ && y < h_) p_[static_cast<size_t>(y) * w_ + x] = c;
    }
    void Fill(const RECT& r, DWORD c) {
        // Clamping the bounds first lets the loop write without Put's test for each pixel; an
        // inverted or wholly outside rectangle draws nothing.
        for (int y = std::max(0, static_cast<int>(r.top)); y < std::min(h_, static_cast<int>(r.bottom)); ++y)
            for (int x = std::max(0, static_cast<int>(r.left)); x < std::min(w_, static_cast<int>(r.right)); ++x)
                p_[static_cast<size_t>(y) * w_ + x] = c;
    }
    void HLine(int x0, int x1, int y, DWORD c) {
        for (int x = x0; x < x1; ++x) Put(x, y, c);
    }
    void VLine(int x, int y0, int y1, DWORD c) {
        for (int y = y0; y < y1; ++y) Put(x, y, c);
    }
    // Two-pixel 3D edge: raised (light top-left) or sunken.
    void Edge(const RECT& r, bool raised) {
        const DWORD outerTL = raised ? kLight : kShadow, outerBR = raised ? kDark : kLight;
        const DWORD innerTL = raised ? kFace : kDark, innerBR = raised ? kShadow : kFace;
        // The order settles the corners: the bottom and right lines come after the top and left
        // ones, so the top-right and bottom-left pixels take the bottom-right colour.
        HLine(r.left, r.right, r.top, outerTL);
        VLine(r.left, r.top, r.bottom, outerTL);
        HLine(r.left, r.right, r.bottom - 1, outerBR);
        VLine(r.right - 1, r.top, r.bottom, outerBR);
        HLine(r.left + 1, r.right - 1, r.top + 1, innerTL);
        VLine(r.left + 1, r.top + 1, r.bottom - 1, innerTL);
        HLine(r.left + 1, r.right - 1, r.bottom - 2, innerBR);
        VLine(r.right - 2, r.top + 1, r.bottom - 1, innerBR);
    }
    void Frame(const RECT& r, DWORD c) {
        HLine(r.left, r.right, r.top, c);
        HLine(r.left, r.right, r.bottom - 1, c);
        VLine(r.left, r.top, r.bottom, c);
        VLine(r.right - 1, r.top, r.bottom, c);
    }
    void Dotted(const RECT& r) {
        // Dots sit on every second pixel counted from the top-left corner, leaving what is beneath
        // visible in between.
        for (int x = r.left; x < r.right; x += 2) {
            Put(x, r.top, kText);
            Put(x, r.bottom - 1, kText);
        }
        for (int y = r.top; y < r.bottom; y += 2) {
            Put(r.left, y, kText);
            Put(r.right - 1, y, kText);
        }
    }
    // Draws text; with mnemonics '&' underlines the next character and "&&"
    // is one '&'. Returns the width drawn.
    int Text(int x, int y, const std::string& text, DWORD c, bool mnemonics = true) {
        int pen = x;
        for (size_t i = 0; i < text.size(); ++i) {
            bool underline = false;
            // An '&' at the very end has no character to mark and is drawn as itself. TextWidth
            // follows the same rule, and the two must change together or centred labels shift.
            if (mnemonics && text[i] == '&' && i + 1 < text.size()) {
                ++i;
                underline = text[i] != '&';
            }
            Glyph(pen, y, text[i], c);
            // The underline lies in the row just below the glyph and stops one pixel short of the
            // next cell.
            if (underline) HLine(pen, pen + DIALOG_FONT_ADVANCE - 1, y + DIALOG_FONT_HEIGHT, c);
            pen += DIALOG_FONT_ADVANCE;
        }
        return pen - x;
    }
    void Blit(int x, int y, const BitmapResource& b, const RECT& clip) {
        // Only the right and bottom of clip are tested; columns and rows left of or above the
        // canvas are skipped by Put.
        for (int row = 0; row < b.height && y + row < clip.bottom; ++row)
            for (int col = 0; col < b.width && x + col < clip.right; ++col)
                Put(x + col, y + row, b.pixels[static_cast<size_t>(row) * b.width + col]);
    }

private:
    void Glyph(int x, int y, char ch, DWORD c) {
        for (int r = 0; r < DIALOG_FONT_HEIGHT; ++r) {
            // One byte per glyph row, with bit 0x10 as the leftmost of five columns. Clear bits
            // paint nothing, so text keeps the background already there.
            const u8 bits = DialogFont_Row(ch, r);
            for (int k = 0; k < 5; ++k)
                if (bits & (0x10 >> k)) Put(x + k, y + r, c);
        }
    }

    // A reference, so the canvas must not outlive the vector it was given.
    std::vector<DWORD>& p_;
    int w_, h_;
};

// Width that Text covers with mnemonics on: "&OK" counts two cells, and "A&&B" counts three.
int TextWidth(const std::string& text) {
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        ++n;
    }
    return n * DIALOG_FONT_ADVANCE;
}

// Top row for one line of text centred in r; the underline row is not counted in the height.
int CentreY(const RECT& r) { return (r.top + r.bottom - DIALOG_FONT_HEIGHT) / 2; }

// Lines of at most width pixels, broken at blanks where possible.
std::vector<std::string> Wrap(const std::string& text, int width) {
    // At least one character per line, so the loop in Wrap moves forward even when the width is
    // zero or narrower than a cell.
    const size_t perLine = static_cast<size_t>(std::max(1, width / DIALOG_FONT_ADVANCE));
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = std::min(text.size(), at + perLine);
        const size_t newline = text.find('\n', at);
        // A line break inside the piece ends the line early and is itself consumed, so two in a
        // row give an empty line.
        if (newline != std::string::npos && newline < end) {
            lines.push_back(text.substr(at, newline - at));
            at = newline + 1;
            continue;
        }
        if (end < text.size()) {
            // The search includes position end, so a word that just fits stays whole. With 7 per
            // line, "one two three" has a blank at 7 and gives "one two", then "three". Without a
            // usable blank the word is cut at the limit.
            const size_t blank = text.rfind(' ', end);
            if (blank != std::string::npos && blank > at) end = blank;
        }
        lines.push_back(text.substr(at, end - at));
        at = end;
        while (at < text.size() && text[at] == ' ') ++at;
    }
    return lines;
}

void PaintButton(Canvas& cv, const DialogState& d, const DialogControl& c) {
    // A held button with pressedInside false is drawn raised again.
    const bool down = d.pressed == &c && d.pressedInside;
    const bool focused = d.focus == c.hwnd;
    RECT r = c.rect;
    // The black frame takes the outermost pixel, and r shrinks by one so that the 3D edge lands
    // inside it instead of over it.
    if (c.isDefault || focused) {
        cv.Frame(r, kText);
        r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (down) {
        cv.Frame(r, kShadow);
    } else {
        cv.Edge(r, true);
    }
    const int shift = down ? 1 : 0;
    // Centred on the full rectangle, not on the shrunken r, so the label stays put when the black
    // frame comes or goes; only pressing moves it, by one pixel right and down.
    const int x = (c.rect.left + c.rect.right - TextWidth(c.text)) / 2 + shift;
    cv.Text(x, CentreY(c.rect) + shift, c.text, c.enabled ? kText : kGreyText);
    if (focused) cv.Dotted(RECT{c.rect.left + 4, c.rect.top + 4, c.rect.right - 4, c.rect.bottom - 4});
}

void PaintCheck(Canvas& cv, const DialogState& d, const DialogControl& c) {
    const int y = (c.rect.top + c.rect.bottom - 13) / 2;
    const int x = c.rect.left;
    // The box turns grey both for a disabled control and while the mouse holds it down.
    const DWORD inside = c.enabled && !(d.pressed == &c && d.pressedInside) ? kWindow : kFace;
    if (c.kind == ControlKind::CheckBox) {
        cv.Fill(RECT{x, y, x + 13, y + 13}, inside);
        // The edge lies within the same 13 x 13 square, so it has to follow the fill.
        cv.Edge(RECT{x, y, x + 13, y + 13}, false);
        if (c.checked) {
            const DWORD mark = c.enabled ? kText : kGreyText;
            for (int k = 0; k < 7; ++k) {
                // Middle row of the mark for each column: k = 0 to 6 gives y + 6, 7, 8, 7, 6, 5,
                // 4, a short stroke down and a longer one up. The inner loop makes it three pixels
                // thick.
                const int my = k < 3 ? y + 6 + k : y + 8 - (k - 2);
                for (int t = 0; t < 3; ++t) cv.Put(x + 3 + k, my + t - 1, mark);
            }
        }
    } else {
        for (int row = 0; row < 12; ++row)
            for (int col = 0; col < 12; ++col) {
                const char m = kRadio[row][col];
                // The diagonal row + col = 12 splits the ring into a shadowed upper left and a
                // light lower right, which makes it look sunken like the check box.
                if (m == 'o') cv.Put(x + col, y + row, row + col < 12 ? kShadow : kLight);
                if (m == 'w') cv.Put(x + col, y + row, inside);
            }
        // A 4 x 4 dot, leaving four pixels on each side of the 12-pixel circle.
        if (c.checked) cv.Fill(RECT{x + 4, y + 4, x + 8, y + 8}, c.enabled ? kText : kGreyText);
    }
    const int tx = x + 17;
    // The drawn width sizes the focus rectangle below, so that it hugs the label and not the whole
    // control.
    const int width = cv.Text(tx, CentreY(c.rect), c.text, c.enabled ? kText : kGreyText);
    if (d.focus == c.hwnd)
        cv.Dotted(RECT{tx - 2, CentreY(c.rect) - 2, tx + width + 1, CentreY(c.rect) + DIALOG_FONT_LINE});
}

void PaintGroup(Canvas& cv, const DialogControl& c) {
    // The top line starts half a glyph lower so that it runs through the middle of the caption.
    const RECT r{c.rect.left, c.rect.top + DIALOG_FONT_HEIGHT / 2, c.rect.right, c.rect.bottom};
    cv.Frame(r, kShadow);
    // The same frame in white, one pixel right and down, gives the etched look. It reaches one
    // pixel past the control's right and bottom.
    cv.Frame(RECT{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1}, kLight);
    if (c.text.empty()) return;
    const int width = TextWidth(c.text);
    // Clears the lines behind the caption with two pixels to spare on either side: text starts at
    // left + 8, the gap at left + 6. It must come before the text.
    cv.Fill(RECT{c.rect.left + 6, c.rect.top, c.rect.left + 10 + width, c.rect.top + DIALOG_FONT_LINE}, kFace);
    cv.Text(c.rect.left + 8, c.rect.top, c.text, c.enabled ? kText : kGreyText);
}

void PaintArrow(Canvas& cv, int cx, int cy, DWORD colour) {
    // Rows of 7, 5, 3 and 1 pixels, a triangle pointing down.
    for (int k = 0; k < 4; ++k) cv.HLine(cx - 3 + k, cx + 4 - k, cy - 1 + k, colour);
}

void PaintCombo(Canvas& cv, const DialogState& d, const DialogControl& c) {
    const RECT& r = c.rect;
    cv.Fill(r, c.enabled ? kWindow : kFace);
    cv.Edge(r, false);
    // Sixteen pixels wide, kept inside the two-pixel sunken edge of the field.
    const RECT button{r.right - 18, r.top + 2, r.right - 2, r.bottom - 2};
    cv.Fill(button, kFace);
    cv.Edge(button, d.dropped != &c);
    PaintArrow(cv, (button.left + button.right) / 2, (button.top + button.bottom) / 2, c.enabled ? kText : kGreyText);
    // With no valid selection the field stays blank and shows no focus highlight either.
    if (c.selection < 0 || c.selection >= static_cast<int>(c.itemTexts.size())) return;
    const RECT field{r.left + 3, r.top + 3, button.left - 1, r.bottom - 3};
    // While a list is open the field gives up its highlight, as the list shows its own.
    const bool focused = d.focus == c.hwnd && !d.dropped;
    if (focused) cv.Fill(field, kHighlight);
    std::string text = c.itemTexts[c.selection];
    // Keeps only as many characters as fit in whole cells, since Text does not clip to the field
    // and would run over the arrow button.
    text = text.substr(0, static_cast<size_t>(std::max(0, static_cast<int>(field.right - field.left - 2))) /
                              DIALOG_FONT_ADVANCE);
    // Item texts are data, not labels, so an '&' in them is drawn literally.
    cv.Text(field.left + 2, CentreY(r), text, !c.enabled ? kGreyText : focused ? kHighlightText : kText, false);
}

// Needs d.dropped to be set; Dialog_Paint checks that before calling.
void PaintList(Canvas& cv, const DialogState& d) {
    const DialogControl& c = *d.dropped;
    int visible = 0;
    const RECT r = Dialog_DropRect(d, c, &visible);
    cv.Fill(r, kWindow);
    cv.Frame(r, kText);
    const size_t perLine = static_cast<size_t>(std::max(0, static_cast<int>(r.right - r.left - 6)) /
                                               DIALOG_FONT_ADVANCE);
    for (int i = 0; i < visible; ++i) {
        // Row i shows item top + i: with top at 3, the first row is item 3. The list may hold
        // fewer items than there are rows, hence the break.
        const int index = d.top + i;
        if (index >= static_cast<int>(c.itemTexts.size())) break;
        // Rows lie inside the one-pixel frame: row 2 spans r.top + 27 up to, not including, r.top
        // + 40.
        const RECT item{r.left + 1, r.top + 1 + i * DIALOG_ITEM_HEIGHT, r.right - 1,
                        r.top + 1 + (i + 1) * DIALOG_ITEM_HEIGHT};
        const bool lit = index == d.highlight;
        if (lit) cv.Fill(item, kHighlight);
        cv.Text(item.left + 2, CentreY(item), c.itemTexts[index].substr(0, perLine), lit ? kHighlightText : kText,
                false);
    }
}

void PaintText(Canvas& cv, const DialogControl& c) {
    int y = c.rect.top;
    for (const std::string& line : Wrap(c.text, c.rect.right - c.rect.left)) {
        // Lines are drawn whole or not at all; glyphs may pass the bottom by up to two pixels
        // before the rest of the text is dropped.
        if (y + DIALOG_FONT_HEIGHT > c.rect.bottom + 2) break;
        int x = c.rect.left;
        if ((c.style & SS_TYPEMASK) == SS_CENTER) x = (c.rect.left + c.rect.right - TextWidth(line)) / 2;
        cv.Text(x, y, line, c.enabled ? kText : kGreyText);
        y += DIALOG_FONT_LINE;
    }
}

}  // namespace

void Dialog_Paint(const DialogState& d, std::vector<DWORD>& pixels) {
    Canvas cv(pixels, d.width, d.height);
    // Controls are painted in template order, so a later one covers an earlier one where they
    // overlap.
    for (const DialogControl* c : d.controls) {
        switch (c->kind) {
            case ControlKind::PushButton: PaintButton(cv, d, *c); break;
            case ControlKind::CheckBox:
            case ControlKind::RadioButton: PaintCheck(cv, d, *c); break;
            case ControlKind::GroupBox: PaintGroup(cv, *c); break;
            case ControlKind::ComboBox: PaintCombo(cv, d, *c); break;
            case ControlKind::Text: PaintText(cv, *c); break;
            case ControlKind::Picture:
                // The picture keeps its own size: it is clipped to the dialog, not to the
                // control's rectangle. Without a bitmap nothing is drawn.
                if (c->bitmap) cv.Blit(c->rect.left, c->rect.top, *c->bitmap, RECT{0, 0, d.width, d.height});
                break;
        }
    }
    // Last, because the open list has to cover the controls beneath it.
    if (d.dropped) PaintList(cv, d);
}
