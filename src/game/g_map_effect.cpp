/*
 * Keeps a map's effects in a fixed table of slots, from loading the effect list to releasing it.
 * gMapEffectReadBinary loads the files, gMapEffectSetUp checks the list and creates a slot per
 * entry, and the start, stop and update calls then address slots by number. A slot holds either an
 * effect instance in header or a footstep type in footType, and the two are handled apart. Event
 * flags and event groups decide what shows, while the attach list records the character tied to a
 * slot. This state sits in the static work, so gMapEffectRelease has to run before gMapEffectInit
 * clears it.
 */
#include "src/game/g_map_effect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_foot.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_map.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_ship_wave.h"
#include "src/game/g_event.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_camera.h"
#include "src/game/g_map_element.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_scene.h"
#include "src/game/g_tex_scroll.h"
#include "src/map3d/debug/io.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "zu/sys/zu_memory.h"

namespace {

// The kinds are compared with an entry's flag field, except the ship wave value, which is compared
// with the id of the created instance.
constexpr int KIND_FPS = 3;
constexpr int KIND_SCROLL_TRIGGER = 7;
constexpr int KIND_NO_FLAGS = 18;
// First of five kinds in a row: gMapEffectCheckHit adds its index of 0 to 4 to this.
constexpr int KIND_HIT0 = 20;
constexpr int KIND_SAVE_SPHERE = 41;
constexpr int KIND_SHIP_WAVE_TYPE = 54;   // effect type of a ship wave
// Either of these two event flags keeps effects of kind 18 from showing.
constexpr int FLAG_NO_KIND18_A = 2131;
constexpr int FLAG_NO_KIND18_B = 2114;
constexpr float SAVE_SPHERE_TIME = 1.3f;
constexpr float FADE_OUT_TIME = 0.5f;
constexpr int PATH_MAX_LEN = 256;

_MapEfctWork work;

int kind(const _MapEfctOneWork& w) { return w.elem.flag; }

// Forgets pointers without freeing them, so whatever the table owns must be released first.
void clear_work() {
    std::memset(static_cast<void*>(&work), 0, sizeof work);
    // 0 is a valid footstep type, so a cleared slot needs -1 to count as having none.
    for (_MapEfctOneWork& w : work.work) w.footType = -1;
}

bool valid_slot(int no) { return no >= 0 && no < MAP_EFCT_MAX; }

// A created slot that is not a footstep effect.
_MapEfctOneWork* plain_slot(int no) {
    if (!valid_slot(no)) return nullptr;
    _MapEfctOneWork& w = work.work[no];
    // gMapEffectCreate sets be on a slot without a footstep type only once its header exists, so
    // callers may use the header of the slot returned.
    return w.be && w.footType == -1 ? &w : nullptr;
}

// Places the instance at map event point `hitid`, turned by its angle.
void place_at_event(_MapEfctOneWork& w) {
    if (!w.header) return;
    zuFVec pos = {0.0f, 0.0f, 0.0f, 1.0f};
    // pos is filled beforehand, so the origin is there if the call leaves it alone.
    gMapEventGetPositionFromIndex(w.elem.hitid, &pos);
    EfctBasicSetLocalPos(w.header, &pos);
    const zuFVec rot = {0.0f, gMapEventGetRotateYFromIndex(w.elem.hitid), 0.0f, 0.0f};
    EfctBasicRotateByTime(w.header, &rot, 0.0f);
}

void detach_characters(_MapEfctOneWork& w, int no) {
    auto& a = work.attachList.list[no];
    // The character is taken off the instance while sourceChara still names it; clearing the entry
    // first would lose it. The entry's type is left for the caller.
    if (a.sourceNums && w.header) EMCDelSourceChara(w.header, a.sourceChara);
    if (a.sourceNums) work.attachList.num--;
    a.sourceNums = 0;
    a.sourceChara = nullptr;
    w.setup = 0;
}

// Runs on the children of a fading effect: particle parts fade over FADE_OUT_TIME, and other nodes
// get their own stop function if their type has one.
EfctHeader* fade_node(EfctHeader* h, void*) {
    if (EfctCheckParticleParts(h)) {
        EfctParticleWorkSetFadeOut(EfctParticlePartsWork(h), FADE_OUT_TIME);
    } else if (const EfctBasicFunc* f = EfctControlWorkGetFuncTable(h->core.id)) {
        if (f->stopFunc) f->stopFunc(h);
    }
    return h;
}

// Bytes of a list: the registered archive entry it is, or the file this
// module loaded; 0 when unknown.
u32 list_size(const void* data) {
    // A pointer that is neither an archive entry nor the loaded file gives 0, which
    // gMapEffectSetUp refuses as too short.
    if (const u32 n = DarDataSizeAt(data)) return n;
    return data == work.info ? work.info_size : 0;
}

// Whether every entry lies inside the list and names a slot of its own.
bool check_list(const MapEfctInfo* info, u32 size) {
    // The size is tested against the head before the subtraction, which would wrap round on a
    // shorter list. Dividing the room left avoids multiplying a count read from the file.
    if (info->dataNum > MAP_EFCT_MAX || size < sizeof(MapEfctInfo) ||
        info->dataNum > (size - sizeof(MapEfctInfo)) / sizeof(MapEfctElem))
        return false;
    const MapEfctElem* e = reinterpret_cast<const MapEfctElem*>(info + 1);
    // One bit per slot number. The range test in the loop comes before the shift, which must stay
    // below 64.
    u64 seen = 0;
    for (int i = 0; i < info->dataNum; i++) {
        if (e[i].efctno >= MAP_EFCT_MAX || (seen >> e[i].efctno & 1)) return false;
        seen |= u64{1} << e[i].efctno;
    }
    return true;
}

// Loads a file of the development host into the engine heap; null when absent.
void* load_file(const char* path, u32* size) {
    if (HdDataSize(path) <= 0) return nullptr;
    void* data = Load0(path);
    // *size is written on success alone. The caller owns the returned memory and gives it back
    // with zuFree.
    if (data) *size = static_cast<u32>(Load0Size(path));
    return data;
}

}  // namespace

