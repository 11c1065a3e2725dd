/*
 * Manages the characters of the scene: two fixed pools, one with room for a model and one without,
 * whose used entries share one list ordered by priority. Creation takes an entry from a free list;
 * deletion frees its model blocks and marks it, and SCExecDeleteAll later unlinks it.
 * SCExecFunctionAll runs the callbacks, SCUpdate steps the animation and builds the matrix,
 * SCAnimeMatrixUpdateAll copies skeleton matrices into the model work, and SCDrawOne draws from
 * there. InitSubMan has to come first, since the pools, lists and search cursor all live in the
 * shared work.
 */
#include "src/map3d/m3_sc.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/g_map_hit.h"
#include "src/map3d/m3_func.h"
#include "src/map3d/m3_view.h"
#include "src/map3d/skelton.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_tex.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// An entry is either on a free list or on the managed list under head, with the same next pointer
// serving both; a deleted one stays on the managed list until SCExecDeleteAll moves it.
SubManWork work;

// Rotation rows of SCB_ROT_MAT characters: `given` unscaled, `applied` as the
// last update stored them in `mat`. The scale is applied to `given` once per
// update instead of compounding; rows that differ from `applied` were written
// into `mat` since, and become the new unscaled rows.
struct GivenRotation {
    zuMat given;
    zuMat applied;
};
GivenRotation given_rot[SC_WORK_MAX + SC_WORK_NM_MAX];

// Only the three axis rows count, since UpdateMatrix writes the translation after it has stored
// applied. The comparison is by bits, so rows holding a NaN still match themselves.
bool SameRows(const zuMat& a, const zuMat& b) { return std::memcmp(&a, &b, 3 * sizeof(zuFVec)) == 0; }

// The cast needs sc at the start of SubCharacterDisp and an entry of the model pool; for any other
// entry the memory behind scp belongs to a neighbour, hence the WithModel or PoolIndex test before
// its use.
SubCharacterDisp* Disp(SubCharacter* scp) { return reinterpret_cast<SubCharacterDisp*>(scp); }

bool WithModel(const SubCharacter* scp) { return scp->status & SCB_WITH_MODEL; }

// The model and work of a character that has both, else false.
bool ModelOf(SubCharacter* scp, void** model, ModelWork** mw) {
    if (!WithModel(scp)) return false;
    SubCharacterDisp* d = Disp(scp);
    if (!d->models[0] || !d->work) return false;
    *model = d->models[0];
    *mw = d->work;
    return true;
}

zuAnime3d* Player(SubCharacter* scp) { return WithModel(scp) ? &Disp(scp)->anime : nullptr; }

// Goes by address, so it also works before the status bits are set. Model entries give 0 to
// SC_WORK_MAX - 1, the others SC_WORK_MAX upwards, and a character held outside both pools -1.
int PoolIndex(const SubCharacter* scp) {
    const u8* p = reinterpret_cast<const u8*>(scp);
    const u8* w = reinterpret_cast<const u8*>(work.work);
    const u8* n = reinterpret_cast<const u8*>(work.work_nm);
    if (p >= w && p < w + sizeof work.work) return static_cast<int>((p - w) / sizeof(SubCharacterDisp));
    if (p >= n && p < n + sizeof work.work_nm) return SC_WORK_MAX + static_cast<int>((p - n) / sizeof(SubCharacter));
    return -1;
}

void SetBit(SubCharacter* scp, u32 bit, int sw) {
    if (sw)
        scp->status |= bit;
    else
        scp->status &= ~bit;
}

// General inverse of an affine matrix (rotation, scale, translation).
void InverseAffine(zuMat* out, const zuMat* m) {
    const zuFMatrix& a = m->m;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // A scale of 0, which SCSetScale allows, makes the determinant 0; dividing by it would fill
    // the result with infinities and NaNs, so the library's routine is used instead.
    if (det == 0.0f) {
        sceVu0InversMatrix(out->m, m->m);
        return;
    }
    float k = 1.0f / det;
    // Zeroed: the translation below multiplies the whole matrix, its last
    // row too (by 0), and 0 times stale stack bits can be a NaN.
    zuMat r = {};
    r.m[0][0] = c00 * k;
    r.m[1][0] = c01 * k;
    r.m[2][0] = c02 * k;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    r.m[0][3] = r.m[1][3] = r.m[2][3] = 0.0f;
    // The inverse moves by minus the old translation taken through the inverted rows: scale 2 with
    // translation (4, 0, 0) gives scale 0.5 and (-2, 0, 0), so x = 1 goes to 6 and back to 1.
    zuFVec t{a[3][0], a[3][1], a[3][2], 0.0f};
    zuFVec it;
    zuVu0ApplyMatrixXYZ0(&it, &r, &t);
    r.v[3] = zuFVec{-it.x, -it.y, -it.z, 1.0f};
    *out = r;
}

SubCharacterDisp* GetFreeList() {
    SubCharacterDisp* d = work.free;
    if (d) work.free = reinterpret_cast<SubCharacterDisp*>(d->sc.next);
    return d;
}

SubCharacter* GetFreeListNM() {
    SubCharacter* s = work.free_nm;
    if (s) work.free_nm = s->next;
    return s;
}

void AddFreeList(SubCharacter* scp) {
    scp->pre = nullptr;
    // The status bit picks the list, so SCB_WITH_MODEL has to outlive the deletion;
    // SCDeleteCharacter leaves it set for this reason.
    if (WithModel(scp)) {
        scp->next = work.free ? &work.free->sc : nullptr;
        work.free = Disp(scp);
    } else {
        scp->next = work.free_nm;
        work.free_nm = scp;
    }
}

// Keeps priorities ascending, with a new entry behind its equals: 20 added to 10, 20, 30 lands
// between 20 and 30.
void AddManageList(SubCharacter* scp) {
    SubCharacter* prev = nullptr;
    SubCharacter* n = work.head;
    while (n && n->priority <= scp->priority) {
        prev = n;
        n = n->next;
    }
    scp->pre = prev;
    scp->next = n;
    if (prev)
        prev->next = scp;
    else
        work.head = scp;
    if (n) n->pre = scp;
}

void CutManageList(SubCharacter* scp) {
    if (scp->pre)
        scp->pre->next = scp->next;
    else
        work.head = scp->next;
    if (scp->next) scp->next->pre = scp->pre;
    scp->pre = scp->next = nullptr;
}

void InitSCD(SubCharacterDisp* d) { d->work = nullptr; }

