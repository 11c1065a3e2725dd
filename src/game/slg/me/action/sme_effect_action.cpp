/*
 * Starts event effects on the map or on units' characters and stops them again by a script-chosen
 * id. Init of each action picks one effect function and hands it down: start forms go through
 * DoInit, which starts the effect, places it and enters its index in the engine's effect record
 * under id, while stop and clear forms walk that record through EffectStopAll. The id links a
 * start to a later stop, so the start has to run first. The play forms then poll the slot of their
 * effect_id until it is free.
 */
#include "src/game/slg/me/action/sme_effect_action.h"

#include "src/game/efct/slg/slg_efct.h"
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/sme_effect.h"
#include "src/game/slg/me/sme_engine.h"
#include "src/game/slg/slg_unit.h"
#include "zu/libc/zu_libc.h"

namespace SME {

namespace {

// The engine's event effects, null when no engine plays or it has none.
Effect* Effects() {
    Engine* e = Engine::GetInstance();
    return e ? e->GetEffect() : nullptr;
}

// Half a world unit per step of y_diff, as the largest float below 0.5.
constexpr float Y_DIFF_SCALE = 0.49999997f;

}  // namespace

bool EffectSlotFree(int index) { return SlgEventEfctCheckFree(index) != 0; }

// The entries stay: the record forgets them once the effects have ended.
bool EffectStopAll(int id, EffectStopFunc stop, bool trace) {
    Effect* fx = Effects();
    // On false the stopper's is_started stays 0. An id with no entries still gives true, as the
    // loop then makes no pass.
    if (!stop || !fx) return false;
    for (int k = 0; k < fx->Size(id); ++k) {
        const int i = fx->At(id, k);
        if (trace)
            zulibc::printf("%s: Called SlgEventEfctStopEfct(%d)\n", "NRbool SME::MAEffectStop::DoInit (void (*) (int))",
                           i);
        stop(i);
    }
    return true;
}

// Adds or takes off whole turns, so 270 becomes -90 and -181 becomes 179. Both ends are kept as
// they are: 180 stays 180 and -180 stays -180.
int EffectWrapAngle(int deg) {
    while (deg < -180) deg += 360;
    while (deg >= 181) deg -= 360;
    return deg;
}

// Reads the records in the order StartArg gives them back, so the two must change together. The
// angles are stored wrapped: a script's 270 reads back as -90.
MAEffectBase::MAEffectBase(const ActionArgData* a)
    : effect_type(a[0].d.i),
      id(a[1].d.i),
      x(a[2].d.r),
      z(a[3].d.r),
      y_diff(a[4].d.i),
      rx(EffectWrapAngle(a[5].d.i)),
      ry(EffectWrapAngle(a[6].d.i)),
      rz(EffectWrapAngle(a[7].d.i)) {}

bool MAEffectBase::DoInit(EffectStartFunc start) {
    Effect* fx = Effects();
    if (!start || !fx) return false;
    effect_id = start(effect_type);
    // A failed start leaves effect_id negative and registers nothing.
    if (effect_id < 0) return false;
    // y_diff counts from the ground: 10 puts the effect about 5 units above the map height at x,
    // z.
    const float h = ActionCommon::GetMapHeight(x, z);
    const zuFVec pos{x, h + static_cast<float>(y_diff) * Y_DIFF_SCALE, z, 0.0f};
    SlgEventEfctSetWorldPos(effect_id, &pos);
    const zuFVec rot{static_cast<float>(rx), static_cast<float>(ry), static_cast<float>(rz), 0.0f};
    SlgEventEfctSetRotate(effect_id, &rot);
    fx->Insert(id, effect_id);
    return true;
}

const ActionArgData* MAEffectBase::StartArg(int i) const {
    return ActionArgAt(i, {ArgI(effect_type), ArgI(id), ArgR(x), ArgR(z), ArgI(y_diff), ArgI(rx), ArgI(ry), ArgI(rz)});
}

// The wait flag follows the eight base records, at the index 8 that EffectPlay::Arg answers
// itself.
MAEffect::MAEffect(const ActionArgData* a) : EffectPlay(a) { is_wait_next = a[8].d.i != 0; }
bool MAEffect::Init(float, float) { return Start(SlgEventCommonEfctStartEfct); }
bool MAEffectSP::Init(float, float) { return Start(SlgEventEfctStartEfct); }
bool MAEffectStart::Init(float, float) { return Start(SlgEventCommonEfctStartEfct); }
bool MAEffectStartSP::Init(float, float) { return Start(SlgEventEfctStartEfct); }
// DoInit is the stopper's here and takes a stop function; the clear form differs only in the
// function it passes.
bool MAEffectStop::Init(float, float) { return DoInit(SlgEventEfctStopEfct); }
bool MAEffectClear::Init(float, float) { return DoInit(SlgEventEfctClearEfct); }

UAEffectBase::UAEffectBase(UnitActionContainer& c, const ActionArgData* a)
    : UnitActionData(c),
      effect_type(a[0].d.i),
      id(a[1].d.i),
      chara_type(a[2].d.i),
      target(a[3].d.i),
      target_chara_type(a[4].d.i) {}

bool UAEffectBase::DoInit(EffectStartFunc start) {
    Effect* fx = Effects();
    if (!start || !fx) return false;
    // The source character is looked up before the start, so a missing one fails without leaving
    // an effect running.
    SubCharacter* src = SlgUnit_GetSCP(ActionCommon::GetGameUnitNo(GetUnitNo()), chara_type);
    if (!src) return false;
    effect_id = start(effect_type);
    if (effect_id < 0) return false;
    SlgEventEfctSetSourceChara(effect_id, src);
    const int t = ActionCommon::GetGameUnitNo(target);
    // The target is optional: with no game unit or no character for it, the effect keeps its
    // source alone and the start still counts.
    if (t != -1)
        if (SubCharacter* dst = SlgUnit_GetSCP(t, target_chara_type)) SlgEventEfctSetTargetChara(effect_id, dst);
    fx->Insert(id, effect_id);
    return true;
}

const ActionArgData* UAEffectBase::StartArg(int i) const {
    return ActionArgAt(i, {ArgI(effect_type), ArgI(id), ArgI(chara_type), ArgI(target), ArgI(target_chara_type)});
}

// The sixth record, after the base's five; EffectPlay::Arg uses the same index 5 for unit forms.
UAEffect::UAEffect(UnitActionContainer& c, const ActionArgData* a) : EffectPlay(c, a) { is_wait_next = a[5].d.i != 0; }
bool UAEffect::Init(float, float) { return Start(SlgEventCommonEfctStartEfct); }
bool UAEffectSP::Init(float, float) { return Start(SlgEventEfctStartEfct); }
bool UAEffectStart::Init(float, float) { return Start(SlgEventCommonEfctStartEfct); }
bool UAEffectStartSP::Init(float, float) { return Start(SlgEventEfctStartEfct); }
bool UAEffectStop::Init(float, float) { return DoInit(SlgEventEfctStopEfct); }
bool UAEffectClear::Init(float, float) { return DoInit(SlgEventEfctClearEfct); }

// The plain and SP start forms of each family share their factories.
template <class A>
ActionData* EffectCreate(ActionContainer* c, const ActionArgData* argv_) {
    return ActionCreateOf<A>(c, argv_);
}
template <class A>
ActionData* EffectCreateDefault(ActionContainer* c) {
    // No arguments to match, so only the container is checked: a unit form gives null for a
    // missing container or one of another kind.
    return ActionCreateDefaultOf<A>(c);
}
template <class A>
ActionData* EffectStartCreate(ActionContainer* c, const ActionArgData* argv_) {
    return ActionCreateOf<A>(c, argv_);
}
template <class A>
ActionData* EffectStartCreateDefault(ActionContainer* c) {
    return ActionCreateDefaultOf<A>(c);
}

}  // namespace SME

