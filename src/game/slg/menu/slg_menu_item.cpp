/*
 * Offers filtered views of the item sack and runs the battle's choice of an item from a ten-row
 * scrolling list. The filtered lookups and counts share one walk over the sack and differ only in
 * the test they pass to it. The battle choice keeps its state in a single work record, so one
 * choice can run at a time. Init creates the window, SlgMenu_SelectItemFukuro is then called once
 * a frame for the slide-in and the input, and Quit is called each frame until the window has slid
 * out and is freed. The row, cell, marker and grid helpers hold the layout that other item lists
 * share.
 */
#include "src/game/slg/menu/slg_menu_item.h"

#include "src/game/slg/slg_item.h"

namespace {

_SlgMenu_SelectItemFukuro_Data SlgMenu_SelectItemFukuro_Work;

constexpr int ROWS = 10;
constexpr int ROW_H = 24;
constexpr int TEX_UP = 16457, TEX_DOWN = 16454;
constexpr int CURSOR_TYPE = 4;
constexpr s16 GREY_R = 55, GREY_G = 60, GREY_B = 62, GREY_A = 128;

void Grey(MenuWindowDataStr* s) {
    s->r = GREY_R;
    s->g = GREY_G;
    s->b = GREY_B;
    s->a = GREY_A;
}

// The item_no-th stack for which keep() holds, and how many stacks it holds
// for (the sack's list ends in a marker that is no stack: walk by count).
template <class F>
SlgItemObject* Walk(int item_no, F keep, int* count = nullptr) {
    const int stacks = SlgItem_GetItemStackNum();
    SlgItemObject* p = SlgItem_GetItemSackInfoTop();
    int n = 0;
    for (int i = 0; p && i < stacks; i++, p = SlgItem_GetItemSackInfoNext(p)) {
        if (!keep(p)) continue;
        // n counts only the stacks that pass: if stacks 2, 5 and 7 pass, item_no 1 gives stack 5.
        // This return leaves *count unwritten.
        if (n++ == item_no) return p;
    }
    if (count) *count = n;
    return nullptr;
}

template <class F>
SlgItemObject* Nth(int item_no, F keep) {
    return Walk(item_no, keep);
}

template <class F>
int Count(F keep) {
    int n = 0;
    // No stack has number -1, so the walk never stops early and always reaches the line that
    // writes n.
    Walk(-1, keep, &n);
    return n;
}

// Equipment positions 0 and 1 have a slot bit each; every later one shares
// bit 2. A negative position fits nothing.
auto FitsEquip(int equip_pos) {
    // Captures by value because the lambda outlives this call.
    return [equip_pos](const SlgItemObject* p) {
        if (equip_pos < 0) return false;
        const SLG_ITEM_EQUIP_DATA* e = SlgItem_GetEquipItemPointer(p->id);
        // Position 0 tests mask 1, position 1 mask 2, and positions 2 to 9 all test mask 4. Items
        // without an equipment record fail.
        return e && (e->equip & (1u << (equip_pos < 2 ? equip_pos : 2))) != 0;
    };
}

auto OfAssort(int type) {
    return [type](const SlgItemObject* p) { return type == 0 || (type == 1 && SlgItem_SphereToRuneID(p->id) != 0); };
}

}  // namespace

SlgItemObject* SlgMenu_GetItemSackInfo_Equip(int equip_pos, int item_no) { return Nth(item_no, FitsEquip(equip_pos)); }
int SlgMenu_GetItemStackNum_Equip(int equip_pos) { return Count(FitsEquip(equip_pos)); }

SlgItemObject* SlgMenu_GetItemSackInfo_Assort(int type, int item_no) {
    if (type != 0 && type != 1) return nullptr;
    return Nth(item_no, OfAssort(type));
}
int SlgMenu_GetItemStackNum_Assort(int type) { return type == 0 || type == 1 ? Count(OfAssort(type)) : 0; }

void SlgMenu_ItemListSetRow(MenuWindowData* w, int row, int item_id, int num, int figure, bool grey) {
    MenuWindowDataStr* name =
        MenuWindowSetMessageID(w, 6, SlgItem_GetItemNameID(item_id), 16, static_cast<short>(17 + ROW_H * row));
    MenuWindowDataStr* count = MenuWindowSetNumber(w, num, figure, 320, static_cast<short>(20 + ROW_H * row));
    if (!grey) return;
    Grey(name);
    Grey(count);
}

void SlgMenu_ItemListSetCell(MenuWindowData* w, int row) {
    MenuWindowDataCur* c = MenuWindowCreateCursor(w, 0, static_cast<s8>(row), 8, static_cast<short>(16 + ROW_H * row), 0, 0);
    MenuWindowSetCursorType(c, CURSOR_TYPE, 0, 0);
}

void SlgMenu_ItemListSetMarkers(MenuWindowData* w) {
    // With 25 stacks, base 0 shows only the down marker, base 5 both, and base 15 only the up
    // marker, since 15 + 10 is not below 25.
    if (w->menu_y_base > 0) MenuWindowSetTextureAuto(w, TEX_UP, 156, -8);
    if (w->menu_y_base + ROWS < w->cursor_y_max) MenuWindowSetTextureAuto(w, TEX_DOWN, 156, 264);
}

void SlgMenu_ItemListSetGrid(MenuWindowData* w, int stacks) {
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    w->cursor_y_num = ROWS;
    w->cursor_y_max = static_cast<s16>(stacks);
}