// Overwrites the whole status, so it must run before SCSetModel and SCCreateCharacter add their
// bits. The id is left alone because it tells this use of the slot from earlier ones.
// SCB_NO_SHADOW stays set until SCShadowSwitch clears it.
void InitSCP(SubCharacter* scp, u32 priority) {
    scp->priority = priority;
    scp->status = SCB_VALID | SCB_DISPLAY | SCB_NO_SHADOW;
    scp->pos = scp->rot = scp->speed = scp->ambient_offset = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    scp->mat = zu_unit_matrix;
    scp->alpha = scp->alpha_by_z = 1.0f;
    scp->parent = nullptr;
    scp->function = scp->effecter_function = scp->pre_draw_function = scp->post_draw_function = nullptr;
    scp->destructor = nullptr;
    scp->remain_time = 0.0f;
    scp->alpha_id = -1;
    scp->scale = 1.0f;
    scp->radius = scp->hit_width = scp->hit_depth = 0;
    scp->chara_id = 0;
    scp->hit_work = nullptr;
}

void SetAnimeStatus(SubCharacter* scp, void* anime) { SetBit(scp, SCB_ANIME_EXEC, anime != nullptr); }

// A different animation, or a nonzero flag, goes through zuResetAnime3d; the same animation with
// flag 0 plays on. Both ways the loop bit ends up cleared, so looping has to be switched on after
// this call, not before.
void SetAnime(SubCharacter* scp, void* anime, int flag) {
    zuAnime3d* ap = Player(scp);
    if (!ap) return;
    if (!zuAnime3dIsSame(ap, anime)) {
        zuSetAnime3d(ap, anime);
    } else if (flag == 0) {
        scp->status &= ~SCB_ANIME_LOOP;
        return;
    }
    if (anime)
        scp->status |= SCB_ANIME_EXEC;
    else
        scp->status &= ~(SCB_ANIME_EXEC | SCB_ANIME_LOOP);
    zuResetAnime3d(ap);
    scp->status &= ~SCB_ANIME_LOOP;
}

void ReallocClusterAnimeWork(SubCharacterDisp* d, void* model) {
    if (d->cluster_anime) ClusterAnimeDelete(d->cluster_anime);
    d->cluster_anime = ClusterAnimeNew(ModelNClusters(model));
}

void SetClusterAnime(SubCharacterDisp* d, void* anime) {
    void* data = ClusterAnimeToAdr(anime);
    // Animation files from an archive must lie inside their entry.
    const u_int size = DarDataSizeAt(data);
    if (data && DarDataIsEntry(data) && !ClusterAnimeCheck(data, size)) data = nullptr;
    if (d->cluster_anime) ClusterAnimeSet(d->cluster_anime, data);
}

// The free needs top, so it comes before the reset; SCSetModel then relies on top being null to
// build a new array.
void ReleaseSkeletons(zuAnime3d* ap) {
    FreeSkeltons(ap->top);
    zuAnime3dResetSkeleton(ap);
}

// Whether every block of a model set on d was given.
bool model_blocks_made(const SubCharacterDisp* d, int skeletons) {
    if (!d->work) return false;
    if (skeletons > 0 && (!d->anime.top || !d->anime.key)) return false;
    const ClusterAnime* ca = d->cluster_anime;
    return !ca || ca->n_clusters == 0 || ca->weights;
}

// Frees the blocks of d's model: its work, skeletons and cluster weights.
void drop_model_blocks(SubCharacterDisp* d) {
    ReleaseSkeletons(&d->anime);
    if (d->work) zuFree(d->work);
    d->work = nullptr;
    if (d->cluster_anime) ClusterAnimeDelete(d->cluster_anime);
    d->cluster_anime = nullptr;
}

// Builds mat in a fixed order: rotation, then scale, then translation, which the scale must not
// touch. Angles outside [-pi, pi] are wrapped in place, so the caller's rot changes too.
void UpdateMatrix(SubCharacter* scp, zuFVec* rot, const zuFVec* trans) {
    float* a[3] = {&rot->x, &rot->y, &rot->z};
    for (float* p : a)
        if (*p < -M3_PI || *p > M3_PI) *p = RotateNormalAngle(*p);
    int pool = PoolIndex(scp);
    if (scp->status & SCB_ROT_MAT) {
        if (pool >= 0) {
            GivenRotation& g = given_rot[pool];
            // With given 1 and scale 2, mat and applied both hold 2 after the first update. The
            // next one finds them equal, starts again from 1 and gets 2, not 4. Had someone
            // written 3 into mat meanwhile, 3 would become the given value and 6 the result.
            if (!SameRows(scp->mat, g.applied)) CopyMatrixM(&g.given, &scp->mat);
            CopyMatrixM(&scp->mat, &g.given);
        }
    } else {
        zuMat u;
        sceVu0UnitMatrix(u.m);
        if (scp->status & SCB_ROT_ZYX) {
            sceVu0RotMatrixX(scp->mat.m, u.m, rot->x);
            sceVu0RotMatrixY(scp->mat.m, scp->mat.m, rot->y);
            sceVu0RotMatrixZ(scp->mat.m, scp->mat.m, rot->z);
        } else {
            float r[4] = {rot->x, rot->y, rot->z, 0.0f};
            sceVu0RotMatrix(scp->mat.m, u.m, r);
        }
    }
    if (scp->scale != 1.0f) {
        for (int i = 0; i < 3; i++) {
            scp->mat.v[i].x *= scp->scale;
            scp->mat.v[i].y *= scp->scale;
            scp->mat.v[i].z *= scp->scale;
            scp->mat.v[i].w *= scp->scale;
        }
    }
    // Stored after the scale, for the comparison at the next update; taken before it, a scaled mat
    // would not match and the scale would compound.
    if ((scp->status & SCB_ROT_MAT) && pool >= 0) CopyMatrixM(&given_rot[pool].applied, &scp->mat);
    scp->mat.v[3] = zuFVec{trans->x, trans->y, trans->z, 1.0f};
}

void SCAnimeOne(SubCharacter* scp) {
    if (!(scp->status & SCB_ANIME_EXEC) || (scp->status & SCB_ANIME_PAUSE)) return;
    int loop = (scp->status & SCB_ANIME_LOOP) ? 1 : 0;
    if (WithModel(scp)) {
        SubCharacterDisp* d = Disp(scp);
        // A nonzero return clears the run bit, yet SCB_ANIME_UPDATE is set all the same, so the
        // pose of the last step still reaches the model work.
        if (zuExecAnime3d(&d->anime, loop)) scp->status &= ~SCB_ANIME_EXEC;
        scp->status |= SCB_ANIME_UPDATE;
        if (d->cluster_anime) ClusterAnimeExec(d->cluster_anime, loop);
    } else {
        scp->status |= SCB_ANIME_UPDATE;
    }
}

