/*
 * Implements two effect types that act on a character instead of drawing something themselves. The
 * attach functions register their function tables, through which the effect control reaches the
 * create, update, stop and destroy functions. Each update looks the character up again, evaluates
 * the keys at the header's time and applies the result. Stopping undoes the change on the
 * character, and destroying stops first, so an effect destroyed while running still cleans up.
 */
#include "src/game/efct/efct_alpha_chara.h"

#include "src/game/efct/efct_add_shadow_epu.h"
#include "src/game/efct/efct_alpha_chara_epu.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/g_shadow.h"
#include "src/map3d/m3_sc.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int ALPHA_CHARA_TYPE = 44;
constexpr int ADD_SHADOW_TYPE = 46;
// Shadow light modes of the shadow records.
constexpr int SHADOW_LIGHT_KEEP = 0;
constexpr int SHADOW_LIGHT_DIR = 1;
constexpr int SHADOW_LIGHT_POINT = 3;
// Alpha above this is raised to 1, so 0.985 gives 1 while 0.98 stays as it is.
constexpr float ALPHA_OPAQUE = 0.98f;

// EfctAlphaCharaStart also fills the slot that holds the restart function in the shadow table; a
// restart thus leaves the alpha alone until the next update.
const EfctBasicFunc alphaCharaFuncTable = {
    EfctAlphaCharaCreate, EfctAlphaCharaUpdate, nullptr, nullptr, EfctAlphaCharaDestroy, EfctAlphaCharaStart,
    EfctAlphaCharaStop,   EfctAlphaCharaStart,  EfctAlphaCharaUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

const EfctBasicFunc addShadowFuncTable = {
    EfctAddShadowCreate, EfctAddShadowUpdate,  EfctAddShadowRender,      nullptr, EfctAddShadowDestroy,
    EfctAddShadowStart,  EfctAddShadowStop,    EfctAddShadowRestart,     EfctAddShadowUnserialize,
    nullptr,             nullptr,              nullptr,                  nullptr, 0,
};

// The cast relies on header being the first member of the work. Create returns that address and
// destroy frees it, so the member must stay first.
EfctAlphaCharaWork* alpha(EfctHeader* header) { return reinterpret_cast<EfctAlphaCharaWork*>(header); }
EfctAddShadowWork* shadow(EfctHeader* header) { return reinterpret_cast<EfctAddShadowWork*>(header); }

// The result can be null, which the callers check. It is fetched on each call and never kept in
// the work.
SubCharacter* pick(EfctHeader* header, u8 target, u8 charano) {
    return EMCGetKindSubChara(header->magicControl, target, charano);
}

// Missing keys or a count of 0 give 0, which the alpha update turns into a fully transparent
// character and the shadow update into a drop height of 0.
float key_value(const EfctFloatKey* key, int nums, float t) {
    float v = 0.0f;
    if (key && nums > 0) EfctFloatKeyGetValue(key, nums, t, &v);
    return v;
}

}  // namespace

void EfctAlphaCharaAttachECW() {
    EfctControlWorkSetFuncTable(ALPHA_CHARA_TYPE, &alphaCharaFuncTable);
    EfctControlWorkSetFilePrefix(ALPHA_CHARA_TYPE, "al00");
}

