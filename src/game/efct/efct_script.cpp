/*
 * Runs the instruction scripts of effect instances, advances their time and motion, and draws
 * them. An update walks the instance tree: a node runs its script, then its motion and its type's
 * update function, then its children, and is last queued for drawing or sorted into a priority
 * chain. A script is a run of words in which the dataNums of an instruction word tells how many
 * operand words follow, so currentTag and currentInstNo have to move together. Drawing goes either
 * down the tree or along the priority links, which an update has to set up first.
 */
#include "src/game/efct/efct_script.h"

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_attach.h"
#include "src/game/efct/efct_inst_battle_chara.h"
#include "src/game/efct/efct_inst_branch.h"
#include "src/game/efct/efct_inst_camera.h"
#include "src/game/efct/efct_inst_chara_effect.h"
#include "src/game/efct/efct_inst_chara_move.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_inst_move.h"
#include "src/game/efct/efct_inst_relative_move.h"
#include "src/game/efct/efct_inst_scene.h"
#include "src/game/efct/efct_inst_screen.h"
#include "src/game/efct/efct_inst_vel_move.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_render_list.h"
#include "src/game/efct/efct_test.h"
#include "src/map3d/m3_sc.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"

namespace {

// Longest chain walked; a longer one is a broken link.
constexpr int CHAIN_MAX = 4096;
// A script table longer than this is taken as unterminated.
constexpr int INST_TAG_TABLE_MAX = 256;

// A walk over a script's words stops at LOOP as well as at END, so a script closed by LOOP alone
// needs no END. One with neither would be read past its last word.
bool is_end(const EfctTag* tag) { return tag->inst.instID == EFCT_INST_END || tag->inst.instID == EFCT_INST_LOOP; }

// Valid only for a core that lies at offset 0 of a full EfctHeader; a free-standing core would be
// read past its end.
EfctHeader* as_header(EfctHeaderCore* core) { return reinterpret_cast<EfctHeader*>(core); }

// The entries of the node's script table, up to its terminator.
int inst_table_nums(const EfctInitData* initData) {
    if (!initData || !initData->instTag) return 0;
    const EePtr32<EfctTag>* table = initData->instTag.get();
    // Counting stops at the first null entry: a table of A, B, null, C has 2 entries, and C can't
    // be reached by index.
    int n = 0;
    while (n < INST_TAG_TABLE_MAX && table[n]) n++;
    return n;
}

// A node without init data sorts as priority 0.
int priority_of(const EfctHeader* h) { return h->initData ? h->initData->priority : 0; }

// The motions run on the core's own realTime, which a pause sets to 0. step is the caller's time
// and only decides whether the velocity may be measured. Without drawn, SCALE2 by itself starts no
// scale update.
void motion_update(EfctHeader* h, float step, bool drawn) {
    const float rt = h->core.realTime;
    const u32 scaleBits = drawn ? (EFCT_STATUS_SCALE | EFCT_STATUS_SCALE2) : EFCT_STATUS_SCALE;
    if (h->core.statusFlg & scaleBits) EfctBasicScaleUpdate(h, rt);
    if (h->core.statusFlg & EFCT_STATUS_ROTATE) EfctBasicRotateUpdate(h, rt);
    // The two kinds of movement exclude each other: with both bits set, only MOVE is carried out.
    if (h->core.statusFlg & EFCT_STATUS_MOVE) {
        EfctBasicMoveUpdate(h, rt);
    } else if (h->core.statusFlg & EFCT_STATUS_VEL_MOVE) {
        EfctBasicMoveDynamicsUpdate(h, rt);
    } else if (step > 0.0f && h->frame) {
        zuFVec p;
        EfctBasicGetWorldPos(h, &p);
        // With neither movement bit set, vel is measured from the distance travelled, which gives
        // follow_vel a direction to use. It is a distance per update and is not divided by step:
        // going from x 2 to x 5 gives 3. A step of 0 leaves vel and oldPos as they were.
        h->vel = zuFVec{p.x - h->oldPos.x, p.y - h->oldPos.y, p.z - h->oldPos.z, 0.0f};
        h->oldPos = p;
    }
}

// The frame's up axis turned along vel.
void follow_vel(EfctHeader* h) {
    // Either the node's own flag or its init data can ask for this.
    const bool follow = (h->core.flg & EFCT_FLG_FOLLOW_VEL) || (h->initData && (h->initData->flg & EFCT_INIT_FLG_FOLLOW_VEL));
    if (!follow || !h->frame) return;
    zuMat m;
    sceVu0UnitMatrix(m.m);
    EfctUpToMatrix2(&h->vel, &m);
    // vel is a world direction, while the frame's matrix is relative to its parent, so the
    // parent's matrix is cancelled out before the result is stored.
    if (EfctFrame* parent = h->frame->parent) {
        zuMat inv;
        sceVu0InversMatrix(inv.m, EfctFrameGetLTM(parent)->m);
        m.v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
        sceVu0MulMatrix(m.m, inv.m, m.m);
    }
    // Only the three axis rows are written; row 3, which holds the frame's position, stays as it
    // was.
    for (int i = 0; i < 3; i++) h->frame->matrix.v[i] = m.v[i];
    EfctFrameUpdateObjects(h->frame);
}

// The opener is the first member of its own chain. Its links from an earlier update are dropped,
// or old neighbours would hang on the new chain.
void open_chain(EfctHeader* h, EfctHeader** local) {
    h->topPriority = nullptr;
    h->nextPriority = nullptr;
    *local = h;
}

// Whether the instance is outside one of the view's clip planes.
bool culled(EfctHeader* h) {
    // Without the flag or a frame, and likewise without a current scene, there is nothing to test
    // against, so the node counts as inside and gets drawn.
    if (!h->initData || !(h->initData->flg & EFCT_INIT_FLG_CULL) || !h->frame) return false;
    const zuScene* scene = zu_scene_global_work.current;
    if (!scene) return false;
    zuFVec p;
    EfctBasicGetWorldPos(h, &p);
    // The radius is added to the signed distance, so a node is dropped only when its whole sphere
    // is behind a plane. At distance -5, a radius of 3 gives -2 and culls it, while a radius of 6
    // gives 1 and keeps it.
    const float r = h->initData->boundingSphere;
    for (const zuFVec& n : scene->sissor_plane_in_world)
        if (n.x * p.x + n.y * p.y + n.z * p.z + n.w + r <= 0.0f) return true;
    return false;
}

// One flag for all scripts: once the first stall has been printed, later ones stay silent,
// whichever script they come from.
bool budget_reported;

// Acts only when the script is no longer running and the node carries AUTO_DESTROY. The header may
// be gone afterwards, so a caller must not touch it again.
void end_of_script_destroy(EfctHeader* header, bool oneNode) {
    if (header->core.flg & EFCT_FLG_INST || !(header->core.statusFlg & EFCT_STATUS_AUTO_DESTROY)) return;
    if (oneNode) {
        // Read before the call, because the header can't be relied on after it. The owner's
        // pointer is cleared only when the call returns 0; any other result leaves it standing.
        EfctHeader** owner = header->headerP;
        if (!EfctBasicDestroyRecursive(header, 1, 0) && owner) *owner = nullptr;
        return;
    }
    // Cleared first, since headerP can no longer be read once the header is destroyed.
    if (header->headerP) *header->headerP = nullptr;
    EfctBasicDestroy(header, 1, 0);
}

}  // namespace