void BackgroundPreDrawFunction(SubCharacter*) {
    ModelEnvSetVu1TEST(0x31001);
    ModelEnvSetVu1Backclip(1, 0);
}

// Undoes the two settings of the pre-draw function; without it they would stay in force for the
// models drawn next.
void BackgroundPostDrawFunction(SubCharacter*) {
    ModelEnvResetVu1TEST();
    ModelEnvResetVu1Backclip();
}

}  // namespace

// ---- lifetime and list ----

int InitSubMan() {
    // Clears everything without freeing, so live characters have to be deleted first or their
    // model blocks are lost.
    std::memset(&work, 0, sizeof work);
    std::memset(given_rot, 0, sizeof given_rot);
    for (int i = 0; i < SC_WORK_MAX; i++) {
        work.work[i].sc.id = SC_ID_MODEL + i;
        work.work[i].sc.next = i + 1 < SC_WORK_MAX ? &work.work[i + 1].sc : nullptr;
    }
    for (int i = 0; i < SC_WORK_NM_MAX; i++) {
        work.work_nm[i].id = SC_ID_NO_MODEL + i;
        work.work_nm[i].next = i + 1 < SC_WORK_NM_MAX ? &work.work_nm[i + 1] : nullptr;
    }
    work.free = &work.work[0];
    work.free_nm = &work.work_nm[0];
    return 0;
}

void QuitSubMan() {
    SCDeleteAllCharacter();
    SCExecFunctionAll();
}

// id is the priority, not the handle; the handle is scp->id, which comes with the slot. A null or
// unusable model still gives a character, just one without a model; null comes back when the pool
// is empty or a block was refused.
SubCharacter* SCCreateCharacter(u32 id, void* model, void* anime) {
    SubCharacterDisp* d = GetFreeList();
    if (!d) return nullptr;
    SubCharacter* scp = &d->sc;
    InitSCD(d);
    InitSCP(scp, id);
    AddManageList(scp);
    const bool made = SCSetModel(scp, model, anime);
    // Set, like the total, before the failure test: SCDeleteCharacter picks its model branch by
    // this bit and takes one off the total.
    scp->status |= SCB_WITH_MODEL;
    work.total++;
    if (!made) {
        // Its model refused (a heap scope's budget): no character.
        SCDeleteCharacter(scp);
        return nullptr;
    }
    SCSetRelativeMatrices(scp, 1);
    return scp;
}

SubCharacter* SCCreateNoModelCharacter(u32 id) {
    SubCharacter* scp = GetFreeListNM();
    if (!scp) return nullptr;
    InitSCP(scp, id);
    AddManageList(scp);
    work.nm_total++;
    return scp;
}

void SCDeleteCharacter(SubCharacter* scp) {
    // A second deletion would free the model work again and advance the
    // handle twice.
    if (!scp || !(scp->status & SCB_VALID)) return;
    // Runs while the character is still whole and valid, so it can read the model. It must not
    // delete the same character, because SCB_VALID is still set and the call would come back here
    // without end.
    if (scp->destructor) scp->destructor(scp);
    if (WithModel(scp)) {
        SubCharacterDisp* d = Disp(scp);
        SetAnime(scp, nullptr, 1);
        d->anime.hook2 = nullptr;
        d->anime.hook2_data = nullptr;
        SCSetModel(scp, nullptr, nullptr);
        d->model_draw_hook = nullptr;
        drop_model_blocks(d);
        work.total--;
    } else {
        work.nm_total--;
    }
    // The entry stays linked, so loops over the list can carry on past it. The changed id makes
    // handles kept from before fail in SCSearchID, even once the slot is in use again.
    scp->status &= ~SCB_VALID;
    scp->id += SC_ID_REUSE;
}

void SCDeleteAllCharacter() {
    for (SubCharacter* s = work.head; s; s = s->next)
        if (s->status & SCB_VALID) SCDeleteCharacter(s);
}

// Must not be called from a character's callback: SCExecFunctionAll reads next after the callback
// returns, and on a released entry that pointer leads into the free list.
void SCExecDeleteAll() {
    SubCharacter* s = work.head;
    while (s) {
        SubCharacter* n = s->next;
        if (!(s->status & SCB_VALID)) {
            // A search cursor on a released entry would go on along the
            // free list.
            if (work.pre_check_chara == s) work.pre_check_chara = n;
            CutManageList(s);
            AddFreeList(s);
        }
        s = n;
    }
}

SubCharacter* SCGetHeadCharacter() { return work.head; }
int SCGetCharaTotal() { return work.total; }
int SCGetNoModelCharaTotal() { return work.nm_total; }

// A nonzero mode counts the model pool. A deleted entry counts as free only after SCExecDeleteAll,
// while the totals drop at once on deletion.
int SCCountFree(int mode) {
    int n = 0;
    if (mode) {
        for (SubCharacter* s = work.free ? &work.free->sc : nullptr; s; s = s->next) n++;
    } else {
        for (SubCharacter* s = work.free_nm; s; s = s->next) n++;
    }
    return n;
}

SubCharacter* SCSearchID(u32 id) {
    // 0x405 gives pool 2 and slot 5, so work_nm[5]. The whole id is compared afterwards, which
    // turns away a handle from an earlier use of the slot.
    u32 pool = (id >> 9) & 3;
    u32 index = id & 0x1FF;
    SubCharacter* s;
    if (pool == 1 && index < SC_WORK_MAX)
        s = &work.work[index].sc;
    else if (pool == 2 && index < SC_WORK_NM_MAX)
        s = &work.work_nm[index];
    else
        return nullptr;
    return (s->id == id && (s->status & SCB_VALID)) ? s : nullptr;
}

SubCharacter* SCSearchPriority(u32 pri) {
    SubCharacter* s;
    // A nonzero pri starts at the head; 0 goes on behind the last hit with the priority remembered
    // from before. There is one cursor, so two searches cannot be interleaved, and after a miss 0
    // gives null until a new search hits.
    if (pri != 0) {
        work.pre_check_id = pri;
        s = work.head;
    } else {
        pri = work.pre_check_id;
        s = work.pre_check_chara;
    }
    for (; s; s = s->next) {
        if (s->priority == pri) {
            work.pre_check_chara = s->next;
            return s;
        }
    }
    work.pre_check_chara = nullptr;
    return nullptr;
}

