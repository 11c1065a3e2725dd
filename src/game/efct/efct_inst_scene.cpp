/*
 * Carries out script instructions that act on the scene around an effect: camera, shadow lights,
 * ambient and map light, map groups and sounds. Handlers read operands from the running instance,
 * check that the thing they act on exists, call the subsystem and end through EfctInstFinish even
 * when nothing was done. Camera handlers are further gated by the shared camera disable flag. The
 * three character camera instructions run through one helper, as do the two shadow light ones,
 * while three ambient ids share a single handler that tells them apart by the current tag's id.
 */
#include "src/game/efct/efct_inst_scene.h"

#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_shadow_light.h"
#include "src/game/g_map_scene.h"
#include "zu/scene/zu_scene.h"

namespace {

// Instruction ids that arrive at EfctBasicInstAmbientChange, compared there with the tag's instID.
enum : u16 { AMBIENT_ABSOLUTE = 61, AMBIENT_RELATIVE = 69, AMBIENT_PERCENT = 70 };
// Chooses how the skeleton number is found, and whether operand 4 holds a null or bone number at
// all.
enum CamAt { AT_TOP, AT_NULL, AT_BONE };

// The lowest ambient colour and map-light level an instruction sets.
constexpr float MIN_AMBIENT = 0.29999998f;
constexpr float ONE_THIRD = 0.33333331f;
constexpr float PERCENT = 0.0099999998f;

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// While this holds, camera instructions change nothing but still finish.
bool camera_off() { return EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA_DISABLE) != 0; }

bool event_magic(const EfctHeader* h) {
    return h->magicControl && h->magicControl->core.id == EFCT_TYPE_EVENT_MAGIC;
}

// With no current scene the ambient counts as zero, so a relative change uses its operands alone
// and a percent change falls to the minimum colour.
zuFVec scene_ambient() {
    const zuScene* s = zu_scene_global_work.current;
    return s ? s->ambi : zuFVec{};
}

// A `which` of 0 selects the camera itself; other values select the point it looks at. camera_move
// follows the same rule.
void camera_to_frame(EfctFrame* target, int which, zuFVec* diff, float time) {
    if (which == 0)
        EfctBasicCameraAttachCameraFrame(target, diff, time);
    else
        EfctBasicCameraAttachLookFrame(target, diff, time);
}

void camera_move(int which, zuFVec* p, float time) {
    if (which == 0)
        EfctBasicCameraMoveCamera(p, time);
    else
        EfctBasicCameraMoveLookAt(p, time);
}

// Operands: 1 follow, 2 role, 3 charaNo, [4 null or node], then which, the
// offset and the time.
int camera_at_chara(EfctHeader* h, CamAt at) {
    const int follow = EfctInstArg(h, 1).i;
    // AT_TOP has no node operand, so its tail starts one earlier: which in 4, offset in 5 to 7,
    // time in 8. The others use 5, 6 to 8 and 9.
    int a = at == AT_TOP ? 4 : 5;
    const int which = EfctInstArg(h, a).i;
    zuFVec diff = EfctInstArgVec(h, a + 1, 1.0f);
    const float time = EfctInstArg(h, a + 4).f;
    SubCharacter* sc = EfctBasicGetChara(h, EfctInstArg(h, 2).i, EfctInstArg(h, 3).i);
    if (!sc || camera_off()) return finish(h);
    // Stays -1 for AT_TOP. Only the follow calls below can receive that value, since the
    // fixed-point path has its own call for the top.
    int skNo = -1;
    if (at == AT_NULL) skNo = EfctSCGetSkeltonNoByNullID(sc, EfctInstArg(h, 4).i);
    if (at == AT_BONE) skNo = EfctInstArg(h, 4).i;
    // Only exactly 1 attaches the camera to the skeleton. Other values fall through to a point
    // worked out once, which does not track the character.
    if (follow == 1) {
        if (which == 0)
            EfctBasicCameraAttachCameraCharaSkelton(sc, skNo, &diff, time);
        else
            EfctBasicCameraAttachLookCharaSkelton(sc, skNo, &diff, time);
        return finish(h);
    }
    zuFVec p = {};
    if (at == AT_TOP)
        EfctSCCulcTopSkeltonDiff(&p, sc, &diff);
    else
        EfctSCCulcSkeltonDiff(&p, sc, skNo, &diff);
    camera_move(which, &p, time);
    return finish(h);
}

