/*
 * Keeps lists of effect init data in the control work, one list per type id and numbering, and
 * turns parts instructions into text. Lookups by id go through
 * EfctControlWorkGetInitDataListIndex, which gives -1 for an id that names no type. Each list has
 * a top and a last pointer that must change together. The text side builds a line piece by piece
 * through line_add, which refuses what does not fit, so a long operand list is cut short but still
 * closed.
 */
#include "src/game/efct/efct_edit.h"

#include <cstdarg>
#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_init_data_list.h"
#include "src/game/efct/efct_script.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_sprintf.h"

namespace {

EfctInitDataList* list_top(int id) {
    const int index = EfctControlWorkGetInitDataListIndex(id);
    return index < 0 ? nullptr : EfctControlWorkGetWork()->initDataList[index];
}

// The mapped type id of an id of either numbering; -1 for others.
int type_index(int id) {
    // The second numbering folds onto the first: id 2050 has list index 69, and 69 % 66 = 3.
    const int index = EfctControlWorkGetInitDataListIndex(id);
    return index < 0 ? -1 : index % EFCT_KIND_NUMS;
}

// A line written a piece at a time into a fixed room. A piece is written
// whole or not at all, and only while `keep` bytes stay free after it, so
// that the closing text the caller still owes always fits.
struct Line {
    char* pos;
    char* end;   // one past the room; the NUL needs one byte of it
};

bool line_add(Line* l, int keep, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool line_add(Line* l, int keep, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list count;
    va_copy(count, ap);
    // This first pass only measures. It walks a copy, since a va_list that has been read cannot be
    // used again for the real print.
    const int n = zulibc::vsprintf(nullptr, format, count);
    va_end(count);
    // The strict comparison leaves the byte for the NUL: with 10 bytes free and keep 1, a piece of
    // 8 characters fits and one of 9 does not.
    const bool fits = n >= 0 && n + keep < l->end - l->pos;
    if (fits) {
        zulibc::vsprintf(l->pos, format, ap);
        l->pos += n;
    }
    va_end(ap);
    return fits;
}

// One operand with the comma before it (none before the first), so that a
// cut list never ends in a comma; a type that prints nothing leaves the comma.
bool print_operand(Line* l, int keep, const char* sep, int type, const EfctTag& t) {
    switch (type) {
    case EFCT_TAG_UINT:
    case EFCT_TAG_INT:
    case EFCT_TAG_CHILD_NO: return line_add(l, keep, "%s%d", sep, t.i);
    case EFCT_TAG_FLOAT: return line_add(l, keep, "%s%f", sep, static_cast<double>(t.f));
    case EFCT_TAG_HEX:
    case EFCT_TAG_HEADER_FLG: return line_add(l, keep, "%s0x%x", sep, t.u_i);
    case EFCT_TAG_BOOL: return line_add(l, keep, "%s%s", sep, t.i_bool ? "TRUE" : "OFF");
    default: return line_add(l, keep, "%s", sep);
    }
}

// "(v,v,...)", leaving `keep` bytes free after the closing parenthesis.
void print_operands(const EfctPartsInst* epInst, const EfctTag* tag, Line* l, int keep) {
    // The extra byte is held back for the closing parenthesis, so it still fits when the loop
    // stops at an operand that does not.
    if (!line_add(l, keep + 1, "(")) return;
    for (int i = 0; i < epInst->memberNums; i++)
        if (!print_operand(l, keep + 1, i ? "," : "", epInst->inst[i], tag[i])) break;
    line_add(l, keep, ")");
}

}  // namespace

int EfctControlWorkGetInitDataListIndex(int id) {
    // Only ids that name a type have a list: 0 to 65, and 2047 to 2112 for
    // the second numbering. Ids between name no type and are refused.
    if (id >= 0 && id < EFCT_KIND_NUMS) return id;
    if (id >= EFCT_ID_SECOND && id < EFCT_ID_SECOND + EFCT_KIND_NUMS) return id - EFCT_ID_SECOND + EFCT_KIND_NUMS;
    return -1;
}

// Takes over the node: a refused id destroys it, so the caller must not touch it after a null
// result. The node goes in at the tail, which keeps the order of adding for lookups by number. Its
// next is overwritten, so pass one node, not a chain.
EfctInitDataList* efctControlWorkAddEfctInitDataListMain(int id, EfctInitDataList* list) {
    const int index = EfctControlWorkGetInitDataListIndex(id);
    if (!list) return nullptr;
    if (index < 0) {
        EfctInitDataListDestroyDelete(list);
        return nullptr;
    }
    EfctControlWork* work = EfctControlWorkGetWork();
    list->next = nullptr;
    if (work->initDataListLast[index])
        work->initDataListLast[index]->next = list;
    else
        work->initDataList[index] = list;
    work->initDataListLast[index] = list;
    return list;
}

// Takes a table index, not an id, so the two numberings of a type are cleared separately.
void EfctControlWorkDelleteEfctInitDataList(int index) {
    if (index < 0 || index >= EFCT_INIT_DATA_LIST_NUMS) return;
    EfctControlWork* work = EfctControlWorkGetWork();
    EfctInitDataList* l = work->initDataList[index];
    while (l) {
        EfctInitDataList* n = l->next;
        EfctInitDataListDestroyDelete(l);
        l = n;
    }
    work->initDataList[index] = nullptr;
    work->initDataListLast[index] = nullptr;
}

// The nodes are not visited one by one: the table is emptied and their release is left to
// EfctInitDataListWorkSetFreeAll.
void EfctControlWorkAllClearEfctInitDataList() {
    EfctControlWork* work = EfctControlWorkGetWork();
    for (int i = 0; i < EFCT_INIT_DATA_LIST_NUMS; i++) {
        work->initDataList[i] = nullptr;
        work->initDataListLast[i] = nullptr;
    }
    EfctInitDataListWorkSetFreeAll();
}

EfctInitDataList* EfctControlWorkGetEfctInitDataListTop(int id) { return list_top(id); }

int EfctControlWorkGetEfctInitDataListNums(int id) {
    int n = 0;
    for (EfctInitDataList* l = list_top(id); l; l = l->next) n++;
    return n;
}

EfctInitDataList* EfctControlWorkGetEfctInitDataList(int id, int no) {
    if (no < 0) return nullptr;
    EfctInitDataList* l = list_top(id);
    for (int i = 0; l && i < no; i++) l = l->next;
    return l;
}

EfctInitDataList* EfctControlWorkSearchEfctInitDataList(int id, const char* name) {
    if (!name) return nullptr;
    // The comparison stops at the field size, so a stored name may fill the field without a NUL,
    // and a longer search name matches on its first part.
    for (EfctInitDataList* l = list_top(id); l; l = l->next)
        if (std::strncmp(l->name, name, sizeof(l->name)) == 0) return l;
    return nullptr;
}

EfctInitDataList* EfctControlWorkSearchAllEfctInitDataList(const char* name) {
    if (!name) return nullptr;
    EfctControlWork* work = EfctControlWorkGetWork();
    EfctInitDataList* found = nullptr;
    for (int i = 0; i < EFCT_INIT_DATA_LIST_NUMS; i++)
        for (EfctInitDataList* l = work->initDataList[i]; l; l = l->next)
            if (std::strncmp(l->name, name, sizeof(l->name)) == 0) {
                // The break ends only this list's walk, so a match in a later list replaces this
                // one: the highest index wins, and within a list the first match.
                found = l;
                break;
            }
    return found;
}

void EfctControlWorkSetEpmID(int id, int epmID) {
    if (id >= 0 && id < EFCT_KIND_NUMS) EfctControlWorkGetWork()->epmIDTable[id] = epmID;
}

void EfctControlWorkSetFlagData(int id, EfctFlagData* data) {
    if (id >= 0 && id < EFCT_KIND_NUMS) EfctControlWorkGetWork()->eptFlagDataTable[id] = data;
}

// Both numberings read the same entry, while EfctControlWorkSetFlagData stores only through ids of
// the first.
EfctFlagData* EfctControlWorkGetFlagData(int id) {
    const int t = type_index(id);
    return t < 0 ? nullptr : EfctControlWorkGetWork()->eptFlagDataTable[t];
}

const char* EfctPartsInstDataGetDataName(const EfctPartsInstData* data) { return data ? data->name : nullptr; }
int EfctPartsInstDataGetInstNums(const EfctPartsInstData* data) { return data ? data->instNums : 0; }

EfctPartsInst* EfctPartsInstDataGetInstData(const EfctPartsInstData* data, int no) {
    if (!data || !data->instTable || no < 0 || no >= data->instNums) return nullptr;
    return data->instTable[no];
}

const char* EfctPartsInstGetInstStr(const EfctPartsInst* inst) { return inst ? inst->name : nullptr; }
const char* EfctPartsInstGetHelpStr(const EfctPartsInst* inst) { return inst ? inst->help : nullptr; }
int EfctPartsInstGetMemNums(const EfctPartsInst* inst) { return inst ? inst->memberNums : 0; }

int EfctPartsInstGetMemType(const EfctPartsInst* inst, int no) {
    if (!inst || !inst->inst || no < 0 || no >= inst->memberNums) return 0;
    return inst->inst[no];
}

const char* EfctPartsInstGetMemHelp(const EfctPartsInst* inst, int no) {
    if (!inst || !inst->memberHelp || no < 0 || no >= inst->memberNums) return nullptr;
    return inst->memberHelp[no];
}

// The buffer must have room for EFCT_PARTS_INST_LINE_MAX bytes, as no size is passed. With nothing
// to print it comes back unwritten, not emptied.
char* EfctPartsInstDataPrint(const EfctPartsInst* epInst, const EfctTag* tag, char* buffer) {
    if (!epInst || !tag || !buffer || !epInst->inst || epInst->memberNums <= 0) return buffer;
    Line l = {buffer, buffer + EFCT_PARTS_INST_LINE_MAX};
    print_operands(epInst, tag, &l, 0);
    return buffer;
}

int EfctPartsInstRender(const EfctPartsInst* epInst, const EfctTag* tag, int highLight) {
    if (!epInst) return 0;
    char text[EFCT_PARTS_INST_LINE_MAX];
    text[0] = '\0';
    Line l = {text, text + sizeof(text)};
    // The closing newline keeps one byte free throughout.
    const bool named = line_add(&l, 1, "\n%s %s", highLight ? ">" : " ", epInst->name ? epInst->name : "");
    if (named && tag && epInst->inst && epInst->memberNums > 0 && epInst->memberNums <= 32)
        print_operands(epInst, tag, &l, 1);
    // This fits even after a cut, since the pieces before it were asked to keep this byte.
    line_add(&l, 0, "\n");
    // Printed through %s so that a percent sign in a name is not read as a format.
    zuFontPrintf("%s", text);
    return 1;
}