// These lines stand outside namespace SME to match the global declarations of the action list; the
// macro itself puts SME:: before the class name.
SME_ACTION_FACTORY_BY(UAEffect, SME::EffectCreate, SME::EffectCreateDefault)
SME_ACTION_FACTORY_BY(UAEffectSP, SME::EffectCreate, SME::EffectCreateDefault)
SME_ACTION_FACTORY_BY(UAEffectStart, SME::EffectStartCreate, SME::EffectStartCreateDefault)
SME_ACTION_FACTORY_BY(UAEffectStartSP, SME::EffectStartCreate, SME::EffectStartCreateDefault)
SME_ACTION_FACTORY(UAEffectStop)
SME_ACTION_FACTORY(UAEffectClear)
SME_ACTION_FACTORY_BY(MAEffect, SME::EffectCreate, SME::EffectCreateDefault)
SME_ACTION_FACTORY_BY(MAEffectSP, SME::EffectCreate, SME::EffectCreateDefault)
SME_ACTION_FACTORY_BY(MAEffectStart, SME::EffectStartCreate, SME::EffectStartCreateDefault)
SME_ACTION_FACTORY_BY(MAEffectStartSP, SME::EffectStartCreate, SME::EffectStartCreateDefault)
SME_ACTION_FACTORY(MAEffectStop)
SME_ACTION_FACTORY(MAEffectClear)