// Maps a footstep kind to its type: 80 gives 0, 100 gives 9 and 120 gives 18. A result of -1 marks
// the entry as a plain effect.
int _footEffectGetType(int kind) {
    if (kind >= 80 && kind <= 99) return kind - 80;
    if (kind >= 100 && kind <= 119) return kind - 91;
    if (kind == 120 || kind == 121) return kind - 102;
    return -1;
}

// ---- life cycle

void gMapEffectInit() {
    clear_work();
    EfctFootInit();
    EfctMapCloneWorkInit();
}

void* gMapEffectReadBinary(const char* prefix) {
    // The prefix names a map folder: nothing that leaves it.
    if (!prefix || !*prefix || std::strchr(prefix, '/') || std::strchr(prefix, '\\') || std::strstr(prefix, "..")) {
        std::fprintf(stderr, "gMapEffectReadBinary: map prefix \"%s\" refused\n", prefix ? prefix : "(null)");
        return nullptr;
    }
    char path[PATH_MAX_LEN];
    // snprintf returns the length it wanted to write, so a result of 256 or more means the path
    // was cut off and must not be used.
    if (std::snprintf(path, sizeof path, "%s%s%s", "works/conv/dar/", prefix, "_effect.dar") >= PATH_MAX_LEN)
        return nullptr;
    // The old archive is unregistered before its memory is freed, so the registry does not keep
    // pointing into it.
    if (work.dar) {
        DarDel(work.dar);
        zuFree(work.dar);
        work.dar = nullptr;
    }
    u32 size = 0;
    if (void* dar = load_file(path, &size)) {
        // 0 means registered. work.dar holds just registered archives, since gMapEffectRelease
        // calls DarDel on it.
        if (DarAddSize(dar, size) == 0) {
            work.dar = dar;
        } else {
            std::fprintf(stderr, "gMapEffectReadBinary: %s is no archive; not registered\n", path);
            zuFree(dar);
        }
    }
    // A prefix of ab gives works/conv/event/map/ab/ab_effect.efb.
    if (std::snprintf(path, sizeof path, "%s%s/%s%s", "works/conv/event/map/", prefix, prefix, "_effect.efb") >=
        PATH_MAX_LEN)
        return nullptr;
    if (work.info) zuFree(work.info);
    work.info = static_cast<MapEfctInfo*>(load_file(path, &work.info_size));
    // Null when the list is absent, even if the archive was loaded. The module keeps ownership:
    // the caller may hand the pointer to gMapEffectSetUp but must not free it.
    return work.info;
}

