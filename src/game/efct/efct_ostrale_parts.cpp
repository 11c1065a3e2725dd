/*
 * Runs an effect node that feeds and draws one ribbon held inside its own work. The function table
 * registered for the type leads the effect system here: creation sets up header and ribbon
 * together, and each render call finds this frame's points, hands them to the ribbon, advances it
 * and draws it. Stopping and the fade instruction both go through the ribbon's fade-out.
 * Unserializing handles two records, the node's own and the ribbon's nested in it.
 */
#include "src/game/efct/efct_ostrale_parts.h"

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_ostrale_parts_epu.h"
#include "src/game/efct/efct_script.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int OSTRALE_PARTS_TYPE = 51;
constexpr float OSTRALE_PARTS_STOP_FADE = 0.3f;

const EfctFunc ostralePartsInstTable[] = {ostralePartsInstFadeOut};

// Filled by position, so the entries must keep the field order of EfctBasicFunc; a null marks an
// entry this type does not supply.
const EfctBasicFunc ostralePartsFuncTable = {
    EfctOstralePartsCreate,
    EfctOstralePartsUpdate,
    EfctOstralePartsRender,
    nullptr,
    EfctOstralePartsDestroy,
    EfctOstralePartsStart,
    EfctOstralePartsStop,
    EfctOstralePartsRestart,
    EfctOstralePartsUnserialize,
    ostralePartsInstTable,
    nullptr,
    nullptr,
    nullptr,
    1,
};

// The cast holds because header is the first member of EfctOstralePartsWork; it must stay first.
EfctOstralePartsWork* parts(EfctHeader* header) { return reinterpret_cast<EfctOstralePartsWork*>(header); }

}  // namespace

void EfctOstralePartsAttachECW() {
    EfctControlWorkSetFuncTable(OSTRALE_PARTS_TYPE, &ostralePartsFuncTable);
    EfctControlWorkSetFilePrefix(OSTRALE_PARTS_TYPE, "osp0");
}

int EfctOstralePartsEEditParamAttachECW() { return 1; }

EfctHeader* EfctOstralePartsCreate(void* initData) {
    // Without init data there is nothing to draw: no instance.
    if (!initData) return nullptr;
    auto* w = static_cast<EfctOstralePartsWork*>(EfctControlWorkCalloc(1, sizeof(EfctOstralePartsWork), __func__));
    if (!w) return nullptr;
    w->initData = static_cast<EfctOstralePartsInitData*>(initData);
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    // The result is not looked at: the node is returned even when the ribbon refuses its data.
    EfctOstrale2Init(&w->ostrale, w->initData->ostraleInitData.get());
    return &w->header;
}

// Nothing happens here, as the ribbon is advanced in the render call, where its new points are
// found.
int EfctOstralePartsUpdate(EfctHeader*, float) { return 0; }

float EfctOstralePartsGetHeight(const EfctOstralePartsHKey* keys, int keyNums, float t) {
    if (!keys || keyNums < 1) return 0.0f;
    // At or after the last key its height holds, so the search below has a following key to read.
    if (keyNums == 1 || t >= keys[keyNums - 1].time) return keys[keyNums - 1].h;
    // Finds the segment by a strict compare: with keys at 0, 1 and 2, t = 1 still belongs to the
    // segment from 0.
    int s = 0;
    while (s + 1 < keyNums - 1 && keys[s + 1].time < t) s++;
    const EfctOstralePartsHKey& a = keys[s];
    const EfctOstralePartsHKey& b = keys[s + 1];
    // Any other interpolation holds, as type 0 does.
    if (a.interType != 1) return a.h;
    const float span = b.time - a.time;
    // Two keys at the same time would divide by zero; the later height is taken.
    if (!(span > 0.0f)) return b.h;
    // Example: from height 1 at time 0 to height 3 at time 2, t = 0.5 gives 1 + 2 x 0.5 / 2 = 1.5.
    return a.h + (b.h - a.h) * (t - a.time) / span;
}

