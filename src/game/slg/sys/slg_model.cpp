/*
 * Turns battle model ids into archive loads and scene characters, and runs extra drawing callbacks
 * for those characters. The loaded model table gives the data entries and type of an id, while the
 * compiled file table gives the archive that gSlgModelLoad and gSlgModelFree count.
 * gSlgModelCreate builds a character from the entries, so the archive has to be in memory by then,
 * and gSlgModelDelete takes it apart. Callbacks sit in a fixed pool of records found by character
 * pointer, shared by the set, reset, draw and clear functions.
 */
#include "src/game/slg/sys/slg_model.h"

#include <array>
#include <cstring>
#include <utility>

#include "platform/ee/ee_printf.h"
#include "src/game/g_cloth.h"
#include "src/game/g_eye.h"
#include "src/game/g_shadow.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "src/sys/s_main.h"

namespace {

constexpr int LOAD_KIND_DAR = 2;
constexpr int LOAD_PRI = 2;
constexpr u32 SCID_BASE_MAPOBJ = 0x4000;
constexpr u32 SCID_BASE_MODEL = 0x6000;
constexpr int EQUIP_BATTLE = 5;

// Row 3 gets data id 453 + 3 = 456. Row 0 keeps file id 0, which the look-ups take as no file.
constexpr MODEL_TABLE Row(int i) {
    return {static_cast<u16>(i), static_cast<u16>(i ? SLG_MODEL_FILE_BASE + i : 0), 0, nullptr};
}

// The index pack makes one Row per model id, so the table's length follows SLG_MODEL_TABLE_NUM.
template <size_t... I>
constexpr auto MakeFileTable(std::index_sequence<I...>) {
    return std::array<MODEL_TABLE, sizeof...(I)>{Row(static_cast<int>(I))...};
}

struct ModelWork {
    s32 table_nums;
    s32 count[SLG_MODEL_TABLE_NUM];
    // The table last refused for its size.
    const void* reported;
    // Kept with the address, so that another table loaded at the same place with a different size
    // is reported again.
    u32 reported_size;
};
ModelWork d;

struct PostDrawWork {
    slgModelPostDraw records[SLG_MODEL_POSTDRAW_NUM];
    s32 postDrawNums;
};
PostDrawWork slgModelPostDrawWork;

// The table when it is loaded, version 0 and its rows fit its entry. A table
// refused for its size is reported once.
const SLG_MODELDATA_HEADER* Table() {
    const void* data = DarDataAddress(SLG_MODELDATA_ID);
    if (!data) return nullptr;
    const u32 size = DarDataSize(SLG_MODELDATA_ID);
    // Zeroed first, so an entry too short for a header is reported with zero columns instead of
    // stray values.
    SLG_MODELDATA_HEADER h = {};
    if (size >= sizeof h) std::memcpy(&h, data, sizeof h);
    const long width = static_cast<long>(h.data_num) + h.add_data_num;
    // Model 0 has a row too, hence the + 1. With model_num 300 and 112 + 1 columns the need is 32
    // + 301 * 113 * 2 = 68058 bytes.
    const long need = static_cast<long>(sizeof h) + (static_cast<long>(h.model_num) + 1) * width * 2;
    // At least one further column is demanded because gSlgModelGetModelType reads the one right
    // after the data columns.
    const bool fits = size >= sizeof h && h.model_num >= 0 && h.data_num >= 0 && h.add_data_num >= 1 &&
                      need <= static_cast<long>(size);
    // A table that fits but has another version is refused without a message.
    if (fits) return h.version == 0 ? static_cast<const SLG_MODELDATA_HEADER*>(data) : nullptr;
    if (data != d.reported || size != d.reported_size) {
        d.reported = data;
        d.reported_size = size;
        scePrintf("gSlgModel: model table %u: %d rows of %ld columns do not fit %u bytes\n", SLG_MODELDATA_ID,
                  h.model_num + 1, width, size);
    }
    return nullptr;
}

// Rows follow the header one after another, two bytes a column. With 113 columns, model 2 and
// column 4 lie at 32 + (2 * 113 + 4) * 2 = 492. Nothing is checked here: the caller must have a
// valid model id and a column below the width.
u16 Column(const SLG_MODELDATA_HEADER* t, int model_id, int column) {
    const size_t width = static_cast<size_t>(t->data_num) + static_cast<size_t>(t->add_data_num);
    u16 v;
    std::memcpy(&v, reinterpret_cast<const u8*>(t) + sizeof *t + (model_id * width + column) * 2, 2);
    return v;
}

// The loaded table may announce more models than the compiled one has rows; such ids get 0, no
// file.
int FileID(int model_id) {
    return model_id > 0 && model_id < SLG_MODEL_TABLE_NUM ? model_file_table[model_id].file_id : 0;
}

// Data id 0 means the model lacks this kind, so the archive is not asked for it.
void* Entry(int model_id, int data_type) {
    const u16 no = gSlgModelGetDataID(model_id, data_type);
    return no ? DarDataAddress(no) : nullptr;
}

// The per-frame functions wait for an animation to end before choosing the next, so they pass loop
// 0.
void PlayObjectAnime(SubCharacter* scp, void* anime, int loop) {
    SCSetAnime(scp, anime, 0);
    SCAnimeSwitch(scp, 1);
    SCLoopAnimeSwitch(scp, loop);
}

// Plays one of the model's animations of kinds 5..9 once, chosen at random.
void PlayRandomObjectAnime(SubCharacter* scp) {
    // Kinds the model lacks are skipped, so the pick is even among those present. The model id is
    // taken from scp->id, which gSlgModelCreate sets.
    void* list[SLG_MODEL_DATA_OBJ_LAST - SLG_MODEL_DATA_OBJ_FIRST + 1];
    int n = 0;
    for (int k = SLG_MODEL_DATA_OBJ_FIRST; k <= SLG_MODEL_DATA_OBJ_LAST; k++)
        if (void* a = Entry(static_cast<int>(scp->id), k)) list[n++] = a;
    // With no animation found nothing is started and Rand is not called with 0.
    if (n) PlayObjectAnime(scp, list[Rand(n)], 0);
}

slgModelPostDraw* FindRecord(const SubCharacter* scp) {
    // A free record has a null scp, so asking for null finds nothing instead of a free record.
    for (auto& r : slgModelPostDrawWork.records)
        if (r.scp && r.scp == scp) return &r;
    return nullptr;
}

void FreeRecord(slgModelPostDraw* r) {
    // The destructers need the character and their work pointers, so they run before the record is
    // wiped. Wiping makes scp null, which puts the record back in the pool.
    for (int l = 0; l < SLG_MODEL_POSTDRAW_LEVEL; l++)
        if (r->destructer[l]) r->destructer[l](r->scp, r->drawFuncWork[l]);
    std::memset(r, 0, sizeof *r);
    slgModelPostDrawWork.postDrawNums--;
}

void slgModelPostDrawAdd(SubCharacter* scp, int level, gSlgModelPostDrawCBFunc drawFunc,
                         gSlgModelPostDrawWorkDestrucerCBFunc destructer, void* work) {
    // One record serves all three levels of a character, so a second level joins the record of the
    // first.
    slgModelPostDraw* r = FindRecord(scp);
    if (!r) {
        for (auto& f : slgModelPostDrawWork.records)
            if (!f.scp) {
                r = &f;
                break;
            }
        // With all 79 records in use the call has no effect.
        if (!r) return;
        std::memset(r, 0, sizeof *r);
        r->scp = scp;
        // Hooks the character once per new record; from then on gSlgModelPostDrawFunc finds the
        // callbacks by the character pointer.
        SCSetPostDrawFunction(scp, gSlgModelPostDrawFunc);
        slgModelPostDrawWork.postDrawNums++;
    }
    r->drawFunc[level] = drawFunc;
    r->destructer[level] = destructer;
    r->drawFuncWork[level] = work;
}

}  // namespace