// A null, refused or differently versioned list creates no effects, but ambient and light setup
// below still run.
void gMapEffectSetUp(void* data) {
    work.map_flag = 0;
    const MapEfctInfo* info = static_cast<const MapEfctInfo*>(data);
    // The list is read in place: it must lie as its fields do.
    if (info && reinterpret_cast<uintptr_t>(data) % alignof(MapEfctInfo) != 0) {
        gMapElementRefuse("gMapEffectSetUp", "effect list", data, 0, "not aligned");
        info = nullptr;
    }
    const u32 size = info ? list_size(data) : 0;
    if (info && size < sizeof(MapEfctInfo)) {
        gMapElementRefuse("gMapEffectSetUp", "effect list", data, size, "shorter than its head");
        info = nullptr;
    }
    if (info && info->version == MAP_EFCT_VERSION) {
        // The whole list is checked before the first slot is created, so a bad list leaves no
        // half-filled table.
        if (!check_list(info, size)) {
            gMapElementRefuse("gMapEffectSetUp", "effect list", data, size,
                              "%d entries outside it, past 64 or sharing a slot", info->dataNum);
        } else {
            // Must be set before the loop, because gMapEffectCreate passes it on to ship waves.
            work.sea_height = info->seaHeight;
            const MapEfctElem* e = reinterpret_cast<const MapEfctElem*>(info + 1);
            for (int i = 0; i < info->dataNum; i++) gMapEffectCreate(&e[i]);
        }
    }
    EfctAmbientInit();
    EfctMapLightInit();
}

void gMapEffectSetUpNoEfct() {
    EfctAmbientInit();
    EfctMapLightInit();
}

void gMapEffectCreate(const MapEfctElem* elem) {
    if (!elem || elem->efctno >= MAP_EFCT_MAX) return;
    _MapEfctOneWork& w = work.work[elem->efctno];
    // A slot in use keeps its effect: a second entry for it would lose it.
    if (w.be || w.header || w.initdata) return;
    std::memset(static_cast<void*>(&w), 0, sizeof w);
    w.elem = *elem;
    w.footType = static_cast<s8>(_footEffectGetType(elem->flag));
    w.scr0_handle = w.scr1_handle = -1;
    // Stays in the slot even when creation fails below. gMapEffectRelease uses it to give the data
    // back, and until then the slot takes no second entry.
    w.initdata = EfctLoadingDataHeaderAttachAllData(elem->edhid);
    if (w.footType == -1) {
        if (w.initdata) w.header = EfctBasicCreate(w.initdata);
        if (!w.header) return;
    } else if (!w.initdata || !EfctFootCreate(w.initdata, w.footType, elem)) {
        return;
    }
    // Set after both failure returns, so be means that an instance or a footstep effect exists.
    w.be = 1;
    work.dataNum++;
    if (w.header && w.header->core.id == KIND_SHIP_WAVE_TYPE) EfctShipWaveSetSeaHeight(w.header, work.sea_height);
    const int no = elem->efctno;
    // Footstep kinds get mode 1, so cases 0 and 2 deal with slots that have a header. Mode 0
    // stands at a map event point, mode 2 at the origin, and mode 1 waits for something to be
    // attached.
    switch (gMapEffectCheckAttachMode(elem)) {
    case 0:
        place_at_event(w);
        if (gMapEffectCheckEventFlag(no)) gMapEffectStart(no);
        break;
    case 2:
        if (gMapEffectCheckEventFlag(no)) {
            const zuFVec origin = {0.0f, 0.0f, 0.0f, 1.0f};
            EfctBasicSetLocalPos(w.header, &origin);
            gMapEffectStart(no);
        }
        break;
    default:
        // Kind 9 has mode 1 but still takes its place from the event point.
        if (elem->flag == 9) place_at_event(w);
        break;
    }
    // Pairs the entry's fields for one scrolling texture with the slot fields they fill, so both
    // textures go through the same loop.
    struct Scroll {
        s32 tex;
        s16 start, end;
        s16* handle;
        s16* offset;
    } scrolls[2] = {{elem->tex_id0, elem->start_frame0, elem->end_frame0, &w.scr0_handle, &w.scr0_offset},
                    {elem->tex_id1, elem->start_frame1, elem->end_frame1, &w.scr1_handle, &w.scr1_offset}};
    for (Scroll& s : scrolls) {
        if (s.tex == -1) {
            *s.handle = -1;
            continue;
        }
        *s.handle = static_cast<s16>(gTexScrollGetHandleFromTexID(s.tex, 0));
        // A range whose end lies before its start, such as 50 to 10, gets the scroll's end frame
        // as offset; otherwise the offset stays 0.
        if (s.end < s.start) *s.offset = static_cast<s16>(gTexScrollGetEndFrame(*s.handle));
    }
}