MenuWindowData* SlgMenu_ItemListInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 8, 96, 336, 272);
    // Starts one window width (336) left of 0 at its final height, so the slide is purely
    // horizontal.
    w->x_start = w->rx = -336;
    w->y_start = w->ry = 96;
    w->x_speed = w->y_speed = 32;
    // Set before the first fill because the scroll markers read cursor_y_max.
    SlgMenu_ItemListSetGrid(w, SlgItem_GetItemStackNum());
    MenuWindowSetSE(w, 1);
    SlgMenu_ItemListRemake(w);
    return w;
}

int SlgMenu_ItemListRemake(MenuWindowData* item_w) {
    // Rows, cells and markers are created anew on each refill, so the old ones must go first or
    // they would pile up every frame.
    MenuWindowChildPartsFree(item_w);
    const int base = item_w->menu_y_base;
    for (int i = 0; i < ROWS; i++) {
        // Greys items without a use record, the same test by which SlgMenu_ItemChoiceAnswer
        // refuses them.
        if (const SlgItemObject* stack = SlgItem_GetItemSackInfo(base + i))
            SlgMenu_ItemListSetRow(item_w, i, stack->id, stack->num, 3, !SlgItem_GetUseItemPointer(stack->id));
        // Rows past the last stack get a cell too, so the grid keeps ten cells however few stacks
        // there are.
        SlgMenu_ItemListSetCell(item_w, i);
    }
    SlgMenu_ItemListSetMarkers(item_w);
    const int stacks = SlgItem_GetItemStackNum();
    SlgMenu_ItemListSetGrid(item_w, stacks);
    return stacks;
}

int SlgMenu_SelectItemFukuro_Init() {
    _SlgMenu_SelectItemFukuro_Data& d = SlgMenu_SelectItemFukuro_Work;
    // Forgets the previous window pointer, so an earlier choice must have been through Quit first.
    d = {};
    d.menu_item = SlgMenu_ItemListInit();
    MenuWindowSetCursorOn(d.menu_item, WINCUR_CURSOR);
    d.menu_item->cursor_y = 0;
    d.return_id = -1;
    d.step = SLGMENU_SELECTITEMFUKURO_STEP_OPEN;
    return 1;
}

int SlgMenu_SelectItemFukuro_Open() {
    _SlgMenu_SelectItemFukuro_Data& d = SlgMenu_SelectItemFukuro_Work;
    const int done = MenuWindowMoveOpen(d.menu_item);
    if (d.menu_item) SlgMenu_ItemListRemake(d.menu_item);
    if (!done) return 0;
    d.step = SLGMENU_SELECTITEMFUKURO_STEP_SELECT;
    return 1;
}

int SlgMenu_SelectItemFukuro() {
    _SlgMenu_SelectItemFukuro_Data& d = SlgMenu_SelectItemFukuro_Work;
    if (d.step == SLGMENU_SELECTITEMFUKURO_STEP_OPEN) {
        // Its result is dropped: input is first read on the frame after the slide-in ends.
        SlgMenu_SelectItemFukuro_Open();
        return 0;
    }
    if (d.step != SLGMENU_SELECTITEMFUKURO_STEP_SELECT || !d.menu_item) return 0;
    MenuWindowData* w = d.menu_item;
    const int result = MenuWindowSubScroll(w);
    // Taken after the scroll step, which may move the base: base 5 with cursor row 3 is sack index
    // 8. The refill below then draws the new base.
    d.cursor_no = static_cast<short>(w->menu_y_base + w->cursor_y);
    SlgMenu_ItemListRemake(w);
    const SlgItemObject* stack = d.cursor_no >= 0 && d.cursor_no < SlgItem_GetItemStackNum() ? SlgItem_GetItemSackInfo(d.cursor_no) : nullptr;
    d.item_id = stack ? stack->id : 0;
    return SlgMenu_ItemChoiceAnswer(w, result, d.item_id, &d.return_id);
}

int SlgMenu_ItemChoiceAnswer(MenuWindowData* w, int result, int item_id, int* return_id) {
    if (result > 0) {
        *return_id = item_id;
        // An empty row arrives as id 0 and is refused like an item without a use record; the 0
        // returned keeps the choice undecided.
        if (item_id > 0 && SlgItem_GetUseItemPointer(item_id)) {
            MenuWindowSECallOK(w);
            return item_id;
        }
        MenuWindowSECallError(w);
        return 0;
    }
    if (result < 0) {
        MenuWindowSECallCancel(w);
        *return_id = -1;
        return -1;
    }
    return 0;
}

int SlgMenu_SelectItemFukuro_GetItemID() { return SlgMenu_SelectItemFukuro_Work.item_id; }

int SlgMenu_SelectItemFukuro_Close() {
    _SlgMenu_SelectItemFukuro_Data& d = SlgMenu_SelectItemFukuro_Work;
    // Leaving the select step makes SlgMenu_SelectItemFukuro ignore input during the slide-out.
    d.step = SLGMENU_SELECTITEMFUKURO_STEP_CLOSE;
    if (!MenuWindowMoveClose(d.menu_item)) return 0;
    d.step = SLGMENU_SELECTITEMFUKURO_STEP_END;
    return 1;
}

int SlgMenu_SelectItemFukuro_Quit() {
    _SlgMenu_SelectItemFukuro_Data& d = SlgMenu_SelectItemFukuro_Work;
    if (!SlgMenu_SelectItemFukuro_Close()) return 0;
    MenuWindowFree(d.menu_item);
    d.menu_item = nullptr;
    // Survives the freeing because it lives in the work record, not in the window.
    return d.return_id;
}