// Indexed directly by instID and kept in step with efctBasicInstDataNums, so a new handler needs
// an entry at the same index in both. A handler may serve several ids: 61, 69 and 70 all run
// EfctBasicInstAmbientChange, with at least 4, 4 and 2 operand words.
const EfctFunc efctBasicFuncTable[EFCT_BASIC_INST_NUMS] = {
    EfctBasicInstEnd,  // 0
    EfctBasicInstLoop,  // 1
    EfctBasicInstWaitTime,  // 2
    EfctBasicInstSetFlag,  // 3
    EfctBasicInstWaitFlag,  // 4
    EfctBasicInstStart,  // 5
    EfctBasicInstStop,  // 6
    EfctBasicInstSetChildFlag,  // 7
    EfctBasicInstWaitChildFlag,  // 8
    EfctBasicInstStartChild,  // 9
    EfctBasicInstStopChild,  // 10
    EfctBasicInstSetWorldPos,  // 11
    EfctBasicInstSetLoacalPos,  // 12
    EfctBasicInstChildFrameSetParent,  // 13
    EfctBasicInstChildFrameRemoveParent,  // 14
    EfctBasicInstSetChildInst,  // 15
    EfctBasicInstSetPosForCharaNullPos,  // 16
    EfctBasicInstSetPosForCharaBonePos,  // 17
    EfctBasicInstMove,  // 18
    EfctBasicInstMoveCharaNullPos,  // 19
    EfctBasicInstMoveCharaBonePos,  // 20
    EfctBasicInstWaitMove,  // 21
    EfctBasicInstRotate,  // 22
    EfctBasicInstWaitRotate,  // 23
    EfctBasicInstScale,  // 24
    EfctBasicInstWaitScaling,  // 25
    EfctBasicInstMoveChild,  // 26
    EfctBasicInstMoveChildCharaNullPos,  // 27
    EfctBasicInstMoveChildCharaBonePos,  // 28
    EfctBasicInstWaitChildMove,  // 29
    EfctBasicInstRotateChild,  // 30
    EfctBasicInstWaitChildRotate,  // 31
    EfctBasicInstScaleChild,  // 32
    EfctBasicInstWaitChildScaling,  // 33
    EfctBasicInstWaitChildInstEnd,  // 34
    EfctBasicInstSetPosForCharaPos,  // 35
    EfctBasicInstMoveCharaPos,  // 36
    EfctBasicInstMoveChildCharaPos,  // 37
    EfctBasicInstAddMove,  // 38
    EfctBasicInstAddMoveChild,  // 39
    EfctBasicInstLookChara,  // 40
    EfctBasicInstLookCharaEnd,  // 41
    EfctBasicInstLookAllTarget,  // 42
    EfctBasicInstLookAllTargetEnd,  // 43
    EfctBasicInstAttachCharaBone,  // 44
    EfctBasicInstAttachCharaNull,  // 45
    EfctBasicInstDetachCharaBone,  // 46
    EfctBasicInstAttachChildCharaBone,  // 47
    EfctBasicInstAttachChildCharaNull,  // 48
    EfctBasicInstDetachChildCharaBone,  // 49
    EfctBasicInstSetInitData,  // 50
    EfctBasicInstMoveByVel,  // 51
    EfctBasicInstMoveCharaNullPosByVel,  // 52
    EfctBasicInstMoveCharaBonePosByVel,  // 53
    EfctBasicInstMoveChildByVel,  // 54
    EfctBasicInstMoveChildCharaNullPosByVel,  // 55
    EfctBasicInstMoveChildCharaBonePosByVel,  // 56
    EfctBasicInstAttachCharaPos,  // 57
    EfctBasicInstAttachChildCharaPos,  // 58
    EfctBasicInstChildShadowLightAttachChara,  // 59
    EfctBasicInstChildShadowLightDetachChara,  // 60
    EfctBasicInstAmbientChange,  // 61
    EfctBasicInstAmbientReset,  // 62
    EfctBasicInstLoopStart,  // 63
    EfctBasicInstLoopEnd,  // 64
    EfctBasicInstLoopWhileConut,  // 65
    EfctBasicInstSetTime,  // 66
    EfctBasicInstPrepareWarp,  // 67
    EfctBasicInstWarp,  // 68
    EfctBasicInstAmbientChange,  // 69
    EfctBasicInstAmbientChange,  // 70
    EfctBasicInstUpdateFuncExec,  // 71
    EfctBasicInstMapGroupDisp,  // 72
    EfctBasicInstCamMove,  // 73
    EfctBasicInstCamAttachSelf,  // 74
    EfctBasicInstCamAttachChild,  // 75
    EfctBasicInstCamMoveCharaPos,  // 76
    EfctBasicInstCamMoveCharaNull,  // 77
    EfctBasicInstCamMoveCharaBone,  // 78
    EfctBasicInstUpdateFuncExecChild,  // 79
    EfctBasicInstCameraMoveStop,  // 80
    EfctBasicInstSetCharaPreRender,  // 81
    EfctBasicInstSetCharaPostRender,  // 82
    EfctBasicInstChildSetCharaPreRender,  // 83
    EfctBasicInstChildSetCharaPostRender,  // 84
    EfctBasicInstSetDepthTestModeFlg,  // 85
    EfctBasicInstAllSetDepthTestModeFlg,  // 86
    EfctBasicInstSetInstAllChild,  // 87
    EfctBasicInstSetEndFlg,  // 88
    EfctBasicInstMapGroupDispByRange,  // 89
    EfctBasicInstCallSEAtCurrentPos,  // 90
    EfctBasicInstCallSEAtChildPos,  // 91
    EfctBasicInstMoveCharaDmgPos,  // 92
    EfctBasicInstMoveChildCharaDmgPos,  // 93
    EfctBasicInstMoveCharaDmgPosByVel,  // 94
    EfctBasicInstMoveChildCharaDmgPosByVel,  // 95
    EfctBasicInstMoveCharaCenterPos,  // 96
    EfctBasicInstMoveChildCharaCenterPos,  // 97
    EfctBasicInstMoveCharaCenterPosByVel,  // 98
    EfctBasicInstMoveChildCharaCenterPosByVel,  // 99
    EfctBasicInstStartCharaShining,  // 100
    EfctBasicInstEndCharaShining,  // 101
    EfctBasicInstGetCharaNullRot,  // 102
    EfctBasicInstChildGetCharaNullRot,  // 103
    EfctBasicInstGetCharaBoneRot,  // 104
    EfctBasicInstChildGetCharaBoneRot,  // 105
    EfctBasicInstGetCharaRot,  // 106
    EfctBasicInstChildGetCharaRot,  // 107
    EfctBasicInstMoveCharaMagicDamagePos,  // 108
    EfctBasicInstMoveChildCharaMagicDamagePos,  // 109
    EfctBasicInstMoveCharaMagicDamagePosByVel,  // 110
    EfctBasicInstMoveChildCharaMagicDamagePosByVel,  // 111
    EfctBasicInstCameraSetAngle,  // 112
    EfctBasicInstCameraResetAngle,  // 113
    EfctBasicInstCameraMoveCharaCenterPos,  // 114
    EfctBasicInstCameraVerticalQuake,  // 115
    EfctBasicInstCameraHorizontalQuake,  // 116
    EfctBasicInstMoveCameraCharaMagicDamagePos,  // 117
    EfctBasicInstAttachCameraRot,  // 118
    EfctBasicInstWaitFrame,  // 119
    EfctBasicInstStartCharaBlur1,  // 120
    EfctBasicInstEndCharaBlur1,  // 121
    EfctBasicInstAttachCharaBonePos,  // 122
    EfctBasicInstAttachCharaNullPos,  // 123
    EfctBasicInstAttachChildCharaBonePos,  // 124
    EfctBasicInstAttachChildCharaNullPos,  // 125
    EfctBasicInstAttachCharaMat,  // 126
    EfctBasicInstAttachChildCharaMat,  // 127
    EfctBasicInstCameraSetAngleByRate,  // 128
    EfctBasicInstChangeMapLight,  // 129
    EfctBasicInstResetMapLight,  // 130
    EfctBasicInstTransitSystemCamera,  // 131
    EfctBasicInstCameraSetRoll,  // 132
    EfctBasicInstCameraResetRoll,  // 133
    EfctBasicInstSetVel,  // 134
    EfctBasicInstSetChildVel,  // 135
    EfctBasicInstSetVelToChara,  // 136
    EfctBasicInstSetChildVelToChara,  // 137
    EfctBasicInstSetAcc,  // 138
    EfctBasicInstSetChildAcc,  // 139
    EfctBasicInstSetAccToChara,  // 140
    EfctBasicInstSetChildAccToChara,  // 141
    EfctBasicInstSetBGFilter,  // 142
    EfctBasicInstResetBGFilter,  // 143
    EfctBasicInstAddMoveCylindrical,  // 144
    EfctBasicInstAddMoveChildCylindrical,  // 145
    EfctBasicInstMoveDamageCharaCenterPos,  // 146
    EfctBasicInstMoveChildDamageCharaCenterPos,  // 147
    EfctBasicInstPadQuake,  // 148
    EfctBasicInstScreenFlash,  // 149
    EfctBasicInstScreenFlashDirect,  // 150
    EfctBasicInstCulcVel,  // 151
    EfctBasicInstCulcChildVel,  // 152
    EfctBasicInstCulcVelToChara,  // 153
    EfctBasicInstCulcChildVelToChara,  // 154
    EfctBasicInstWaitNullDist,  // 155
    EfctBasicInstSetFadeAlpha,  // 156
    EfctBasicInstSetChildFadeAlpha,  // 157
    EfctBasicInstSetBGMVolume,  // 158
    EfctBasicInstResetBGMVolume,  // 159
    EfctBasicInstAfterSeaRender,  // 160
    EfctBasicInstDebugRender,  // 161
    EfctBasicInstCallSEAtCurrentPosForPlayerVoice,  // 162
    EfctBasicInstCallSEAtChildPosForPlayerVoice,  // 163
    EfctBasicInstLiveCameraInit,  // 164
    EfctBasicInstLiveCameraStart,  // 165
    EfctBasicInstLiveCameraEnd,  // 166
    EfctBasicInstLiveCameraOnOff,  // 167
    EfctBasicInstLiveCameraChange,  // 168
    EfctBasicInstLiveCameraSetPos,  // 169
    EfctBasicInstLiveCameraSetSize,  // 170
    EfctBasicInstCameraHorizontalQuakeRate,  // 171
    EfctBasicInstCameraVerticalQuakeRate,  // 172
    EfctBasicInstLiveCameraSetAlpha,  // 173
    EfctBasicInstStartCharaBlur2,  // 174
    EfctBasicInstEndCharaBlur2,  // 175
    EfctBasicInstUpdateChild,  // 176
    EfctBasicInstCulcVelForDirectPos,  // 177
    EfctBasicInstCulcChildVelForDirectPos,  // 178
    EfctBasicInstAddMoveForZivi,  // 179
    EfctBasicInstAddMoveChildForZivi,  // 180
    EfctBasicInstMoveSeaHeightForZivi,  // 181
    EfctBasicInstMoveChildSeaHeightForZivi,  // 182
    EfctBasicInstSetFadeAlphaAnime,  // 183
    EfctBasicInstSetChildFadeAlphaAnime,  // 184
    EfctBasicInstFadeoutSEAtCurrentPos,  // 185
    EfctBasicInstFadeoutSEAtChildPos,  // 186
    EfctBasicInstWaitRandomTime,  // 187
    EfctBasicInstSetAfterGroundRender,  // 188
    EfctBasicInstMoveTargetGrid,  // 189
    EfctBasicInstMoveChildTargetGrid,  // 190
    EfctBasicInstMoveTargetCenterGrid,  // 191
    EfctBasicInstMoveChildTargetCenterGrid,  // 192
    EfctBasicInstAttachCharaToSelf,  // 193
    EfctBasicInstAttachCharaToChild,  // 194
    EfctBasicInstWaitGoNextFlgOn,  // 195
    EfctBasicInstMoveForParent,  // 196
    EfctBasicInstChildMoveToMe,  // 197
    EfctBasicInstSetSlgMotion,  // 198
    EfctBasicInstWaitMotionEnd,  // 199
    EfctBasicInstWaitChildGoNextFlgOn,  // 200
    EfctBasicInstCharaDispOff,  // 201
    EfctBasicInstCharaDispReset,  // 202
    EfctBasicInstGrubCharaPos,  // 203
    EfctBasicInstCulcVelForAddPos,  // 204
    EfctBasicInstCulcChildVelForAddPos,  // 205
    EfctBasicInstSetSlgMotionLoop,  // 206
    EfctBasicInstSetSlgRideOnMotion,  // 207
    EfctBasicInstSetSlgRideOnMotionLoop,  // 208
    EfctBasicInstTargetLastDamage,  // 209
    EfctBasicInstSourceLastDamage,  // 210
    EfctBasicInstStartSwordImage,  // 211
    EfctBasicInstEndSwordImage,  // 212
    EfctBasicInstRotateAdd,  // 213
    EfctBasicInstRotateAddChild,  // 214
    EfctBasicInstMoveGrid,  // 215
    EfctBasicInstMoveChildGrid,  // 216
    EfctBasicInstSetMotionSpeed,  // 217
    EfctBasicInstJumpBrunchTarget,  // 218
    EfctBasicInstBrunchTarget,  // 219
    EfctBasicInstSetFlagRandom,  // 220
    EfctBasicInstLookCenterGrid,  // 221
    EfctBasicInstSlgCameraQuake,  // 222
    EfctBasicInstSetSlgCameraMode,  // 223
    EfctBasicInstResetSlgCameraMode,  // 224
    EfctBasicInstSetSlgCameraModeByTime,  // 225
    EfctBasicInstResetSlgCameraModeByTime,  // 226
    EfctBasicInstSetSlgCameraMarginMode,  // 227
    EfctBasicInstResetSlgCameraMarginMode,  // 228
    EfctBasicInstCulcVelToCenterGrid,  // 229
    EfctBasicInstCulcChildVelToCenterGrid,  // 230
    EfctBasicInstSetRandomChildInst,  // 231
    EfctBasicInstSetGoNextFlg,  // 232
    EfctBasicInstSetChildGoNextFlgOff,  // 233
    EfctBasicInstWaitGoNextFlgOff,  // 234
    EfctBasicInstWaitChildGoNextFlgOff,  // 235
    EfctBasicInstStartCharaMagicianWarp,  // 236
    EfctBasicInstEndCharaMagicianWarp,  // 237
    EfctBasicInstStartCharaNinjaWarp,  // 238
    EfctBasicInstEndCharaNinjaWarp,  // 239
    EfctBasicInstCulcVelToCenterGridByVel,  // 240
    EfctBasicInstCulcChildVelToCenterGridByVel,  // 241
    EfctBasicInstWaitAllChildInstEnd,  // 242
    EfctBasicInstWaitMove2,  // 243
    EfctBasicInstWaitChildMove2,  // 244
    EfctBasicInstWaitRideOnMotionEnd,  // 245
    EfctBasicInstCharaAttachRideOnChara,  // 246
    EfctBasicInstCulcVelToCharaByVel,  // 247
    EfctBasicInstCulcChildVelToCharaByVel,  // 248
    EfctBasicInstAddGridMove,  // 249
    EfctBasicInstAddGridMoveChild,  // 250
    EfctBasicInstMoveToChild,  // 251
    EfctBasicInstRotateToChara,  // 252
    EfctBasicInstRotateChildToChara,  // 253
    EfctBasicInstCallSourceCharaCommonVoice,  // 254
    EfctBasicInstSetMyMatToSlgChara,  // 255
    EfctBasicInstAttachRideCharaToSelf,  // 256
    EfctBasicInstSetSlgRideOnPosAdjustSwitch,  // 257
    EfctBasicInstLookCharaByTime,  // 258
    EfctBasicInstLookCenterGridByTime,  // 259
};

