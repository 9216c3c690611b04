// The level grids: numbered levels ("level%d.cfg") in a grid of columns and
// rows, a cursor that moves only between levels that are open, and a run of
// levels from the chosen one to the end of its group.
#include "base/format.h"
#include "engine/draw/image.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/padquery.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"

namespace {

struct Grid {
    i32 columns, rows;
    i32 column, row;
};

Grid g_grid2 = {5, 6, 0, 0};
Grid g_grid3 = {2, 5, 0, 0};

bool Open(const Grid& grid, i32 column, i32 row) {
    return LevelGrid_IsLocked(static_cast<u32>(row * grid.columns + column)) == 0;
}

// From the given column down to 0, the first open one; -1 for none.
i32 OpenAtOrBelow(const Grid& grid, i32 row, i32 column) {
    for (i32 c = column; c >= 0; --c) {
        if (Open(grid, c, row)) return c;
    }
    return -1;
}

void MoveRow(Grid& grid, i32 step) {
    i32 row = grid.row;
    // Every row is tried, twice round at most.
    for (i32 tries = 0; tries < 2 * grid.rows; ++tries) {
        row = (row + step + grid.rows) % grid.rows;
        const i32 column = OpenAtOrBelow(grid, row, grid.column);
        if (column >= 0) {
            grid.row = row;
            grid.column = column;
            return;
        }
    }
}

void MoveColumn(Grid& grid, i32 step) {
    const i32 next = grid.column + step;
    if (next >= 0 && next < grid.columns) {
        if (Open(grid, next, grid.row)) grid.column = next;
        return;
    }
    // Past an edge: the open column furthest towards the other edge.
    for (i32 k = 0; k < grid.columns; ++k) {
        const i32 c = step < 0 ? grid.columns - 1 - k : k;
        if (Open(grid, c, grid.row)) {
            grid.column = c;
            return;
        }
    }
}

void Update(Grid& grid) {
    FrontEndScreen* screen = Screen_Current();
    if (Pad_UpPressed(PAD_ANY)) MoveRow(grid, -1);
    else if (Pad_DownPressed(PAD_ANY)) MoveRow(grid, 1);
    else if (Pad_LeftPressed(PAD_ANY)) MoveColumn(grid, -1);
    else if (Pad_RightPressed(PAD_ANY)) MoveColumn(grid, 1);
    screen->focus = grid.row * grid.columns + grid.column;
    screen->override = Pad_AcceptPressed(PAD_ANY) ? 0 : 1;
}

// Track entries from the chosen level to the last of its group, then "NONE".
void WriteRun(i32 last) {
    const GameContext* context = Game_GetContext();
    if (context->nextScreen != SCREEN_LAUNCH) return;
    const FrontEndScreen* screen = Screen_Current();
    const i32 first = screen->focus;
    if (first < 0) return;
    for (i32 k = first; k <= last; ++k) {
        const i32 value = k < screen->itemCount ? screen->items[k].returnValue : 0;
        char track[32];
        Fmt_Print(track, sizeof track, "level%d.cfg", value > 0 ? value : k + 1);
        RaceSetup_SetTrackConfig(track, static_cast<u32>(k - first));
    }
    RaceSetup_SetTrackConfig("NONE", static_cast<u32>(last - first + 1));
}

}  // namespace

// The game has no rule that opens a numbered level: every level is locked,
// and so is an index that is no item of the screen.
u32 LevelGrid_IsLocked(u32) { return 1; }

void LevelGrid_Enter(void*) { Game_GetContext()->lockOut = 1; }

void LevelGrid_Overlay(void*) {
    const GameContext* context = Game_GetContext();
    const FrontEndScreen* screen = Screen_Current();
    if (!context->lockGraphic) return;
    for (i32 i = 0; i < screen->itemCount; ++i) {
        if (!LevelGrid_IsLocked(static_cast<u32>(i))) continue;
        const f32 rect[4] = {screen->items[i].pos[0], screen->items[i].pos[1], 50.0f, 50.0f};
        Image_Draw(context->lockGraphic, 0, rect, 0);
    }
}

void LevelSelect2_Update(void*) { Update(g_grid2); }
void LevelSelect3_Update(void*) { Update(g_grid3); }

void LevelSelect2_Leave(void*) {
    const i32 s = Screen_Current()->focus;
    WriteRun(s - s % 5 + 4);
}

void LevelSelect3_Leave(void*) { WriteRun(Screen_Current()->focus | 1); }
