#include "src/game/efct/efct_edit.h"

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
    const int index = EfctControlWorkGetInitDataListIndex(id);
    return index < 0 ? -1 : index % EFCT_KIND_NUMS;
}

char* print_operands(const EfctPartsInst* epInst, const EfctTag* tag, char* out) {
    out += zulibc::sprintf(out, "(");
    for (int i = 0; i < epInst->memberNums; i++) {
        switch (epInst->inst[i]) {
        case EFCT_TAG_UINT:
        case EFCT_TAG_INT:
        case EFCT_TAG_CHILD_NO: out += zulibc::sprintf(out, "%d", tag[i].i); break;
        case EFCT_TAG_FLOAT: out += zulibc::sprintf(out, "%f", static_cast<double>(tag[i].f)); break;
        case EFCT_TAG_HEX:
        case EFCT_TAG_HEADER_FLG: out += zulibc::sprintf(out, "0x%x", tag[i].u_i); break;
        case EFCT_TAG_BOOL: out += zulibc::sprintf(out, "%s", tag[i].i_bool ? "TRUE" : "OFF"); break;
        default: break;
        }
        if (i + 1 < epInst->memberNums) out += zulibc::sprintf(out, ",");
    }
    out += zulibc::sprintf(out, ")");
    return out;
}

}  // namespace

int EfctControlWorkGetInitDataListIndex(int id) {
    // Only ids that name a type have a list: 0 to 65, and 2047 to 2112 for
    // the second numbering. Ids between name no type and are refused.
    if (id >= 0 && id < EFCT_KIND_NUMS) return id;
    if (id >= EFCT_ID_SECOND && id < EFCT_ID_SECOND + EFCT_KIND_NUMS) return id - EFCT_ID_SECOND + EFCT_KIND_NUMS;
    return -1;
}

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

char* EfctPartsInstDataPrint(const EfctPartsInst* epInst, const EfctTag* tag, char* buffer) {
    if (!epInst || !tag || !buffer || !epInst->inst || epInst->memberNums <= 0) return buffer;
    print_operands(epInst, tag, buffer);
    return buffer;
}

int EfctPartsInstRender(const EfctPartsInst* epInst, const EfctTag* tag, int highLight) {
    if (!epInst) return 0;
    char line[512];
    char* out = line + zulibc::sprintf(line, "\n%s %s", highLight ? ">" : " ", epInst->name ? epInst->name : "");
    if (tag && epInst->inst && epInst->memberNums > 0 && epInst->memberNums <= 32) out = print_operands(epInst, tag, out);
    zulibc::sprintf(out, "\n");
    zuFontPrintf("%s", line);
    return 1;
}