// The fewest operand words an instruction of each instID may carry. The row label plus the column
// gives the id: 76 is the seventh number in the row 70-79, so it needs 8. Surplus words are
// accepted, because stepping on goes by the script's own dataNums and not by this table.
const u8 efctBasicInstDataNums[EFCT_BASIC_INST_NUMS] = {
    0, 0, 1, 2, 2, 0, 0, 3, 3, 0,  // 0-9
    1, 3, 3, 2, 2, 2, 3, 3, 4, 4,  // 10-19
    4, 0, 4, 0, 4, 0, 5, 5, 5, 1,  // 20-29
    5, 1, 5, 1, 1, 2, 3, 4, 4, 5,  // 30-39
    2, 2, 0, 0, 3, 3, 0, 4, 4, 1,  // 40-49
    1, 4, 4, 4, 5, 5, 5, 2, 3, 3,  // 50-59
    3, 4, 1, 0, 0, 1, 1, 0, 0, 4,  // 60-69
    2, 2, 2, 5, 5, 6, 8, 9, 9, 3,  // 70-79
    0, 2, 2, 3, 3, 2, 2, 3, 0, 3,  // 80-89
    1, 2, 3, 4, 3, 4, 2, 3, 2, 3,  // 90-99
    4, 3, 3, 4, 3, 4, 2, 3, 3, 4,  // 100-109
    3, 4, 2, 1, 6, 3, 3, 7, 0, 1,  // 110-119
    4, 3, 3, 3, 4, 4, 2, 3, 2, 2,  // 120-129
    1, 2, 2, 1, 3, 4, 5, 6, 3, 4,  // 130-139
    5, 6, 5, 1, 4, 5, 2, 3, 3, 3,  // 140-149
    5, 4, 5, 5, 6, 5, 1, 2, 2, 1,  // 150-159
    1, 0, 3, 4, 0, 0, 0, 2, 1, 5,  // 160-169
    4, 1, 1, 3, 4, 3, 3, 4, 5, 0,  // 170-179
    0, 0, 0, 2, 3, 2, 3, 2, 1, 1,  // 180-189
    2, 1, 2, 3, 4, 0, 1, 2, 6, 2,  // 190-199
    1, 3, 3, 4, 4, 5, 5, 5, 4, 1,  // 200-209
    1, 2, 2, 4, 5, 1, 2, 3, 3, 0,  // 210-219
    4, 0, 3, 1, 0, 2, 1, 1, 0, 1,  // 220-229
    2, 3, 1, 2, 0, 1, 3, 3, 3, 3,  // 230-239
    1, 2, 0, 1, 2, 2, 3, 5, 6, 4,  // 240-249
    5, 2, 3, 4, 2, 3, 3, 3, 2, 1,  // 250-259
};