const std::array<MODEL_TABLE, SLG_MODEL_TABLE_NUM> model_file_table =
    MakeFileTable(std::make_index_sequence<SLG_MODEL_TABLE_NUM>());

void gSlgModelInit() {
    std::memset(&d, 0, sizeof d);
    d.table_nums = SLG_MODEL_TABLE_NUM;
    // Wipes the records without calling destructers; gSlgModelPostDrawWorkClear is the way to drop
    // records that own work.
    std::memset(&slgModelPostDrawWork, 0, sizeof slgModelPostDrawWork);
}

void gSlgModelQuit() {
    gSlgModelPostDrawWorkClear();
    std::memset(d.count, 0, sizeof d.count);
    // Lets the same refused table be reported once more after a restart.
    d.reported = nullptr;
}

int gSlgModelIsValidID(int model_id) {
    const SLG_MODELDATA_HEADER* t = Table();
    return t && model_id >= 1 && model_id <= t->model_num ? 1 : 0;
}

u16 gSlgModelGetDataID(int model_id, int data_type) {
    if (!gSlgModelIsValidID(model_id)) return 0;
    // Cannot be null here, as the validity check has just been through the same Table call.
    const SLG_MODELDATA_HEADER* t = Table();
    // Kinds past the row's data columns have no entry (the next column is
    // the model type, not an entry number).
    if (data_type < 0 || data_type >= SLG_MODEL_DATA_TYPE_MAX || data_type >= t->data_num) return 0;
    return Column(t, model_id, data_type);
}