// Compares only the top hexadecimal digit of a 16-bit priority: for pri 0x1234 an entry at 0x1FFF
// counts as 0x1000 and is passed over, one at 0x2000 is returned. It moves the cursor of
// SCSearchPriority as well.
SubCharacter* SCSearchPriorityGreater(u32 pri) {
    for (SubCharacter* s = work.head; s; s = s->next) {
        if ((s->priority & 0xF000) > pri) {
            work.pre_check_chara = s->next;
            return s;
        }
    }
    work.pre_check_chara = nullptr;
    return nullptr;
}

// ---- status ----

void SCRotZYXSwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_ROT_ZYX, sw); }
void SCDisplaySwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_DISPLAY, sw); }
void SCAnimeSwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_ANIME_EXEC, sw); }
void SCLoopAnimeSwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_ANIME_LOOP, sw); }
void SCViewShavolSwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_VIEW_SHAVOL, sw); }
void SCSemitransSwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_SEMITRANS, sw); }
void SCAnimePauseSwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_ANIME_PAUSE, sw); }
void SCShadowSwitch(SubCharacter* scp, int sw) { SetBit(scp, SCB_NO_SHADOW, !sw); }
// Needed after writing skeleton matrices by hand, as SCSetSkeltonMat does: SCAnimeMatrixUpdateAll
// copies them to the model work only when this bit is set.
void SCSetAnimeMatrixUpdate(SubCharacter* scp) { scp->status |= SCB_ANIME_UPDATE; }

// Replaces both draw functions either way, so functions set through SCSetPreDrawFunction or
// SCSetPostDrawFunction are lost and have to be set again after this call.
void SCBackgroundSwitch(SubCharacter* scp, int sw) {
    SetBit(scp, SCB_BACKGROUND, sw);
    scp->pre_draw_function = sw ? BackgroundPreDrawFunction : nullptr;
    scp->post_draw_function = sw ? BackgroundPostDrawFunction : nullptr;
}

// This and the four getters below return the bit in its place, so test for nonzero rather than for
// 1.
u32 SCGetDisplaySwitch(const SubCharacter* scp) { return scp->status & SCB_DISPLAY; }
u32 IsSCLoopAnime(const SubCharacter* scp) { return scp->status & SCB_ANIME_LOOP; }
u32 IsSCWithModel(const SubCharacter* scp) { return scp->status & SCB_WITH_MODEL; }
u32 IsSCValid(const SubCharacter* scp) { return scp->status & SCB_VALID; }
u32 IsSCAnimePause(const SubCharacter* scp) { return scp->status & SCB_ANIME_PAUSE; }

// ---- fields ----

void SCSetFunction(SubCharacter* scp, SCFunc func) { scp->function = func; }
void SCSetEffecterFunction(SubCharacter* scp, SCFunc func) { scp->effecter_function = func; }
void SCSetDestructor(SubCharacter* scp, SCFunc func) { scp->destructor = func; }
void SCSetPreDrawFunction(SubCharacter* scp, SCFunc func) { scp->pre_draw_function = func; }
void SCSetPostDrawFunction(SubCharacter* scp, SCFunc func) { scp->post_draw_function = func; }

void SCSetSkeltonPatch(SubCharacter* scp, void* data) {
    if (WithModel(scp)) Disp(scp)->data = data;
}

void SCSetModelDrawHook(SubCharacter* scp, ModelDrawHookType hook) {
    if (WithModel(scp)) Disp(scp)->model_draw_hook = hook;
}

void* SCModelAdr(SubCharacter* scp) { return WithModel(scp) ? Disp(scp)->models[0] : nullptr; }
ModelWork* SCModelWorkAdr(SubCharacter* scp) { return WithModel(scp) ? Disp(scp)->work : nullptr; }
zuAnime3d* SCAnime3d(SubCharacter* scp) { return Player(scp); }

zuSkelton* SCSkelton(SubCharacter* scp, int n) {
    zuAnime3d* ap = Player(scp);
    return ap ? zuGetAnime3dSkelton(ap, n) : nullptr;
}

zuMat* SCSkeltonMat(SubCharacter* scp, int n) {
    zuSkelton* sk = SCSkelton(scp, n);
    return sk ? &sk->m : nullptr;
}

int IsSCSetKey(SubCharacter* scp, int n) {
    zuSkelton* sk = SCSkelton(scp, n);
    return sk ? sk->is_key & 1 : 0;
}

void SCSetSkeltonHookData(SubCharacter* scp, int n, int data) {
    zuSkelton* sk = SCSkelton(scp, n);
    if (sk) sk->untouchable = static_cast<u8>(data);
}

// SCSetModel clears this hook when it sets a model, so install it afterwards; hook2 stays until
// the character is deleted.
void SCSetAnime3dHook(SubCharacter* scp, zuAnime3dHook func) {
    if (zuAnime3d* ap = Player(scp)) ap->hook = func;
}

void SCSetAnime3dHook2(SubCharacter* scp, zuAnime3dHook2 func, void* data) {
    if (zuAnime3d* ap = Player(scp)) {
        ap->hook2 = func;
        ap->hook2_data = data;
    }
}

void SCSetSkeltonMat(SubCharacter* scp, int n, const zuMat* mat) {
    zuSkelton* sk = SCSkelton(scp, n);
    if (sk) sk->m = *mat;
}

// ---- transform ----

void SCSetPos(SubCharacter* scp, const zuFVec* v) { scp->pos = zuFVec{v->x, v->y, v->z, 1.0f}; }
void SCSetPosStrong(SubCharacter* scp, const zuFVec* v) { SCSetPos(scp, v); }

// Unlike SCSetPos this leaves w as it was. The matrix does not depend on it, as UpdateMatrix
// writes 1 there.
void SCSetPosXYZ(SubCharacter* scp, float x, float y, float z) {
    scp->pos.x = x;
    scp->pos.y = y;
    scp->pos.z = z;
}

void SCSetPosStrongXYZ(SubCharacter* scp, float x, float y, float z) { SCSetPosXYZ(scp, x, y, z); }

void SCSetPosXZ(SubCharacter* scp, float x, float z) {
    scp->pos.x = x;
    scp->pos.z = z;
}

void SCSetPosY(SubCharacter* scp, float y) { scp->pos.y = y; }