// The order of the tests decides: a model or footstep kind comes first, then the fixed kinds, then
// the event point. Kind 41 with hitid 7 gives 1, kind 2 with hitid 7 gives 0, and kind 2 without
// either id gives -1.
int gMapEffectCheckAttachMode(const MapEfctElem* elem) {
    const int k = elem->flag;
    if (elem->modelid != -1 || (k >= 80 && k <= 121)) return 1;
    switch (k) {
    case 3: case 4: case 5: case 8: case 9: case 11: case 13: case 14: case 15: case 17:
    case 20: case 21: case 22: case 23: case 24: case 41:
        return 1;
    default: break;
    }
    if (k == 40 || (k >= 42 && k <= 52)) return 2;
    return elem->hitid != -1 ? 0 : -1;
}

int gMapEffectCheckEventFlag(int no) {
    if (!valid_slot(no)) return 0;
    const MapEfctElem& e = work.work[no].elem;
    // These kinds are not started by flags; they have to be started by an explicit request or a
    // forced start.
    if (e.flag == 42 || e.flag == 16 || e.flag == 10) return 0;
    // A group that is switched off hides its effects. A group number outside the map's range is
    // ignored.
    if (e.bg_group >= 0 && e.bg_group < gMapSceneGetEventGroupNum() && !gMapSceneGetEventGroupFlag(e.bg_group)) return 0;
    if (e.flag == KIND_NO_FLAGS && (gFlagGetValue(FLAG_NO_KIND18_A) || gFlagGetValue(FLAG_NO_KIND18_B))) return 0;
    // -1 stands for no flag and counts as fulfilled in the final test.
    const int s = e.startflag != -1 ? gFlagGetValue(static_cast<u_int>(e.startflag)) : -1;
    const int f = e.endflag != -1 ? gFlagGetValue(static_cast<u_int>(e.endflag)) : -1;
    // With the same flag at both ends the general test would need it set and clear at once, so
    // being set is enough.
    if (e.startflag != -1 && e.startflag == e.endflag) return s == 1;
    // Shows from the start flag until the end flag: start 1 and end 0 give 1, start 1 and end 1
    // give 0, and no flags at all give 1.
    return (s == -1 || s == 1) && (f == -1 || f == 0);
}

// Brings the slots into line with the event flags when the map starts. A nonzero force overrides
// the flags but not the stop for attached kinds.
void gMapEffectAllStart(int force) {
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) {
        _MapEfctOneWork& w = work.work[no];
        if (!w.be) continue;
        const int n = static_cast<int>(no);
        if (w.header) {
            const int mode = gMapEffectCheckAttachMode(&w.elem);
            if (mode == 0) place_at_event(w);
            const int k = kind(w);
            // Kinds 4 and 8 keep whatever state they have.
            if (k == 4 || k == 8) continue;
            if (k == 5) w.stat = 1;
            // No character is attached while the map starts.
            if (mode == 1) {
                gMapEffectStop(n, 0);
                continue;
            }
            if (gMapEffectCheckEventFlag(n) || force) {
                // The disp test keeps a running effect from being started over.
                if (!w.disp) gMapEffectStart(n);
            } else if (w.disp) {
                gMapEffectStop(n, 0);
            }
        } else if (w.footType >= 0) {
            if (force)
                EfctFootSetDispFlag(w.footType, 1);
            else if (EfctFootSetUp(w.footType) == 0)
                EfctFootSetDispFlag(w.footType, gMapEffectCheckEventFlag(n));
            else
                EfctFootSetDispFlag(w.footType, 0);
        }
    }
}