EfctHeader* EfctAlphaCharaCreate(void* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctAlphaCharaWork*>(EfctControlWorkCalloc(1, sizeof(EfctAlphaCharaWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    // Only the pointer is kept and destroy does not free it, so the init data must outlive the
    // work.
    w->initData = static_cast<EfctAlphaCharaInitData*>(initData);
    return &w->header;
}

// A missing character is not an error: the update returns 1 and tries again next time. Only a null
// header returns 0.
int EfctAlphaCharaUpdate(EfctHeader* header, float) {
    if (!header) return 0;
    EfctAlphaCharaInitData* d = alpha(header)->initData;
    SubCharacter* sc = pick(header, d->target, d->charano);
    if (!sc) return 1;
    float a = key_value(d->alphaKey.get(), d->alphaKeyNums, header->core.time);
    // A key that nearly reaches 1 leaves the character fully opaque.
    if (a < 0.0f) a = 0.0f;
    if (a > ALPHA_OPAQUE) a = 1.0f;
    SCSetAlpha(sc, a);
    return 1;
}

int EfctAlphaCharaStart(EfctHeader*) { return 1; }

int EfctAlphaCharaStop(EfctHeader* header) {
    if (!header) return 0;
    EfctAlphaCharaInitData* d = alpha(header)->initData;
    // Puts back full opacity, not the alpha the character had before the effect.
    if (SubCharacter* sc = pick(header, d->target, d->charano)) SCSetAlpha(sc, 1.0f);
    header->core.flg &= ~EFCT_FLG_START;
    return 1;
}

int EfctAlphaCharaDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctAlphaCharaStop(header);
    EfctControlWorkFree(header);
    return 1;
}

void* EfctAlphaCharaUnserialize(void* initData, int allocFlg) {
    return initData ? EfctAlphaCharaInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

void EfctAddShadowAttachECW() {
    EfctControlWorkSetFuncTable(ADD_SHADOW_TYPE, &addShadowFuncTable);
    EfctControlWorkSetFilePrefix(ADD_SHADOW_TYPE, "as00");
}

EfctHeader* EfctAddShadowCreate(void* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctAddShadowWork*>(EfctControlWorkCalloc(1, sizeof(EfctAddShadowWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->initData = static_cast<EfctAddShadowInitData*>(initData);
    // Kind -1 makes the first update add the shadow, and no -1 keeps a stop before that from
    // deleting one.
    w->kind = -1;
    w->no = -1;
    return &w->header;
}

// Finds the last key whose time is not after t, so keys must be in time order, and of several keys
// with the same time the last wins. A step key or the final key gives its own direction. A linear
// key blends towards the next: with keys at 0 and 10 and t = 5, f is 0.5, so x going from 0 to 2
// gives 1.
zuFVec EfctAddShadowGetDir(const EfctAddShadowDirKey* keys, int nums, float t) {
    if (!keys || nums <= 0) return zuFVec{};
    int k = 0;
    while (k + 1 < nums && keys[k + 1].time <= t) k++;
    const EfctAddShadowDirKey& a = keys[k];
    if (k + 1 >= nums || a.interType != 1) return zuFVec{a.x, a.y, a.z, 0.0f};
    const EfctAddShadowDirKey& b = keys[k + 1];
    const float span = b.time - a.time;
    // Keys with equal times would otherwise divide by zero.
    const float f = span > 0.0f ? (t - a.time) / span : 0.0f;
    return zuFVec{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f, 0.0f};
}

// Adds the shadow when the applied kind differs from the stored one, then refreshes height and
// lights from the keys on every update. Nothing is touched while the effect is not visible.
int EfctAddShadowUpdate(EfctHeader* header, float) {
    if (!header || !(header->core.flg & EFCT_FLG_VISIBLE)) return 1;
    EfctAddShadowWork* w = shadow(header);
    EfctAddShadowInitData* d = w->initData;
    SubCharacter* sc = pick(header, d->target, d->charano);
    if (!sc) return 1;
    const float t = header->core.time;
    if (w->kind != static_cast<s8>(d->kind)) {
        // The old shadow goes first, because its id is overwritten below and could not be deleted
        // afterwards.
        if (w->no >= 0) gDelShadowCharacterID(sc, w->no);
        w->no = -1;
        void* model = gGetShadowModel(sc, 0);
        const int id = gGetShadowBlankID(sc);
        if (id >= 0) {
            gAddShadowCharacterID(sc, id, model);
            w->no = id;
            w->kind = static_cast<s8>(d->kind);
            // Taken once per added shadow, as the fixed base for the umbra offset below.
            if (const zuFVec* l = gGetShadowLight()) w->umbraBaseDir = *l;
        } else {
            // Without a free id the kind stays -1, so the next update asks again; until then the
            // check below skips the light settings.
            w->kind = -1;
        }
    }
    if (w->kind == -1) return 1;
    // The key value is scaled by 50: a key of 0.2 sets a drop height of 10.
    if (d->flg & EFCT_ADD_SHADOW_HEIGHT)
        gSetShadowVolumeDropHeightSCID(sc, w->no, key_value(d->heightKey.get(), d->heightKeyNums, t) * 50.0f);
    if (d->flg & EFCT_ADD_SHADOW_UMBRA) {
        // The offset is added to a copy, so it does not build up over frames: a base y of -1 and a
        // key of 0.3 give -0.7 each time.
        zuFVec l = w->umbraBaseDir;
        l.y += key_value(d->umbraChangeKey.get(), d->umbraChangeKeyNums, t);
        // Id 0 is the character's main shadow, not the added one in no.
        gSetShadowLightSCID(sc, 0, SHADOW_LIGHT_DIR, &l);
    }
    if (w->kind == 1) {
        zuFVec dir = EfctAddShadowGetDir(d->dirKey.get(), d->dirKeyNums, t);
        gSetShadowLightSCID(sc, w->no, SHADOW_LIGHT_DIR, &dir);
    } else if (w->kind == 2) {
        // The light follows the effect, since the world position is read again on each update.
        zuFVec pos{};
        EfctBasicGetWorldPos(header, &pos);
        pos.w = 1.0f;
        gSetShadowLightSCID(sc, w->no, SHADOW_LIGHT_POINT, &pos);
    }
    return 1;
}

int EfctAddShadowRender(EfctHeader*) { return 1; }
int EfctAddShadowStart(EfctHeader*) { return 1; }

// Takes the added shadow off and hands the main shadow light back. Both fields return to -1 even
// when the character is gone, so a second stop deletes nothing and a later visible update adds a
// new shadow.
int EfctAddShadowStop(EfctHeader* header) {
    if (!header) return 0;
    EfctAddShadowWork* w = shadow(header);
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START);
    SubCharacter* sc = pick(header, w->initData->target, w->initData->charano);
    if (sc && w->no >= 0) gDelShadowCharacterID(sc, w->no);
    w->no = -1;
    w->kind = -1;
    // Only needed when the umbra flag let the update bend the main light; the mode needs no
    // vector.
    if (sc && (w->initData->flg & EFCT_ADD_SHADOW_UMBRA)) gSetShadowLightSCID(sc, 0, SHADOW_LIGHT_KEEP, nullptr);
    return 1;
}

// A restart is just the teardown. The shadow comes back from the first update that finds the
// visible flag set again.
int EfctAddShadowRestart(EfctHeader* header) { return EfctAddShadowStop(header); }

int EfctAddShadowDestroy(EfctHeader* header) {
    if (!header) return 0;
    // Must run before the free, as it reads the shadow id and init data from the work.
    EfctAddShadowStop(header);
    EfctControlWorkFree(header);
    return 1;
}

void* EfctAddShadowUnserialize(void* initData, int allocFlg) {
    return initData ? EfctAddShadowInitDataUnserializeMain(initData, allocFlg) : nullptr;
}