// ---- execution ----

int EfctInstFinish(EfctHeaderCore* core) {
    // Steps over the instruction word and its operands: with dataNums 3, currentTag moves 4 words
    // while currentInstNo rises by 1. Both have to change, since EfctBasicGetInstTag finds
    // neighbours by counting instructions from the start of the script.
    core->currentTag += core->currentTag->inst.dataNums + 1;
    core->currentInstNo++;
    return EFCT_RET_END;
}

// Carries out the instruction at currentTag and returns its handler's result. Ids below
// EFCT_INST_TYPE_BASE use the table shared by all types, the others the type's own funcTable. An
// id without a handler is stepped over by its dataNums, so the script goes on behind it.
int EfctBasicDoInst(EfctHeader* header, const EfctBasicFunc* basicFunc) {
    EfctHeaderCore* core = &header->core;
    const u16 id = core->currentTag->inst.instID;
    if (id < EFCT_INST_TYPE_BASE) {
        // An instruction with fewer operand words than its handler reads would
        // have it read past the script: it is skipped.
        if (id < EFCT_BASIC_INST_NUMS && efctBasicFuncTable[id] &&
            core->currentTag->inst.dataNums >= efctBasicInstDataNums[id])
            return efctBasicFuncTable[id](header);
        return EfctInstFinish(core);
    }
    if (!basicFunc || !basicFunc->funcTable) return EfctInstFinish(core);
    int n;
    // Variant ids are placed behind the magic control instructions in the type's table:
    // EFCT_INST_VARIANT_BASE + 2 becomes slot EFCT_MAGIC_CONTROL_INST_NUMS + 2.
    if (id >= EFCT_INST_VARIANT_BASE) {
        n = EFCT_MAGIC_CONTROL_INST_NUMS + (id - EFCT_INST_VARIANT_BASE);
    } else {
        n = id - EFCT_INST_TYPE_BASE;
        // In a magic control type those later slots belong to the variant ids, so a plain id that
        // would land there is stepped over. Other types can reach their whole table by plain ids.
        if (EfctCheckMagicControlType(core->id) && n >= EFCT_MAGIC_CONTROL_INST_NUMS) return EfctInstFinish(core);
    }
    if (n >= basicFunc->funcTableNums || !basicFunc->funcTable[n]) return EfctInstFinish(core);
    return basicFunc->funcTable[n](header);
}