void SCAddPos(SubCharacter* scp, const zuFVec* v) {
    scp->pos.x += v->x;
    scp->pos.y += v->y;
    scp->pos.z += v->z;
    scp->pos.w += v->w;
}

void SCAddPosXYZ(SubCharacter* scp, float x, float y, float z) {
    scp->pos.x += x;
    scp->pos.y += y;
    scp->pos.z += z;
}

void SCAddPosXZ(SubCharacter* scp, float x, float z) {
    scp->pos.x += x;
    scp->pos.z += z;
}

void SCAddPosY(SubCharacter* scp, float y) { scp->pos.y += y; }

void SCSetRotMat(SubCharacter* scp, const zuMat* m) {
    CopyMatrixM(&scp->mat, m);
    int pool = PoolIndex(scp);
    // Stored here as well because UpdateMatrix keeps the old given rows when mat equals applied.
    // Say given was 1 and applied 2 at scale 2: setting rows of 2 would look like no change, and
    // the result would be 2 in place of 4.
    if (pool >= 0) CopyMatrixM(&given_rot[pool].given, m);
    scp->status |= SCB_ROT_MAT;
}

void SCSetRot(SubCharacter* scp, const zuFVec* v) {
    scp->rot = *v;
    scp->status &= ~SCB_ROT_MAT;
}

void SCSetRotXYZ(SubCharacter* scp, float x, float y, float z) {
    scp->rot.x = x;
    scp->rot.y = y;
    scp->rot.z = z;
    scp->status &= ~SCB_ROT_MAT;
}

void SCSetRotY(SubCharacter* scp, float y) {
    scp->rot.y = y;
    scp->status &= ~SCB_ROT_MAT;
}

// Leaves SCB_ROT_MAT alone, so after SCSetRotMat the added angles do not show while that bit is
// set.
void SCAddRot(SubCharacter* scp, const zuFVec* v) {
    scp->rot.x += v->x;
    scp->rot.y += v->y;
    scp->rot.z += v->z;
    scp->rot.w += v->w;
}

void SCAddRotXYZ(SubCharacter* scp, float x, float y, float z) {
    scp->rot.x += x;
    scp->rot.y += y;
    scp->rot.z += z;
}

void SCAddRotY(SubCharacter* scp, float y) { scp->rot.y += y; }

// speed is the largest turn per call, in radians. ShiftAngle may step past pi, so the result is
// wrapped before it is stored.
void SCTurnRotY(SubCharacter* scp, float speed, float y) {
    float r = ShiftAngle(scp->rot.y, y, speed);
    if (r < -M3_PI || r > M3_PI) r = RotateNormalAngle(r);
    SCSetRotY(scp, r);
}

// Yaw 0 faces +z: a target 5 units along +x gives pi/2. The height difference plays no part.
void SCTurnScp(SubCharacter* scp, float speed, const SubCharacter* look) {
    SCTurnRotY(scp, speed, std::atan2(look->pos.x - scp->pos.x, look->pos.z - scp->pos.z));
}

// The comparison sends negative values and NaN alike to 0.
void SCSetScale(SubCharacter* scp, float s) { scp->scale = s > 0.0f ? s : 0.0f; }
void SCScale(SubCharacter* scp, float s) { SCSetScale(scp, s); }

void SCSetAmbientOffset(SubCharacter* scp, const zuFVec* v) { scp->ambient_offset = *v; }
void SCGetAmbientOffset(const SubCharacter* scp, zuFVec* v) { *v = scp->ambient_offset; }
void SCSetAmbientOffsetDefault(SubCharacter* scp) { scp->ambient_offset = zuFVec{0.3f, 0.3f, 0.3f, 0.0f}; }

void SCUpdateMatrix(SubCharacter* scp) { UpdateMatrix(scp, &scp->rot, &scp->pos); }

// ---- animation ----

// A model file is used only when it passes the identity test and, when it
// is an archive entry, lies wholly inside that entry.
static bool ModelUsable(const void* model) {
    const u_int size = DarDataSizeAt(model);
    return DarDataIsEntry(model) ? ModelCheck(model, size) != 0 : ModelLooksValid(model) != 0;
}

// Callers may pass -1 for no animation; from here on it is the same as null.
void* AnimeToAdr(void* anime) {
    if (anime == reinterpret_cast<void*>(-1)) return nullptr;
    return anime;
}

void* ClusterAnimeToAdr(void* anime) { return anime; }

void SCSetAnime(SubCharacter* scp, void* anime, int flag) { SetAnime(scp, AnimeToAdr(anime), flag); }

// Blends into anime over frame frames; with frame 0 or a player that is not is_ok it falls back to
// SetAnime. Unlike SetAnime, the blending path keeps the loop bit for a non-null anime, and the
// same animation with flag 0 is not restarted but has its run bit set again.
void SCJointAnime(SubCharacter* scp, void* anime, int flag, int frame) {
    zuAnime3d* ap = Player(scp);
    if (!ap) return;
    anime = AnimeToAdr(anime);
    if (frame == 0 || !ap->is_ok) {
        SetAnime(scp, anime, flag);
        return;
    }
    if (anime)
        scp->status |= SCB_ANIME_EXEC;
    else
        scp->status &= ~(SCB_ANIME_EXEC | SCB_ANIME_LOOP);
    if (zuAnime3dIsSame(ap, anime) && flag == 0) return;
    zuInterAnime3d(ap, anime, frame);
}

void SCJointAnimeFrame(SubCharacter* scp, void* anime, int flag, int frame, int comp_frame) {
    zuAnime3d* ap = Player(scp);
    if (!ap) return;
    anime = AnimeToAdr(anime);
    if (frame == 0 || !ap->is_ok) {
        SetAnime(scp, anime, flag);
        SCSetAnimeFrame(scp, comp_frame);
        return;
    }
    if (anime)
        scp->status |= SCB_ANIME_EXEC;
    else
        scp->status &= ~(SCB_ANIME_EXEC | SCB_ANIME_LOOP);
    if (zuAnime3dIsSame(ap, anime) && flag == 0) return;
    zuInterAnime3dFrame(ap, anime, frame, comp_frame);
}

void SCResetAnime(SubCharacter* scp) {
    if (zuAnime3d* ap = Player(scp)) zuResetAnime3d(ap);
}

// Skeleton and cluster animation are moved together, so that both are set to the same frame.
void SCSetAnimeFrame(SubCharacter* scp, int frame) {
    zuAnime3d* ap = Player(scp);
    if (!ap) return;
    zuSetAnime3dFrame(ap, frame);
    SubCharacterDisp* d = Disp(scp);
    if (d->cluster_anime) ClusterAnimeSetFrame(d->cluster_anime, static_cast<float>(frame));
}