int EfctOstralePartsRender(EfctHeader* header) {
    if (!header) return 1;
    EfctOstralePartsWork* w = parts(header);
    const EfctOstralePartsInitData* d = w->initData;
    if (!d) return 1;
    zuFVec p1{}, p2{};
    // The height follows the script time, while the ribbon itself is advanced by real time further
    // down.
    const float h = EfctOstralePartsGetHeight(d->hKey.get(), d->hKeyNums, header->core.time);
    const bool target = d->target == 1;
    EfctHeader* mc = header->magicControl;
    auto nullPos = target ? EMCGetTargetCharaNullPos : EMCGetSourceCharaNullPos;
    auto bonePos = target ? EMCGetTargetCharaBonePos : EMCGetSourceCharaBonePos;
    switch (d->ostraleType) {
    case EFCT_OSTRALE_PARTS_TWO_NULLS:
    case EFCT_OSTRALE_PARTS_TWO_BONES: {
        auto pos = d->ostraleType == EFCT_OSTRALE_PARTS_TWO_NULLS ? nullPos : bonePos;
        // Without a magic control there is no character to ask, and the points stay at the zero
        // they were set to above.
        if (mc) {
            pos(mc, d->charaNo, d->no1, &p1);
            pos(mc, d->charaNo, d->no2, &p2);
        }
        EfctOstrale2SetPointDirect(&w->ostrale, &p1, &p2);
        break;
    }
    case EFCT_OSTRALE_PARTS_NULL_HEIGHT:
    case EFCT_OSTRALE_PARTS_BONE_HEIGHT: {
        auto pos = d->ostraleType == EFCT_OSTRALE_PARTS_NULL_HEIGHT ? nullPos : bonePos;
        if (mc) pos(mc, d->charaNo, d->no1, &p1);
        EfctOstrale2CulcPos(&w->ostrale, &p1, h);
        break;
    }
    default:
        EfctBasicGetWorldPos(header, &p1);
        EfctOstrale2CulcPos(&w->ostrale, &p1, h);
        break;
    }
    // The points must be handed over before this call, so that the ribbon advances with this
    // frame's position and is then drawn with it.
    EfctOstrale2Update(&w->ostrale, header->core.realTime);
    EfctOstrale2Render(&w->ostrale);
    return 1;
}

int EfctOstralePartsDestroy(EfctHeader* header) {
    if (!header) return 0;
    // Goes first, since what the ribbon owns is reached only through the work; freeing the header
    // then frees the whole work, which begins with it.
    EfctOstrale2Clear(&parts(header)->ostrale);
    EfctControlWorkFree(header);
    return 1;
}

int EfctOstralePartsStart(EfctHeader* header) {
    if (header) EfctOstrale2Start(&parts(header)->ostrale);
    return 1;
}

int EfctOstralePartsStop(EfctHeader* header) {
    if (header) EfctOstrale2FadeOut(&parts(header)->ostrale, OSTRALE_PARTS_STOP_FADE);
    return 1;
}

int EfctOstralePartsRestart(EfctHeader* header) { return EfctOstralePartsStart(header); }

// Readies the node's record, then the ribbon record it names. The offset counts from initData, the
// stored record, not from the returned one, and the link is then overwritten with the ready
// address. Offset 0 means no ribbon record and leaves the link null.
void* EfctOstralePartsUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    EfctOstralePartsInitData* d = EfctOstralePartsInitDataUnserializeMain(initData, allocFlg);
    if (!d) return nullptr;
    // The ribbon's record is stored at an offset from this record's start;
    // its Main checks that it lies inside the binary.
    const u32 offset = d->ostraleInitData.addr;
    void* stored = offset ? EfctBasicUnserializeRecordAt(initData, offset, sizeof(EfctOstrale2InitData), "EfctOstrale2InitData")
                          : nullptr;
    d->ostraleInitData.set(stored ? EfctOstrale2InitDataUnserializeMain(stored, allocFlg) : nullptr);
    return d;
}

int ostralePartsInstFadeOut(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 1)) return EfctInstFinish(&header->core);
    // Read while the instruction is still current, before it is finished.
    const float time = EfctInstArg(header, 1).f;
    EfctInstFinish(&header->core);
    EfctOstrale2FadeOut(&parts(header)->ostrale, time);
    return EFCT_RET_END;
}