namespace {

void dec_emit(EfctHeader* header, int nums, int depth) {
    // Bounds the recursion on a very deep or looped tree.
    if (depth > 64) return;
    // Visits the nodes below header; header itself is not changed.
    for (EfctHeader* c = header->child; c; c = c->next) {
        if (c->child) dec_emit(c, nums, depth + 1);
        if (!EfctCheckParticleParts(c)) continue;
        EfctParticleWork* pw = EfctParticlePartsWork(c);
        if (!pw) continue;
        // 0 removes the cap, so the parts emit as their data says.
        if (nums == 0) {
            EfctParticleWorkSetFlg(pw, PARTICLE_WORK_USE_EMIT_MAX, 0);
        } else {
            EfctParticleWorkSetFlg(pw, PARTICLE_WORK_USE_EMIT_MAX, 1);
            const int max = pw->particleData ? pw->particleData->pNumMax : 0;
            // A maximum of 40 with nums 15 caps emission at 25, and nums 60 caps it at 0. The
            // comparison prevents a negative result, which would turn into a large u16.
            pw->particleEmitMax = static_cast<u16>(nums > max ? 0 : max - nums);
        }
    }
}

}  // namespace

void _gMapEfctDecEmitParticle(EfctHeader* header, int nums) {
    if (header) dec_emit(header, nums, 0);
}

// Per-frame work: runs footstep effects, watches texture scrolls for their trigger frame, and
// thins particles by camera distance.
void gMapEffectUpdate() {
    const zuFVec* cam = CameraPos();
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) {
        _MapEfctOneWork& w = work.work[no];
        if (!w.header) {
            // Footstep effects pause while the event status is 1.
            if (w.be && w.footType >= 0 && gEventGetEventStatus() != 1) EfctFootUpdate(w.footType);
            continue;
        }
        if (!w.be) continue;
        const int k = kind(w);
        if (k == 4 || k == 5 || k == 8 || k == 9 || k == KIND_SAVE_SPHERE) continue;
        if ((k == 51 || k == 52) && w.scr0_handle != -1) {
            const float p = gTexScrollCheckPastFrameF(w.scr0_handle, w.elem.start_frame0);
            // A window of 20 frames is used because a step may jump over the exact start frame.
            if (p >= 0.0f && p <= 20.0f) w.stat = 1;
        }
        if (k == KIND_SCROLL_TRIGGER && w.scr0_handle != -1) {
            const float p = gTexScrollCheckPastFrameF(w.scr0_handle, w.elem.start_frame0);
            // stat makes this fire once per pass: it is set with the flag and cleared when the
            // scroll is before the start frame again.
            if (w.stat == 0 && p >= 0.0f && p <= 20.0f) {
                w.header->core.flg |= 0x8;
                w.stat = 1;
            } else if (w.stat == 1 && p < 0.0f) {
                w.stat = 0;
            }
        }
        const int mode = gMapEffectCheckAttachMode(&w.elem);
        // A pp_dist of -1 turns thinning off, and the pp_rate test also guards the division below.
        if ((mode == 0 || mode == 1) && w.elem.pp_dist != -1 && w.elem.pp_rate > 0 && cam) {
            zuFVec pos = {0.0f, 0.0f, 0.0f, 1.0f};
            EfctBasicGetWorldPos(w.header, &pos);
            const float dx = pos.x - cam->x, dy = pos.y - cam->y, dz = pos.z - cam->z;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // With pp_dist 1000 and pp_rate 100, a camera 1350 away gives 3 particles fewer;
            // nearer than 1000 gives 0.
            const int n = d >= w.elem.pp_dist ? static_cast<int>((d - w.elem.pp_dist) / w.elem.pp_rate) : 0;
            // Walks the effect tree just when the number has changed.
            if (n != w.dec_nums) {
                _gMapEfctDecEmitParticle(w.header, n);
                w.dec_nums = static_cast<u16>(n);
            }
        }
    }
}

// Instances go first, then their attached data, then the archive and the list. clear_work comes
// after the frees because it wipes the pointers they need.
void gMapEffectRelease() {
    for (_MapEfctOneWork& w : work.work) {
        if (w.be && w.header) {
            EfctBasicDestroy(w.header, 1, 0);
            w.be = 0;
            work.dataNum--;
        } else if (w.be && w.footType >= 0) {
            EfctFootDestroy(w.footType);
            w.be = 0;
            work.dataNum--;
        }
        // Every slot that attached its data gives it back, created or not.
        if (w.initdata) EfctLoadingDataHeaderDetachAllData(w.elem.edhid);
    }
    EfctMapCloneWorkDestroy();
    if (work.dar) {
        // Unregistered before it is freed, as in gMapEffectReadBinary.
        DarDel(work.dar);
        zuFree(work.dar);
    }
    if (work.info) zuFree(work.info);
    clear_work();
    EfctAmbientDestroy();
    EfctMapLightDestroy();
    EfctFootInit();
}