void SCSetToLastAnimeFlame(SubCharacter* scp) { SCSetAnimeFrame(scp, SCTotalAnimeFrame(scp) - 1); }

int SCNowAnimeFrame(SubCharacter* scp) {
    zuAnime3d* ap = Player(scp);
    return ap ? static_cast<int>(ap->timer + 0.5f) : 0;
}

int SCTotalAnimeFrame(SubCharacter* scp) {
    zuAnime3d* ap = Player(scp);
    // 1, not 0, so that the last frame asked for by SCSetToLastAnimeFlame comes out as 0.
    if (!ap || !ap->anime) return 1;
    return ap->anime->frames;
}

void SCSetAnimeSpeed(SubCharacter* scp, float s) {
    zuAnime3d* ap = Player(scp);
    if (!ap) return;
    ap->speed = s;
    SubCharacterDisp* d = Disp(scp);
    if (d->cluster_anime) ClusterAnimeSetSpeed(d->cluster_anime, s);
}

float SCGetAnimeSpeed(SubCharacter* scp) {
    zuAnime3d* ap = Player(scp);
    return ap ? ap->speed : 0.0f;
}

int IsSCAnimeAddrSameToAnimeAddr(SubCharacter* scp, void* anime) {
    zuAnime3d* ap = Player(scp);
    return ap ? zuAnime3dIsSame(ap, AnimeToAdr(anime)) : 0;
}

int IsSCAnimeJointing(SubCharacter* scp) {
    zuAnime3d* ap = Player(scp);
    return ap ? ap->is_comp : 0;
}

int IsSCAnimeFrameInitialized(SubCharacter* scp) {
    zuAnime3d* ap = Player(scp);
    return ap ? ap->is_ok : 0;
}

// A blend counts as running even when the run bit is off, as after SCJointAnime with no animation.
int IsSCAnimeRunning(SubCharacter* scp) {
    if (scp->status & SCB_ANIME_EXEC) return 1;
    zuAnime3d* ap = Player(scp);
    return ap && ap->is_comp;
}

int IsSCClusterAnimeRunning(SubCharacter* scp) {
    if (!WithModel(scp) || !Disp(scp)->cluster_anime) return 0;
    return ClusterAnimeIsRunning(Disp(scp)->cluster_anime);
}

void SCSetClusterAnime(SubCharacter* scp, void* anime, int) {
    if (WithModel(scp)) SetClusterAnime(Disp(scp), anime);
}

void SCSetClusterAnimeFrame(SubCharacter* scp, int frame) {
    if (WithModel(scp) && Disp(scp)->cluster_anime)
        ClusterAnimeSetFrame(Disp(scp)->cluster_anime, static_cast<float>(frame));
}

// ---- model ----

bool SCSetModel(SubCharacter* scp, void* model, void* anime) {
    // Only an entry of the model pool has the room for a model. The status
    // bit cannot tell: SCCreateCharacter calls this before it sets it.
    const int pool = PoolIndex(scp);
    // true means that no block was refused, not that a model was set: an entry without room, a
    // null model and an unusable one all return true.
    if (pool < 0 || pool >= SC_WORK_MAX) return true;
    SubCharacterDisp* d = Disp(scp);
    if (!model) {
        d->models[0] = d->models[1] = d->models[2] = nullptr;
        return true;
    }
    // Nothing has been changed yet, so an unusable file leaves the former model in place.
    if (!ModelUsable(model)) return true;
    anime = AnimeToAdr(anime);
    SetAnimeStatus(scp, anime);
    if (d->work) zuFree(d->work);
    d->work = nullptr;
    int n = ModelNSkeletons(model);
    // An array built for another skeleton count would be walked past its
    // end (or left short) by the bind pose and matrix copies: rebuild it.
    if (d->anime.top && d->anime.sk_num != n) ReleaseSkeletons(&d->anime);
    if (!d->anime.top) {
        zuSkelton* top = GetSkeletons(n, ModelSkeletonStructure(model));
        zuAnime3dSetSkeleton(&d->anime, top, top ? n : 0);
    }
    int size = ModelWorkSize(model);
    d->work = static_cast<ModelWork*>(zuCalloc(1, size));
    ReallocClusterAnimeWork(d, model);
    // In a heap scope (a character an effect makes) a block may be refused:
    // the character is then left without its model.
    if (!model_blocks_made(d, n)) {
        drop_model_blocks(d);
        d->models[0] = d->models[1] = d->models[2] = nullptr;
        return false;
    }
    ModelInitWork(model, d->work);
    // Set after every block is in place; ModelOf wants both the pointer and the work before it
    // lets a call through. The bind pose is not loaded here: SCCreateCharacter follows with
    // SCSetRelativeMatrices.
    d->models[0] = d->models[1] = d->models[2] = model;
    zuSetAnime3d(&d->anime, anime);
    d->anime.hook = nullptr;
    return true;
}

// This setter and the ones below it, down to the texture matrices, store into the ModelWork, which
// SCSetModel allocates afresh; they have to be called again after a change of model.
void SCSetModelLightCheckCallback(SubCharacter* scp, int lighting_for_part, ModelLightCheckType func) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetLightCheckCallback(mw, lighting_for_part, func);
}

int SCGroupDrawFlag(SubCharacter* scp, int id) {
    void* model;
    ModelWork* mw;
    return ModelOf(scp, &model, &mw) ? ModelWorkGroupDrawFlag(mw, id) : 0;
}

void SCSetGroupDrawFlag(SubCharacter* scp, int id, int flag) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetGroupDrawFlag(mw, id, flag);
}

int SCGroupFlashFlag(SubCharacter* scp, int id) {
    void* model;
    ModelWork* mw;
    return ModelOf(scp, &model, &mw) ? ModelWorkGroupFlashFlag(mw, id) : 0;
}

void SCSetGroupFlashFlag(SubCharacter* scp, int id, int flag) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetGroupFlashFlag(mw, id, flag);
}

zuFVec* SCFlashColor(SubCharacter* scp) {
    void* model;
    ModelWork* mw;
    return ModelOf(scp, &model, &mw) ? ModelWorkFlashColor(mw) : nullptr;
}