// A handler that returns 0 lets the next instruction run in the same call; any other result ends
// the run for now. A handler that waits therefore has to return nonzero and leave currentTag at
// the place to go on from. A null currentTag also ends the loop.
void EfctBasicUpdateInst(EfctHeader* header, const EfctBasicFunc* basicFunc) {
    for (int steps = 0; header->core.currentTag; steps++) {
        if (steps == EFCT_INST_STEP_BUDGET) {
            // The script jumps without ever waiting: it waits here instead
            // and goes on from the same place in the next frame.
            if (!budget_reported) zulibc::printf("efct script of %.32s: no wait in %d steps\n", header->name, steps);
            budget_reported = true;
            return;
        }
        if (EfctBasicDoInst(header, basicFunc)) return;
    }
}

// The time moves on before the script runs, so handlers see this frame's time. START and PAUSE are
// not looked at here, unlike in EfctBasicUpdateMain.
void EfctHeaderCoreUpdateInst(EfctHeaderCore* headerCore, const EfctBasicFunc* basicFunc, float realTime) {
    if (!headerCore) return;
    headerCore->realTime = realTime;
    headerCore->time += realTime;
    if (headerCore->flg & EFCT_FLG_INST) EfctBasicUpdateInst(as_header(headerCore), basicFunc);
}

// Runs the script at once, without moving the time on and without asking for EFCT_FLG_INST. The
// heap scope is opened here because EfctBasicUpdateInst opens none itself.
void EfctBasicInstExec(EfctHeader* header) {
    if (!header) return;
    EfctControlWorkHeapOpen(header->name);
    EfctBasicUpdateInst(header, EfctControlWorkGetFuncTable(header->core.id));
    EfctControlWorkHeapClose();
}

// ---- selection ----

int EfctHeaderCoreSetInst(EfctHeaderCore* headerCore, EfctTag* tagTable) {
    if (!headerCore) return 1;
    headerCore->currentTagTable = tagTable;
    headerCore->currentTag = tagTable;
    headerCore->currentInstNo = 0;
    // An index of -1 marks a script that was not picked from the init data's table. Whoever did
    // pick it there has to write the index after this call, or it would be overwritten.
    headerCore->currentInstIndexNo = -1;
    headerCore->flg |= EFCT_FLG_INST;
    return 0;
}

int EfctBasicSetInst(EfctHeader* header, EfctTag* tagTable) {
    return header ? EfctHeaderCoreSetInst(&header->core, tagTable) : 1;
}

// Starts the script at entry no of the init data's table. A result of 1 means it was refused and
// the current script is untouched.
int EfctBasicSetInstByNo(EfctHeader* header, int no) {
    if (!header || !header->initData || !header->initData->instTag) return 1;
    // The status bit lets one call go by: it is used up here, the current script keeps its place,
    // and 0 is returned without a look at no. EfctBasicUpdateFunc sets the bit after it has dealt
    // with the start itself.
    if (header->core.statusFlg & EFCT_STATUS_INST_CHOSEN) {
        header->core.statusFlg &= ~EFCT_STATUS_INST_CHOSEN;
        return 0;
    }
    // An entry past the table's end is no script.
    if (no < 0 || no >= inst_table_nums(header->initData)) return 1;
    EfctBasicSetInst(header, header->initData->instTag.get()[no].get());
    header->core.currentInstIndexNo = static_cast<s8>(no);
    return 0;
}