void gMapEffectResetCharaRender() {
    for (_MapEfctOneWork& w : work.work) {
        if (!w.be || !w.header) continue;
        EfctBasicClearCharaPreRender(w.header);
        EfctBasicClearCharaPostRender(w.header);
    }
}

// gMapEffectCheckEventFlag reads the group's flag too, so the flag has to be on before this is
// called with onoff set. Footstep slots are unaffected, since start and stop ignore them.
void gMapEffectDispChangeByMapEventGroup(int mapEventGroup, int onoff) {
    for (int no = 0; no < MAP_EFCT_MAX; no++) {
        const _MapEfctOneWork& w = work.work[no];
        if ((!w.be && !w.header) || w.elem.bg_group != mapEventGroup) continue;
        if (onoff && gMapEffectCheckEventFlag(no))
            gMapEffectStart(no);
        else
            gMapEffectStop(no, 0);
    }
}

// ---- requests

int gMapEffectGetEfctNoByUniqueID(int no) {
    // Numbers below 1 name no effect, so the 0 in a cleared slot cannot match.
    if (no < 1) return -1;
    for (u32 i = 0; i < work.dataNum && i < MAP_EFCT_MAX; i++)
        if (work.work[i].elem.uniqueID == no) return static_cast<int>(i);
    return -1;
}

// Starts the slot without looking at event flags; callers that depend on them ask
// gMapEffectCheckEventFlag first.
void gMapEffectStart(int no) {
    _MapEfctOneWork* w = plain_slot(no);
    if (!w) return;
    w->disp = 1;
    EfctBasicStart(w->header);
    EfctBasicStartInst(w->header);
    const MapEfctElem& e = w->elem;
    // Both distances must be positive; otherwise the instance keeps the transparency it has.
    if (e.transparency_start > 0.0f && e.transparency_end > 0.0f) {
        if (e.flag == KIND_FPS && gMapCameraIsForcedFpsMode())
            EfctBasicSetTransparency(w->header, 550.0f, 500.0f, 1);
        else
            EfctBasicSetTransparency(w->header, e.transparency_start, e.transparency_end, 0);
    }
    if (e.flag == KIND_SAVE_SPHERE) w->timer = SAVE_SPHERE_TIME;
}

// Without a fade the effect is hidden at once. With one, the child flags stay as they are so the
// fade can be seen, while disp already reads 0 and gMapEffectAllStart may start the slot again.
void gMapEffectStop(int no, int fade_out) {
    _MapEfctOneWork* w = plain_slot(no);
    if (!w) return;
    EfctBasicStop(w->header);
    if (!fade_out) {
        gMapEffectDispSwitch(no, 0);
        return;
    }
    w->disp = 0;
    EfctBasicExecAllChild(w->header, fade_node, nullptr);
}

void gMapEffectDispSwitch(int no, int onoff) {
    _MapEfctOneWork* w = plain_slot(no);
    if (!w || !w->header) return;
    w->disp = static_cast<u8>(onoff);
    for (u32 flag : {0x20000u, 0x80000u, 0x40000u}) EfctEventChildFlagSwitch(w->header, flag, onoff);
}

// A slot holds one character, so a second call takes the first one off before adding the new one.
// The effect is not started here.
void gMapEffectAttachSubChara(int no, SubCharacter* sc, int type) {
    if (!valid_slot(no) || !work.work[no].header) return;
    _MapEfctOneWork& w = work.work[no];
    auto& a = work.attachList.list[no];
    if (a.sourceNums) EMCDelSourceChara(w.header, a.sourceChara);
    EMCAddSourceChara(w.header, sc);
    // Tested before sourceNums is set below, so replacing a character does not count the slot
    // twice.
    if (!a.sourceNums) work.attachList.num++;
    w.setup = 1;
    a.type = static_cast<u16>(type);
    a.sourceNums = 1;
    a.sourceChara = sc;
}

EfctHeader* gMapEffectGetEfctHeader(int no) {
    if (no < 0 || static_cast<u32>(no) >= work.dataNum || no >= MAP_EFCT_MAX) return nullptr;
    return work.work[no].header;
}