void SCSetFlashFlag(SubCharacter* scp, int flag) {
    void* model;
    ModelWork* mw;
    if (!ModelOf(scp, &model, &mw)) return;
    int n = ModelNGroups(model);
    // Groups whose draw flag is 0 are passed over and keep the flash flag they had.
    for (int g = 0; g < n; g++)
        if (ModelWorkGroupDrawFlag(mw, g)) ModelWorkSetGroupFlashFlag(mw, g, flag);
}

void SCSetTexFake(SubCharacter* scp, u32 no, u32 fake_no) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetTexFake(model, mw, no, fake_no);
}

void SCSetTexFakeT(SubCharacter* scp, u32 no, u32 tno) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetTexFakeT(model, mw, no, tno);
}

void SCSetTexFakeC(SubCharacter* scp, u32 no, u32 cno) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetTexFakeC(model, mw, no, cno);
}

void SCSetTexFakeBoth(SubCharacter* scp, u32 no, u32 tno, u32 cno) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetTexFakeBoth(model, mw, no, tno, cno);
}

void SCResetTexFake(SubCharacter* scp) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkResetTexFake(model, mw);
}

int SCTexmatFlag(SubCharacter* scp, u32 tex_no) {
    void* model;
    ModelWork* mw;
    return ModelOf(scp, &model, &mw) ? ModelWorkTexmatFlag(model, mw, tex_no) : 0;
}

void SCSetTexmatFlag(SubCharacter* scp, u32 tex_no, int flag) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkSetTexmatFlag(model, mw, tex_no, flag);
}

zuMat* SCTexmat(SubCharacter* scp, u32 tex_no) {
    void* model;
    ModelWork* mw;
    return ModelOf(scp, &model, &mw) ? ModelWorkTexmat(model, mw, tex_no) : nullptr;
}

void SCResetTexmat(SubCharacter* scp) {
    void* model;
    ModelWork* mw;
    if (ModelOf(scp, &model, &mw)) ModelWorkResetTexmat(model, mw);
}

int SCExistTexture(SubCharacter* scp, u32 texno, int enable_group_flag) {
    void* model;
    ModelWork* mw;
    if (!ModelOf(scp, &model, &mw)) return 0;
    return enable_group_flag ? ModelExistTextureEnableGroup(model, mw, texno) : ModelExistTexture(model, texno);
}

int SCGetModelFuncSkeletonNo(SubCharacter* scp, int func_id) {
    void* model = SCModelAdr(scp);
    return model ? ModelFuncSkeletonNo(model, func_id) : -1;
}

// ---- opacity ----

float SCAlpha(const SubCharacter* scp) { return scp->alpha; }
float SCAlphaByZ(const SubCharacter* scp) { return scp->alpha_by_z; }

// Clearing remain_time stops a running fade, which would otherwise overwrite this value at the
// next SCUpdateAlpha.
void SCSetAlpha(SubCharacter* scp, float a) {
    scp->remain_time = 0.0f;
    scp->alpha = scp->alpha_by_z = a > 0.0f ? a : 0.0f;
}

void SCSetAlphaSmooth(SubCharacter* scp, float a, float time) {
    if (time <= 0.0f) {
        SCSetAlpha(scp, a);
        return;
    }
    scp->change_time = scp->remain_time = time;
    scp->dst_alpha = a > 0.0f ? a : 0.0f;
    // Starting from the present value lets a new fade take over halfway through another without a
    // jump.
    scp->src_alpha = scp->alpha;
}

// Fading from 1 to 0 over 10 with steps of 5 gives 0.5, then 0. A step past the end sets dst_alpha
// exactly rather than extrapolating, and once remain_time is 0 further calls do nothing.
void SCUpdateAlpha(SubCharacter* scp, float dt) {
    if (!(scp->remain_time > 0.0f)) return;
    scp->remain_time -= dt;
    if (scp->remain_time < 0.0f) {
        scp->remain_time = 0.0f;
        scp->alpha = scp->dst_alpha;
        return;
    }
    float u = (scp->change_time - scp->remain_time) / scp->change_time;
    scp->alpha = scp->src_alpha * (1.0f - u) + scp->dst_alpha * u;
}

// ---- per frame and drawing ----

void SCExecFunctionAll() {
    SubCharacter* s = work.head;
    while (s) {
        // The callback may delete characters, its own included, since the links stay in place. One
        // it creates with an equal or higher priority value is met later in this same pass.
        if ((s->status & SCB_VALID) && s->function) s->function(s);
        s = s->next;
    }
}

// Takes pos and rot as they stand now, so the moves of the frame have to be made first. The hit
// cylinder gets pos itself, not the position of the top skeleton.
void SCUpdate(SubCharacter* scp) {
    SCAnimeOne(scp);
    UpdateMatrix(scp, &scp->rot, &scp->pos);
    if (scp->hit_work) gMapHitSetCylinderPosition(scp->hit_work, &scp->pos);
}

void SCAnimeMatrixUpdateAll() {
    for (SubCharacter* s = work.head; s; s = s->next) {
        if (!(s->status & SCB_VALID)) continue;
        void* model;
        ModelWork* mw;
        if (!ModelOf(s, &model, &mw)) continue;
        if (s->status & SCB_ANIME_UPDATE) {
            SCAnimeMatrixUpdate(s);
            s->status &= ~SCB_ANIME_UPDATE;
        }
        SubCharacterDisp* d = Disp(s);
        // Fetched whether or not the skeleton bit was set, because cluster frames can be set on
        // their own through SCSetClusterAnimeFrame.
        if (d->cluster_anime) ClusterAnimeGetWeights(d->cluster_anime, ModelWorkClusterWeights(mw));
    }
}

void SCAnimeMatrixUpdate(SubCharacter* scp) {
    void* model;
    ModelWork* mw;
    if (!ModelOf(scp, &model, &mw)) return;
    zuAnime3d* ap = &Disp(scp)->anime;
    zuMat* out = ModelWorkMatrices(mw);
    int n = ModelNSkeletons(model);
    // List position and matrix index run together; the loop ends at the shortest of the list, the
    // model's count and the player's, so neither side is overrun.
    int i = 0;
    // The renderer's packets read these matrices straight from memory; the
    // host has no data cache to bypass.
    for (zuSkelton* sk = ap->top; sk && i < n && i < ap->sk_num; sk = sk->next, i++) out[i] = sk->m;
}