int EfctBasicStartInst(EfctHeader* header) { return EfctBasicSetInstByNo(header, 0); }

// Only the run flag and the bit for stopping all children are cleared; currentTag keeps its place.
// The result is 1 on both paths, so it doesn't tell a null header from a stopped script.
int EfctBasicStopInst(EfctHeader* header) {
    if (!header) return 1;
    header->core.flg &= ~EFCT_FLG_INST;
    header->core.statusFlg &= ~EFCT_STATUS_STOP_ALL_CHILD;
    return 1;
}

// Finds the instruction diff places away from the current one. It has to walk from the start of
// the script, because lengths vary and the words can't be read backwards.
EfctTag* EfctBasicGetInstTag(EfctHeader* header, int diff) {
    if (!header || !header->core.currentTagTable) return nullptr;
    const int index = header->core.currentInstNo + diff;
    // EfctTagGetInstByNo takes a negative number to mean the terminator, so the index is raised to
    // 0 first: at instruction 3, a diff of -5 gives the first instruction. An index past the end
    // gives the terminator.
    return EfctTagGetInstByNo(header->core.currentTagTable, index < 1 ? 0 : index);
}

// Replaces an existing entry; the table can't grow this way. A null tag shortens it, since
// counting ends at the first null: clearing entry 1 of 4 leaves 1 usable entry.
EePtr32<EfctTag>* EfctBasicSetInstTagArray(EfctHeader* header, int indexNo, EfctTag* tag) {
    EePtr32<EfctTag>* entry = EfctBasicGetInstTagArrayPointer(header, indexNo);
    if (!entry) return nullptr;
    entry->set(tag);
    // The entry just replaced is the current script, so its position is dropped and the new one
    // begins at its first instruction. This also sets the run flag, so a script that had been
    // stopped runs again.
    if (header->core.currentInstIndexNo == indexNo) {
        EfctBasicSetInst(header, tag);
        header->core.currentInstIndexNo = static_cast<s8>(indexNo);
    }
    return entry;
}

// The result points into the init data's own table, so a write through it changes what later calls
// of EfctBasicSetInstByNo start. It is null for an index outside the counted entries.
EePtr32<EfctTag>* EfctBasicGetInstTagArrayPointer(EfctHeader* header, int indexNo) {
    if (!header || !header->initData || !header->initData->instTag) return nullptr;
    if (indexNo < 0 || indexNo >= inst_table_nums(header->initData)) return nullptr;
    return &header->initData->instTag.get()[indexNo];
}

// ---- words ----

int EfctTagCopyTag(EfctTag* dest, const EfctTag* source, int instNo) {
    if (!dest || !source) return 0;
    int words = 0;
    // A negative instNo copies up to and including the terminator. A smaller limit may stop before
    // it and leave the copy without one. An instruction with 2 operands followed by an END with
    // none takes 3 + 1 = 4 words, and dest must have room for them.
    for (int n = 0; instNo < 0 || n < instNo; n++) {
        const int len = source->inst.dataNums + 1;
        for (int i = 0; i < len; i++) dest[words + i] = source[i];
        words += len;
        if (is_end(source)) break;
        source += len;
    }
    return words;
}

// instNo counts instructions, not words. A negative number or one past the end yields the
// terminator, so the result is null only when tag is.
EfctTag* EfctTagGetInstByNo(EfctTag* tag, int instNo) {
    if (!tag) return nullptr;
    for (int n = 0; !is_end(tag); n++) {
        if (instNo >= 0 && n == instNo) return tag;
        tag += tag->inst.dataNums + 1;
    }
    return tag;
}

// Counts words, with the terminator and its operands included. That is the room EfctTagCopyTag
// needs in dest for a whole script.
int EfctTagGetAllTagNums(const EfctTag* tag) {
    if (!tag) return 0;
    int words = 0;
    for (;;) {
        const int len = tag->inst.dataNums + 1;
        words += len;
        if (is_end(tag)) return words;
        tag += len;
    }
}

int EfctTagGetAllInstNums(const EfctTag* tag) {
    if (!tag) return 0;
    // Begins at 1 for the terminator, at which the loop stops without counting it: a script of END
    // alone gives 1.
    int n = 1;
    for (; !is_end(tag); n++) tag += tag->inst.dataNums + 1;
    return n;
}

// ---- update ----

// The updates and draws of an instance take their blocks in a heap scope:
// whatever they make for it is charged before it is made.
int EfctBasicUpdate(EfctHeader* header, float realTime) {
    if (!header) return 0;
    // No chain is open at the root, so a node with EFCT_INIT_FLG_PRIORITY_TOP below finds null
    // here and opens its own.
    EfctHeader* top = nullptr;
    EfctControlWorkHeapOpen(header->name);
    const int r = EfctBasicUpdateMain(header, realTime, 1, &top, 1);
    // Comes after the whole tree has been walked, since the header may be destroyed here; the
    // result is already held in r.
    end_of_script_destroy(header, (header->core.statusFlg & EFCT_STATUS_DESTROY_RECURSIVE) != 0);
    EfctControlWorkHeapClose();
    return r;
}