// Child operand 0 or more only; a negative one selects nothing.
EfctHeader* one_child(EfctHeader* h, int child) { return child >= 0 ? EfctBasicGetChildByNo(h, child) : nullptr; }

// `set` is either the attach or the detach call, so both instructions share the same checks. The
// type test must come before the child is handed to a shadow light function.
int shadow_light(EfctHeader* h, int (*set)(EfctHeader*, int, int)) {
    EfctHeader* c = one_child(h, EfctInstArg(h, 1).i);
    if (!c || !c->magicControl || c->core.id != EFCT_TYPE_SHADOW_LIGHT) return finish(h);
    const int side = EfctInstArg(h, 2).i;
    const int no = EfctInstArg(h, 3).i;
    // A number of 0 or more picks one character on the side; a negative one stands for the whole
    // side.
    if (no >= 0) {
        set(c, side, no);
        return finish(h);
    }
    const auto* emc = reinterpret_cast<const EfctMagicControl*>(c->magicControl);
    // Side 1 runs over the targets and side 0 over the sources. Another side gives a count of 0,
    // so the loop does nothing.
    const int n = side == 1 ? emc->targetMaxNums : side == 0 ? emc->sourceMaxNums : 0;
    for (int i = 0; i < n; i++) set(c, side, i);
    return finish(h);
}

}  // namespace

int EfctBasicInstCamMove(EfctHeader* thisEfct) {
    zuFVec p = EfctInstArgVec(thisEfct, 2, 1.0f);
    if (!camera_off()) camera_move(EfctInstArg(thisEfct, 1).i, &p, EfctInstArg(thisEfct, 5).f);
    return finish(thisEfct);
}

int EfctBasicInstCamAttachSelf(EfctHeader* thisEfct) {
    zuFVec diff = EfctInstArgVec(thisEfct, 2, 1.0f);
    if (thisEfct->frame && !camera_off())
        camera_to_frame(thisEfct->frame, EfctInstArg(thisEfct, 1).i, &diff, EfctInstArg(thisEfct, 5).f);
    return finish(thisEfct);
}

// Same as the self form with the child put first, so which, offset and time move up to operands 2,
// 3 to 5 and 6.
int EfctBasicInstCamAttachChild(EfctHeader* thisEfct) {
    EfctHeader* c = one_child(thisEfct, EfctInstArg(thisEfct, 1).i);
    zuFVec diff = EfctInstArgVec(thisEfct, 3, 1.0f);
    if (c && c->frame && !camera_off())
        camera_to_frame(c->frame, EfctInstArg(thisEfct, 2).i, &diff, EfctInstArg(thisEfct, 6).f);
    return finish(thisEfct);
}

int EfctBasicInstCamMoveCharaPos(EfctHeader* thisEfct) { return camera_at_chara(thisEfct, AT_TOP); }
int EfctBasicInstCamMoveCharaNull(EfctHeader* thisEfct) { return camera_at_chara(thisEfct, AT_NULL); }
int EfctBasicInstCamMoveCharaBone(EfctHeader* thisEfct) { return camera_at_chara(thisEfct, AT_BONE); }

int EfctBasicInstCameraMoveStop(EfctHeader* thisEfct) {
    if (!camera_off()) EfctBasicCameraStopMove();
    return finish(thisEfct);
}

int EfctBasicInstChildShadowLightAttachChara(EfctHeader* thisEfct) {
    return shadow_light(thisEfct, EfctShadowLightSetChara);
}
int EfctBasicInstChildShadowLightDetachChara(EfctHeader* thisEfct) {
    return shadow_light(thisEfct, EfctShadowLightResetChara);
}