void SCCalculateZ() {
    const zuMat* wv = zuGetWorldViewMatrix();
    for (SubCharacter* s = work.head; s; s = s->next) {
        if (!(s->status & SCB_VALID)) continue;
        // The depth is that of the top skeleton, not of pos, so mat and the skeleton matrices have
        // to be current. Call this before SCSortZ_KeepPriority, which sorts by the stored value.
        zuFVec p, v;
        SCGetTopSkeletonPos(s, &p);
        zuVu0ApplyMatrixXYZ1(&v, wv, &p);
        s->z_in_view_coordinate = v.z;
    }
}

// Sorts each run of neighbours whose priorities agree under mask. Depths 5, 9, 2: 2 is nearest and
// already last, so end steps back to 9; 5 is the nearest of the rest and moves behind it, giving
// 9, 5, 2.
void SCSortZ_KeepPriority(u32 mask) {
    SubCharacter* s = work.head;
    while (s) {
        SubCharacter* start = s;
        SubCharacter* end = s;
        while (end->next && (end->next->priority & mask) == (start->priority & mask)) end = end->next;
        SubCharacter* after = end->next;
        // Selection sort, largest depth first: the nearest of the unsorted
        // part moves behind it; equal depths keep their order.
        while (start != end) {
            SubCharacter* cand = end;
            for (SubCharacter* n = start; n != end; n = n->next)
                if (n->z_in_view_coordinate < cand->z_in_view_coordinate) cand = n;
            if (cand == end) {
                end = end->pre;
                continue;
            }
            // Has to precede the cut, which clears cand's next.
            if (cand == start) start = start->next;
            CutManageList(cand);
            cand->pre = end;
            cand->next = end->next;
            if (end->next) end->next->pre = cand;
            end->next = cand;
        }
        s = after;
    }
}

void SCSortZ() {}
void SCSortZ_DebugPrint() {}

void SCDrawOne(SubCharacter* scp, const zuMat* ws_mat) {
    if (!(scp->status & SCB_VALID)) return;
    // A copy, so that the camera offset of a background does not add up in scp->mat from draw to
    // draw.
    zuMat lw = scp->mat;
    if (scp->status & SCB_BACKGROUND) {
        const zuFVec* c = CameraPos();
        lw.v[3].x += c->x;
        lw.v[3].y += c->y;
        lw.v[3].z += c->z;
    }
    void* model;
    ModelWork* mw;
    if (!ModelOf(scp, &model, &mw)) return;
    SubCharacterDisp* d = Disp(scp);
    ModelWorkSetDrawHook(mw, d->model_draw_hook, scp);
    ModelDraw(model, mw, &lw, ws_mat, d->data);
}

void SCDrawDirect(SubCharacter* scp, const zuMat* ws_mat) {
    zuMat inv, m;
    // m times scp->mat is ws_mat again, so the character's own placement cancels out and the
    // skeleton matrices act as world matrices. This needs a mat that can be inverted.
    InverseAffine(&inv, &scp->mat);
    sceVu0MulMatrix(m.m, ws_mat->m, inv.m);
    SCDrawOne(scp, &m);
}

const zuMat* SCTopSkeletonMatrix(SubCharacter* scp) {
    void* model;
    ModelWork* mw;
    // The identity stands in for a missing skeleton, so SCGetTopSkeletonPos then yields the
    // translation of scp->mat.
    if (!ModelOf(scp, &model, &mw)) return &zu_unit_matrix;
    zuAnime3d* ap = &Disp(scp)->anime;
    if (!ap->top || ap->sk_num <= 0) return &zu_unit_matrix;
    return &ap->top->m;
}

void SCGetTopSkeletonPos(SubCharacter* scp, zuFVec* pos) {
    const zuMat* m = SCTopSkeletonMatrix(scp);
    zuFVec t{m->v[3].x, m->v[3].y, m->v[3].z, 1.0f};
    zuVu0ApplyMatrixXYZ1(pos, &scp->mat, &t);
}

void SCSetShadowDepth(SubCharacter*, float) {}
void SCSetShadowRadius(SubCharacter*, float) {}
void SCSetShadowFalloff(SubCharacter*, float) {}
void SCSetShadowAll(SubCharacter*, float, float, float) {}

// ---- bind pose ----

void SCSetRelativeMatrices(SubCharacter* scp, int init_flag) {
    void* model = SCModelAdr(scp);
    if (!model) return;
    zuAnime3d* ap = &Disp(scp)->anime;
    if (!ap->top || ap->sk_num <= 0) return;
    const zuMat* init = ModelInitialMatrices(model);
    const s16* hrc = ModelSkeletonStructure(model);
    int n = ModelNSkeletons(model);
    if (!init || !hrc) return;
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num && i < n; sk = sk->next, i++) {
        int p = hrc[i];
        // Any parent number outside 0 to n - 1 marks a root, whose local matrix is its initial
        // matrix.
        if (p < 0 || p >= n) {
            sk->local_m = init[i];
        } else {
            zuMat inv;
            // Taking the parent's initial matrix out of the child's leaves the child's own part: a
            // parent at y 10 and a child at y 15, both unrotated, give a local y of 5.
            InverseAffine(&inv, &init[p]);
            sceVu0MulMatrix(sk->local_m.m, inv.m, init[i].m);
        }
        // Kept apart because SCReconstructSkeletonMatrices takes the translation from here, not
        // from local_m.
        sk->local_t = sk->local_m.v[3];
        sk->change = 1;
        if (init_flag) sk->untouchable = 0;
    }
}

void SCReconstructSkeletonMatrices(SubCharacter* scp) {
    zuAnime3d* ap = Player(scp);
    if (!ap) return;
    int i = 0;
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) {
        // Relies on parents coming before children in the list: the flag set at the end of the
        // loop passes a change down, and the parent's m must be final when it is used.
        if (!sk->change && !(sk->parent && sk->parent->change)) continue;
        if (!sk->parent) {
            sk->m = sk->local_m;
            sk->m.v[3] = sk->local_t;
        } else {
            zuMat r = sk->local_m;
            // The translation is cleared for the product and worked out on its own from local_t,
            // which may differ from row 3 of local_m.
            r.v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
            zuMat rm;
            sceVu0MulMatrix(rm.m, sk->parent->m.m, r.m);
            zuFVec t;
            zuVu0ApplyMatrixXYZ1(&t, &sk->parent->m, &sk->local_t);
            sk->m = rm;
            sk->m.v[3] = t;
        }
        sk->change = 1;
    }
    i = 0;
    // A second pass, because clearing a flag in the first would hide the change from children
    // further on.
    for (zuSkelton* sk = ap->top; sk && i < ap->sk_num; sk = sk->next, i++) sk->change = 0;
}