// Updates a node and its subtree and links them for drawing. With addRender set, a node is queued
// by itself; without it, the node joins the chain held in *top. With render 0 nothing is queued.
// top itself must not be null, though *top may be.
int EfctBasicUpdateMain(EfctHeader* header, float realTime, int addRender, EfctHeader** top, int render) {
    if (!header) return 0;
    EfctHeaderCore* core = &header->core;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(core->id);
    if (core->flg & EFCT_FLG_START) {
        // A pause stops the node's time and gives its script, motion and update function a step of
        // 0. Children are still passed the caller's realTime, so a pause holds only the node that
        // carries the bit.
        if (core->statusFlg & EFCT_STATUS_PAUSE) {
            core->realTime = 0.0f;
        } else {
            core->realTime = realTime;
            core->time += realTime;
        }
    }
    // The script goes first, so that a movement or flag it sets already counts in this frame's
    // motion and update function.
    if (core->flg & EFCT_FLG_INST) EfctBasicUpdateInst(header, f);
    motion_update(header, realTime, true);
    follow_vel(header);
    int result = 0;
    if ((core->flg & EFCT_FLG_START) && f && f->updateFunc) result = f->updateFunc(header, core->realTime);

    // The children are passed the cleared value too, so hiding a node hides everything below it.
    if (render && (core->statusFlg & EFCT_STATUS_HIDE)) render = 0;
    EfctHeader* local = nullptr;
    EfctHeader** chain = top;
    int topFlg = 0;
    // A hooked node collects its subtree in a chain of its own, apart from the caller's. That
    // chain goes into no queue; EfctBasicRenderByPriorityFromTop draws it through topPriority.
    if (core->flg & EFCT_FLG_RENDER_HOOK) {
        open_chain(header, &local);
        chain = &local;
        topFlg = 1;
        addRender = 0;
    } else if (header->initData && (header->initData->flg & EFCT_INIT_FLG_PRIORITY_TOP)) {
        addRender = 0;
        // If an outer chain is already open, the node simply joins it. Otherwise it opens one, and
        // topFlg makes it the node that closes the chain after its children.
        if (!*top) {
            open_chain(header, &local);
            chain = &local;
            topFlg = 1;
        }
    }
    EfctHeader* c = header->child;
    for (int i = 0; c && i < core->childNums; i++) {
        // Read before the child is updated, in case that update unlinks the child.
        EfctHeader* next = c->next;
        EfctBasicUpdateMain(c, realTime, addRender, chain, render);
        c = next;
    }
    // Linked after the children, because an opener has to hand on a chain that already contains
    // them.
    EfctBasicUpdateSetUpRenderLink(header, chain, addRender, render, topFlg);
    return result;
}

// Takes the same steps as EfctBasicUpdateMain for updates that are not drawn. No links are made,
// PAUSE is not consulted, and SCALE2 alone starts no scale update.
int EfctBasicUpdateMainWithoutRender(EfctHeader* header, float realTime) {
    if (!header) return 0;
    EfctHeaderCore* core = &header->core;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(core->id);
    if (core->flg & EFCT_FLG_START) {
        core->realTime = realTime;
        core->time += realTime;
    }
    if (core->flg & EFCT_FLG_INST) EfctBasicUpdateInst(header, f);
    motion_update(header, realTime, false);
    follow_vel(header);
    int result = 0;
    if ((core->flg & EFCT_FLG_START) && f && f->updateFunc) result = f->updateFunc(header, core->realTime);
    EfctHeader* c = header->child;
    for (int i = 0; c && i < core->childNums; i++) {
        EfctHeader* next = c->next;
        EfctBasicUpdateMainWithoutRender(c, realTime);
        c = next;
    }
    return result;
}

int EfctBasicUpdateNums(EfctHeader* header, float realTime, int nums) {
    if (!header || nums <= 0) return 0;
    int r = 0;
    EfctControlWorkHeapOpen(header->name);
    // Each pass takes the full realTime, so 3 passes of 0.5 move a started node on by 1.5. Only
    // the last result is kept. The end of the script is acted on once, after the last pass,
    // because the header may not outlive it.
    for (int i = 0; i < nums; i++) r = EfctBasicUpdateMainWithoutRender(header, realTime);
    end_of_script_destroy(header, false);
    EfctControlWorkHeapClose();
    return r;
}

// Calls the type's update function loop times, whatever EFCT_FLG_START says and without moving the
// core's time on. The node's own script runs on the first pass at most, and only with instRun.
// Children are called afresh on each pass, so theirs can run each time.
int EfctBasicUpdateFunc(EfctHeader* header, float updateTime, int loop, int instRun) {
    if (!header) return 0;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(header->core.id);
    int r = 0;
    EfctControlWorkHeapOpen(header->name);
    for (int i = 0; i < loop; i++) {
        if (i == 0 && instRun) {
            const bool running = (header->core.flg & EFCT_FLG_INST) != 0;
            // A script that ended in an earlier call is not begun again: the start call only uses
            // up INST_CHOSEN, the run flag stays off, and the bit is set once more below.
            if (!running) EfctBasicStartInst(header);
            if (header->core.flg & EFCT_FLG_INST) EfctBasicUpdateInst(header, f);
            // The instance's own start must not choose the entry again.
            if (!running) header->core.statusFlg |= EFCT_STATUS_INST_CHOSEN;
        }
        if (f && f->updateFunc) r = f->updateFunc(header, updateTime);
        EfctHeader* c = header->child;
        for (int n = 0; c && n < header->core.childNums; n++, c = c->next) EfctBasicUpdateFunc(c, updateTime, 1, 1);
    }
    EfctControlWorkHeapClose();
    return r;
}

// Settles how a node will be drawn, in one of four ways: kept as a hook, queued by itself, closed
// as the opener of a chain, or sorted into the chain in *top.
void EfctBasicUpdateSetUpRenderLink(EfctHeader* header, EfctHeader** top, int addRender, int render, int topFlg) {
    if (!header || !top) return;
    // An invisible node is left out, but one that opened a chain still has to close it, or its
    // visible children would not be handed on.
    if (!(header->core.flg & EFCT_FLG_VISIBLE) && !topFlg) return;
    if (header->core.flg & EFCT_FLG_RENDER_HOOK) {
        if (topFlg) {
            // The head stored here need not be the node itself, as a child of higher priority may
            // have moved in front of it.
            header->topPriority = *top;
        } else {
            EfctBasicClearPriorityLink(header);
            *top = EfctBasicPrioritySortInsert(*top, header);
        }
        header->renderPriority = nullptr;
    } else if (addRender) {
        if (render) header->renderPriority = EfctControlWorkAddRender(header);
    } else if (topFlg) {
        // Cleared before the head is queued: when the node is itself the head, the reverse order
        // would wipe the value just stored.
        header->renderPriority = nullptr;
        header->topPriority = *top;
        // The chain is queued once, by its head; the others hang on it by nextPriority and get no
        // queue entry of their own here.
        if (*top) (*top)->renderPriority = render ? EfctControlWorkAddRender(*top) : nullptr;
        *top = nullptr;
    } else {
        // The links are cleared even when nothing will be drawn, so a hidden node keeps no
        // neighbours from an earlier update.
        EfctBasicClearPriorityLink(header);
        header->renderPriority = nullptr;
        if (render) *top = EfctBasicPrioritySortInsert(*top, header);
    }
}