int gSlgModelGetModelType(int model_id) {
    if (!gSlgModelIsValidID(model_id)) return 0;
    const SLG_MODELDATA_HEADER* t = Table();
    // The type column comes right after the data_num data columns. The 0 given above for an
    // invalid id equals SLG_MODEL_TYPE_CHARA, so check the id first where that matters.
    return Column(t, model_id, t->data_num);
}

int gSlgModelGetDataSize(int model_id) {
    if (!gSlgModelIsValidID(model_id)) return -1;
    const int file = FileID(model_id);
    return file ? DataSize(file) : -1;
}

int gSlgModelLoad(int model_id, void* address) {
    // The second bound protects d.count, since the loaded table may allow higher ids.
    // gSlgModelFree makes the same checks, so the model table must stay loaded until the last
    // free.
    if (!gSlgModelIsValidID(model_id) || model_id >= SLG_MODEL_TABLE_NUM) return 0;
    // Only the step from 0 to 1 goes on to queue a load; later calls just count and answer 0.
    if (d.count[model_id]++ > 0) return 0;
    const int file = FileID(model_id);
    if (!file) return 0;
    if (address)
        gDataLoadAt(LOAD_KIND_DAR, LOAD_PRI, static_cast<u_int>(file), address);
    else
        gDataLoad(LOAD_KIND_DAR, LOAD_PRI, static_cast<u_int>(file));
    return 1;
}

int gSlgModelFree(int model_id) {
    if (!gSlgModelIsValidID(model_id) || model_id >= SLG_MODEL_TABLE_NUM) return 0;
    // After two loads the first free answers 0, the second releases the archive and answers 1, and
    // a third answers 1 without releasing again.
    if (d.count[model_id] <= 0) return 1;
    if (--d.count[model_id] > 0) return 0;
    if (const int file = FileID(model_id)) gDataFree(static_cast<u_int>(file));
    return 1;
}

int gSlgModelGetLoadCount(int model_id) {
    return model_id >= 0 && model_id < SLG_MODEL_TABLE_NUM ? d.count[model_id] : 0;
}

SubCharacter* gSlgModelCreate(int model_id, int radius, SCFunc func) {
    if (!gSlgModelIsValidID(model_id)) return nullptr;
    void* model = Entry(model_id, SLG_MODEL_DATA_MODEL);
    void* cloth = Entry(model_id, SLG_MODEL_DATA_CLOTH);
    void* eye = Entry(model_id, SLG_MODEL_DATA_EYE);
    // Checked before anything is created, so a missing model leaves nothing to undo.
    if (!model) return nullptr;
    const int type = gSlgModelGetModelType(model_id);
    // Map object 20 becomes 0x4014, another model 20 becomes 0x6014. The two ranges stay apart as
    // long as model ids are below 0x2000.
    const u32 sc_id = static_cast<u32>(model_id) + (type == SLG_MODEL_TYPE_MAPOBJ ? SCID_BASE_MAPOBJ : SCID_BASE_MODEL);
    SubCharacter* scp = SCCreateCharacter(sc_id, model, nullptr);
    if (!scp) return nullptr;
    scp->radius = static_cast<u16>(radius);
    // The map object update functions find their animations through id, and gSlgModelDelete picks
    // its clean-up by model_type; changing either later breaks them.
    scp->id = static_cast<u32>(model_id);
    scp->model_type = static_cast<u32>(type);
    scp->hit_width = 0;
    scp->hit_depth = 0;
    if (cloth) {
        gClothAddCharacter(scp, cloth);
        gClothSetCalcMode(scp, 1);
    }
    SCFunc chosen = nullptr;
    if (type == SLG_MODEL_TYPE_MAPOBJ) {
        void* loop = Entry(model_id, SLG_MODEL_DATA_OBJ_LOOP);
        void* first = Entry(model_id, SLG_MODEL_DATA_OBJ_FIRST);
        // A loop animation alone repeats by itself. With kind 5 present too, it plays once and
        // MapObjUpdate_Rotate alternates it with random ones; kind 5 alone starts there and
        // MapObjUpdate_Random carries on.
        if (loop && !first) {
            PlayObjectAnime(scp, loop, 1);
            chosen = SCUpdate;
        } else if (loop) {
            PlayObjectAnime(scp, loop, 0);
            chosen = MapObjUpdate_Rotate;
        } else if (first) {
            PlayObjectAnime(scp, first, 0);
            chosen = MapObjUpdate_Random;
        }
    }
    if (type == SLG_MODEL_TYPE_CHARA || type == SLG_MODEL_TYPE_CHARA2) {
        gAddShadowCharacterID(scp, 0, nullptr);
        if (eye) {
            SCAddEyeAnime(scp, static_cast<EYE_TEX*>(eye));
            SCSetEquipment(scp, EQUIP_BATTLE);
            SCSetSkeltonPatch(scp, scp);
        }
    }
    // A function chosen for an animated map object wins over the caller's func, which would
    // otherwise leave its animations without a successor.
    SCSetFunction(scp, chosen ? chosen : func ? func : SCUpdate);
    return scp;
}