EfctInitData* gMapEffectGetEfctInitData(int no) { return valid_slot(no) ? work.work[no].initdata : nullptr; }

int gMapEffectGetEDHID(int no) { return valid_slot(no) ? work.work[no].elem.edhid : -1; }

int gMapEffectGetHitID(int no) {
    // Without this test a cleared slot would return hitid 0, which looks like a real event point.
    if (!valid_slot(no) || !work.work[no].header || !work.work[no].be) return -1;
    return work.work[no].elem.hitid;
}

int gMapEffectGetDataNum() { return static_cast<int>(work.dataNum); }

void gMapEffectSetAllAlpha(float alpha) {
    for (_MapEfctOneWork& w : work.work)
        if (w.be && w.header) EfctBasicSetFadeAlpha(w.header, alpha);
}

void gMapEffectAllStop() {
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) {
        const int ft = work.work[no].footType;
        if (ft == -1)
            gMapEffectStop(static_cast<int>(no), 0);
        else if (ft >= 0 && ft < EFCT_FOOT_TYPE_MAX)
            EfctFootStop(ft);
    }
}

void gMapEffectAllDispSwitch(int disp) {
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) gMapEffectDispSwitch(static_cast<int>(no), disp);
}

// Changes the recorded state alone, leaving the instance's child flags to others;
// gMapEffectAllStart reads it later.
void gMapEffectDispChengeByEvent(int no, int onoff) {
    _MapEfctOneWork* w = plain_slot(no);
    if (w && w->header) w->disp = static_cast<u8>(onoff);
}

// Works in two passes: first slots with a character are stopped and freed of it, then footsteps
// and kinds 2, 40, 42 and 44 are stopped whether or not a character was attached.
void gMapEffectAllDetach() {
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) {
        _MapEfctOneWork& w = work.work[no];
        if (!work.attachList.list[no].sourceNums) continue;
        gMapEffectStop(static_cast<int>(no), 0);
        detach_characters(w, static_cast<int>(no));
    }
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) {
        const _MapEfctOneWork& w = work.work[no];
        const int k = kind(w);
        if (w.footType >= 0)
            EfctFootStop(w.footType);
        else if (k == 2 || k == 40 || k == 42 || k == 44)
            gMapEffectStop(static_cast<int>(no), 0);
    }
    // Also clears the type fields, which detach_characters leaves behind.
    std::memset(static_cast<void*>(&work.attachList), 0, sizeof work.attachList);
}

void gMapEffectPlayerEfctDetach() {
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) {
        _MapEfctOneWork& w = work.work[no];
        auto& a = work.attachList.list[no];
        if (w.footType >= 0) {
            EfctFootStop(w.footType);
            continue;
        }
        // Type 1, given to gMapEffectAttachSubChara, marks the attachments this call removes;
        // others keep their character.
        if (a.type != 1 || !a.sourceNums || !w.header) continue;
        gMapEffectStop(static_cast<int>(no), 0);
        detach_characters(w, static_cast<int>(no));
        a.type = 0;
    }
}

// Index 2 looks for kind 22 and asks the first such slot that has an instance. A bad index and a
// missing effect both give -1.
int gMapEffectCheckHit(int index) {
    if (index < 0 || index >= 5) return -1;
    for (u32 no = 0; no < work.dataNum && no < MAP_EFCT_MAX; no++) {
        const _MapEfctOneWork& w = work.work[no];
        if (kind(w) == KIND_HIT0 + index && w.header) return EfctMapCheckHitInfo(w.header);
    }
    return -1;
}

// Uses the same distances as gMapEffectStart, so effects already running follow a change of mode.
void gMapEffectSetFpsMode(int mode) {
    for (_MapEfctOneWork& w : work.work) {
        if (!w.header || kind(w) != KIND_FPS) continue;
        if (mode)
            EfctBasicSetTransparency(w.header, 550.0f, 500.0f, 1);
        else
            EfctBasicSetTransparency(w.header, w.elem.transparency_start, w.elem.transparency_end, 0);
    }
}

void gMapEffectSetGroundMaterial(int material) { work.material = material; }

int gMapEffectIsWaterIndex() { return 0; }

// No player character is registered in this system.
void gMapEffectSetDebugPlayerSCP(SubCharacter*) {}

// Points at the live table, so its contents change with later calls and are zeroed by
// gMapEffectRelease.
const _MapEfctWork* gMapEffectGetWork() { return &work; }