// ---- draw ----

namespace {

// The draw of one instance, its warp first, in its heap scope.
int render_self(EfctHeader* header, const EfctBasicFunc* f) {
    // The warp comes before the cull test and its flag is cleared even if the type has no
    // warpFunc. A request is thus used up by this draw and doesn't wait until the node is in view.
    if (header->core.flg & EFCT_FLG_WARP) {
        if (f->warpFunc) f->warpFunc(header);
        header->core.flg &= ~EFCT_FLG_WARP;
    }
    if (culled(header)) return 0;
    // Bit 0 gives the value to force: 1 and 3 pass 1 to the Z test, 2 passes 0, and 0 leaves the
    // setting alone. The force flag is taken back after the draw, or it would bind the next
    // instance too.
    const u8 test = header->core.testFlg & 3;
    if (test) {
        EfctControlWorkSetZTest(test & 1 ? 1 : 0);
        EfctControlWorkSetFlg(EFCT_CONTROL_FORCE_TEST, 1);
    }
    const int r = f->renderFunc(header);
    if (test) EfctControlWorkSetFlg(EFCT_CONTROL_FORCE_TEST, 0);
    return r;
}

}  // namespace

// Whatever forbids the draw is settled before the heap scope opens. f and its renderFunc have to
// be checked here, because render_self uses them unchecked. A node without a checkSC is not tied
// to a display switch.
int EfctBasicRenderSelf(EfctHeader* header) {
    if (!header || !(header->core.flg & EFCT_FLG_VISIBLE)) return 0;
    if (header->initData && header->initData->dispOffFlg) return 0;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(header->core.id);
    if (!f || !f->renderFunc) return 0;
    if (header->checkSC && !SCGetDisplaySwitch(header->checkSC)) return 0;
    EfctControlWorkHeapOpen(header->name);
    const int r = render_self(header, f);
    EfctControlWorkHeapClose();
    return r;
}

// Draws in tree order, parent before children, without regard to priority. A node that isn't drawn
// itself doesn't hold back its children.
int EfctBasicRender(EfctHeader* header) {
    if (!header) return 0;
    const int r = EfctBasicRenderSelf(header);
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next) EfctBasicRender(c);
    return r;
}

// header has to be the head of its chain: from a node in the middle, only that node and those
// behind it would be drawn.
int EfctBasicRenderByPriority(EfctHeader* header) {
    if (!header) return 0;
    const int r = EfctBasicRenderSelf(header);
    EfctHeader* n = header->nextPriority;
    for (int i = 0; n && i < CHAIN_MAX; i++, n = n->nextPriority) EfctBasicRenderSelf(n);
    return r;
}

int EfctBasicRenderByPriorityFromTop(EfctHeader* header) {
    if (!header) return 0;
    // The frames are brought up to date from the root down before anything in the chain is drawn.
    // A node without a chain draws nothing, not even itself.
    if (header->frame) EfctFrameUpdateAllChild(header->frame->root);
    return header->topPriority ? EfctBasicRenderByPriority(header->topPriority) : 0;
}

// ---- priority chains ----

EfctHeader* EfctBasicPrioritySortInsert(EfctHeader* top, EfctHeader* add) {
    if (!add) return top;
    EfctHeader* before = nullptr;
    EfctHeader* n = top;
    // The highest priority leads, and passing over equals keeps them in the order they were added.
    // Into 7, 5, 5, 2 a new 5 goes just before the 2, while a new 9 becomes the head.
    for (int i = 0; n && priority_of(n) >= priority_of(add) && i < CHAIN_MAX; i++) {
        before = n;
        n = n->nextPriority;
    }
    // This overwrites the link of add, which therefore must not be in the chain yet: the nodes
    // behind it could be cut off or the chain closed into a ring.
    add->nextPriority = n;
    // With nothing in front of it, add is the new head. The caller has to store the result, or it
    // would go on using the old head and miss add.
    if (!before) return add;
    before->nextPriority = add;
    return top;
}

// Sorts the node and its direct children; deeper ones are not visited. The node goes in first, so
// it leads children of equal priority. The head is returned and not stored in topPriority.
EfctHeader* EfctBasicPrioritySortChild(EfctHeader* header) {
    if (!header) return nullptr;
    EfctBasicClearPriorityLink(header);
    EfctHeader* top = header;
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next) {
        EfctBasicClearPriorityLink(c);
        top = EfctBasicPrioritySortInsert(top, c);
    }
    return top;
}

// Clears only this node's own links. A neighbour that points at it still does so; to take a node
// out of a chain, use EfctBasicDelPriorityLink.
void EfctBasicClearPriorityLink(EfctHeader* header) {
    if (!header) return;
    header->nextPriority = nullptr;
    header->topPriority = nullptr;
}

void EfctBasicDelPriorityLink(EfctHeader* header) {
    if (!header) return;
    // The chain is looked for at the nearest node that has a topPriority, beginning with header
    // and going up. The parent links must therefore still be in place when this is called.
    EfctHeader* holder = header;
    while (holder && !holder->topPriority) holder = holder->parent;
    if (!holder) {
        holder = header;
        while (holder->parent) holder = holder->parent;
    }
    // link is the address of the pointer that leads to the current node. The same store thus
    // removes the head, by changing topPriority, or a later node, by changing its predecessor's
    // nextPriority. If no chain was found, the root's null topPriority ends the loop at once.
    EfctHeader** link = &holder->topPriority;
    for (int i = 0; *link && i < CHAIN_MAX; i++) {
        if (*link == header) {
            *link = header->nextPriority;
            break;
        }
        link = &(*link)->nextPriority;
    }
    header->nextPriority = nullptr;
    header->topPriority = nullptr;
}

// Joins the two neighbours to each other, with null tests for the first and last node. Clearing
// the node's own links makes a second call do nothing. No list head is touched here.
void EfctBasicDelUpdateLink(EfctHeader* header) {
    if (!header) return;
    if (header->preUpdate) header->preUpdate->nextUpdate = header->nextUpdate;
    if (header->nextUpdate) header->nextUpdate->preUpdate = header->preUpdate;
    header->preUpdate = nullptr;
    header->nextUpdate = nullptr;
}