// Works out a colour for the ambient and a matching level for the map lights, then starts both
// changes with the same time. Event magic is turned away before anything is read.
int EfctBasicInstAmbientChange(EfctHeader* thisEfct) {
    if (event_magic(thisEfct)) return finish(thisEfct);
    const u16 id = thisEfct->core.currentTag->inst.instID;
    const zuFVec a = scene_ambient();
    zuFVec c;
    float level = 0.0f;
    float time;
    if (id == AMBIENT_PERCENT) {
        // Two operands only: the percent and the time.
        level = static_cast<float>(EfctInstArg(thisEfct, 1).i) * PERCENT;
        // Operand 50 gives level 0.5, so an ambient component of 0.8 becomes 0.4.
        c = zuFVec{a.x * level, a.y * level, a.z * level, 0.0f};
        time = EfctInstArg(thisEfct, 2).f;
    } else {
        c = EfctInstArgVec(thisEfct, 1, 0.0f);
        if (id == AMBIENT_RELATIVE) c = zuFVec{a.x + c.x, a.y + c.y, a.z + c.z, 0.0f};
        time = EfctInstArg(thisEfct, 4).f;
    }
    // The floor applies to the colour only. For a percent change the level keeps the raw
    // percentage, even when the colour was raised.
    float col[3] = {c.x, c.y, c.z};
    for (float& v : col)
        if (v < MIN_AMBIENT) v = MIN_AMBIENT;
    if (id == AMBIENT_RELATIVE) {
        // A dark component of the scene's ambient adds nothing to the level
        // rather than dividing by zero.
        const float sa[3] = {a.x, a.y, a.z};
        // The level is the mean ratio of new colour to scene ambient. An ambient of 0.5 raised by
        // 0.25 gives 1.5 per component and level 1.5; if one ambient component were 0, the sum
        // would be 3 and the level 1, as the divisor stays three.
        float sum = 0.0f;
        for (int i = 0; i < 3; i++)
            if (sa[i] != 0.0f) sum += col[i] / sa[i];
        level = sum * ONE_THIRD;
    } else if (id != AMBIENT_PERCENT) {
        // For an absolute colour the level is its plain mean after the floor: 0.6, 0.9 and 0.3
        // give 0.6.
        level = (col[0] + col[1] + col[2]) * ONE_THIRD;
    }
    c = zuFVec{col[0], col[1], col[2], 0.0f};
    const zuFVec minAmbient = {MIN_AMBIENT, MIN_AMBIENT, MIN_AMBIENT, 0.0f};
    EfctAmbientChangeSet(&c, time);
    EfctMapLightChangeSetMinLight(&minAmbient);
    EfctMapLightChangeSet(level, time);
    return finish(thisEfct);
}

int EfctBasicInstAmbientReset(EfctHeader* thisEfct) {
    const float time = EfctInstArg(thisEfct, 1).f;
    const zuFVec minAmbient = {MIN_AMBIENT, MIN_AMBIENT, MIN_AMBIENT, 0.0f};
    EfctAmbientChangeReset(time);
    EfctMapLightChangeSetMinLight(&minAmbient);
    EfctMapLightChangeReset(time);
    return finish(thisEfct);
}

int EfctBasicInstMapGroupDisp(EfctHeader* thisEfct) {
    const int group = EfctInstArg(thisEfct, 1).i;
    if (group >= 0) gMapSceneSetEventGroupFlag(group, EfctInstArg(thisEfct, 2).i);
    return finish(thisEfct);
}

int EfctBasicInstMapGroupDispByRange(EfctHeader* thisEfct) {
    const int first = EfctInstArg(thisEfct, 1).i;
    int last = EfctInstArg(thisEfct, 2).i;
    const int on = EfctInstArg(thisEfct, 3).i;
    // The map has groups 0 to 99 only: a range past them stops there.
    if (last >= MAP_SCENE_EVENT_GROUP_NUM) last = MAP_SCENE_EVENT_GROUP_NUM - 1;
    // A negative first group drops the whole call, and a last below first sets nothing. Groups 95
    // to 120 set 95 to 99.
    if (first >= 0)
        for (int g = first; g <= last; g++) gMapSceneSetEventGroupFlag(g, on);
    return finish(thisEfct);
}

int EfctBasicInstCallSEAtCurrentPos(EfctHeader* thisEfct) {
    EfctBasicSetSDCall(thisEfct, EfctInstArg(thisEfct, 1).i);
    return finish(thisEfct);
}

int EfctBasicInstCallSEAtChildPos(EfctHeader* thisEfct) {
    const int child = EfctInstArg(thisEfct, 1).i;
    // A negative number means child 0 here, unlike one_child, where it selects nothing.
    if (EfctHeader* c = EfctBasicGetChildByNo(thisEfct, child < 0 ? 0 : child))
        EfctBasicSetSDCall(c, EfctInstArg(thisEfct, 2).i);
    return finish(thisEfct);
}