void gSlgModelDelete(SubCharacter* scp) {
    if (!scp) return;
    // Comes first because the destructers are handed the character, which must still exist; the
    // character itself goes last.
    gSlgModelPostDrawWorkDelete(scp);
    if (scp->model_type == SLG_MODEL_TYPE_CHARA || scp->model_type == SLG_MODEL_TYPE_CHARA2) {
        gDelShadowCharacterID(scp, 0);
        SCDeleteEyeAnime(scp);
    }
    gClothDelCharacter(scp);
    SCDeleteCharacter(scp);
}

void MapObjUpdate_Random(SubCharacter* scp) {
    // The new animation is started before SCUpdate, so it takes part in this frame's update.
    if (!IsSCAnimeRunning(scp)) PlayRandomObjectAnime(scp);
    SCUpdate(scp);
}

void MapObjUpdate_Rotate(SubCharacter* scp) {
    if (!IsSCAnimeRunning(scp)) {
        void* loop = Entry(static_cast<int>(scp->id), SLG_MODEL_DATA_OBJ_LOOP);
        // If the animation that just ended was not the loop, the loop is next; if it was, a random
        // one is. This gives loop, random, loop, random.
        if (loop && !IsSCAnimeAddrSameToAnimeAddr(scp, loop))
            PlayObjectAnime(scp, loop, 0);
        else
            PlayRandomObjectAnime(scp);
    }
    SCUpdate(scp);
}

void gSlgModelSetPostDrawFunc(SubCharacter* scp, int level, gSlgModelPostDrawCBFunc drawFunc,
                              gSlgModelPostDrawWorkDestrucerCBFunc drawWorkDestructer, void* drawWork) {
    // The level indexes arrays of three, so it is checked here, before slgModelPostDrawAdd uses it
    // unchecked.
    if (!scp || level < 0 || level >= SLG_MODEL_POSTDRAW_LEVEL) return;
    slgModelPostDrawAdd(scp, level, drawFunc, drawWorkDestructer, drawWork);
}

void gSlgModelResetPostDrawFunc(SubCharacter* scp, int level) {
    if (!scp || level < 0 || level >= SLG_MODEL_POSTDRAW_LEVEL) return;
    for (auto& r : slgModelPostDrawWork.records) {
        if (r.scp != scp) continue;
        if (r.destructer[level]) {
            r.destructer[level](scp, r.drawFuncWork[level]);
            r.destructer[level] = nullptr;
            r.drawFuncWork[level] = nullptr;
            r.drawFunc[level] = nullptr;
        }
        bool any = false;
        for (auto f : r.drawFunc) any = any || f;
        // The record returns to the pool once no level has a draw function left.
        if (!any) {
            std::memset(&r, 0, sizeof r);
            slgModelPostDrawWork.postDrawNums--;
        }
    }
}

void gSlgModelPostDrawWorkDelete(SubCharacter* scp) {
    if (slgModelPostDraw* r = scp ? FindRecord(scp) : nullptr) FreeRecord(r);
}

void gSlgModelPostDrawWorkClear() {
    for (auto& r : slgModelPostDrawWork.records)
        if (r.scp) FreeRecord(&r);
    slgModelPostDrawWork.postDrawNums = 0;
}

void gSlgModelPostDrawFunc(SubCharacter* scp) {
    for (auto& r : slgModelPostDrawWork.records) {
        // The hook stays on a character whose record was freed; no record matches then and nothing
        // is drawn.
        if (!r.scp || r.scp != scp) continue;
        if (r.systemPostDrawFunc) r.systemPostDrawFunc(scp);
        // Levels run upwards, so level 2 draws after levels 0 and 1.
        for (int l = 0; l < SLG_MODEL_POSTDRAW_LEVEL; l++)
            if (r.drawFunc[l]) r.drawFunc[l](scp, r.drawFuncWork[l]);
    }
}

int gSlgModelGetPostDrawNums() { return slgModelPostDrawWork.postDrawNums; }
