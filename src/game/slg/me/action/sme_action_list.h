// The event's unit and map actions, one factory per action type with its
// destroy and default-creation functions.
#pragma once
#include "src/game/slg/me/sme_action.h"

// X(type, name, family) for every action type in type order; the factories are
// SME<name>Create, SME<name>Destroy and SME<name>CreateDefault.
#define SME_ACTION_LIST(X) \
    X(0, UAZZZDummy, UNIT) \
    X(1, UAMoveGrid, UNIT) \
    X(2, UAMoveGrid2, UNIT) \
    X(3, UAChangeDir, UNIT) \
    X(4, UAMessage, UNIT) \
    X(5, UASetGridPos, UNIT) \
    X(6, UASetUnitDir, UNIT) \
    X(7, MAFadeIn, MAP) \
    X(8, MAFadeOut, MAP) \
    X(9, MAFade3dIn, MAP) \
    X(10, MAFade3dOut, MAP) \
    X(11, UAWait, UNIT) \
    X(12, MAWait, MAP) \
    X(13, UAMotion, UNIT) \
    X(14, UAMotionLoop, UNIT) \
    X(15, UASetWorldPosXZ, UNIT) \
    X(16, UAMoveWorldXZ, UNIT) \
    X(17, UAMessageWithPage, UNIT) \
    X(18, UAChangeEquipment, UNIT) \
    X(19, UASetShield, UNIT) \
    X(20, UALookUnit, UNIT) \
    X(21, UAMoveHead, UNIT) \
    X(22, MACameraMode, MAP) \
    X(23, MACameraPos, MAP) \
    X(24, MACameraGrid, MAP) \
    X(25, MACameraUnit, MAP) \
    X(26, MACameraChangePos, MAP) \
    X(27, MACameraChangeGrid, MAP) \
    X(28, MACameraChangeUnit, MAP) \
    X(29, MAGroupDisp, MAP) \
    X(30, UAMotionSP, UNIT) \
    X(31, UAMotionLoopSP, UNIT) \
    X(32, UASetDisp, UNIT) \
    X(33, UASetRot, UNIT) \
    X(34, UAEffect, UNIT) \
    X(35, UAEffectSP, UNIT) \
    X(36, UAEffectStart, UNIT) \
    X(37, UAEffectStartSP, UNIT) \
    X(38, UAEffectStop, UNIT) \
    X(39, UAEffectClear, UNIT) \
    X(40, MAEffect, MAP) \
    X(41, MAEffectSP, MAP) \
    X(42, MAEffectStart, MAP) \
    X(43, MAEffectStartSP, MAP) \
    X(44, MAEffectStop, MAP) \
    X(45, MAEffectClear, MAP) \
    X(46, UAChangeRot, UNIT) \
    X(47, MABgmStart, MAP) \
    X(48, MABgmStop, MAP) \
    X(49, UASoundCall, UNIT) \
    X(50, UASoundStop, UNIT) \
    X(51, UASoundCallSP, UNIT) \
    X(52, UASoundStopSP, UNIT) \
    X(53, MASoundCall, MAP) \
    X(54, MASoundStop, MAP) \
    X(55, MASoundCallSP, MAP) \
    X(56, MASoundStopSP, MAP) \
    X(57, MASoundFadeOutSP, MAP) \
    X(58, MASoundFadeOut, MAP) \
    X(59, MASoundChangeVolume, MAP) \
    X(60, MASoundChangeVolumeSP, MAP) \
    X(61, MABgmReserve, MAP) \
    X(62, MASoundReserve, MAP) \
    X(63, MASoundReserveSP, MAP) \
    X(64, MAEnvironmentSound, MAP) \
    X(65, UASoundFadeOut, UNIT)

// The unit actions still to be filled in (the rest live in their own files).
#define SME_ACTION_UNIT_PENDING_LIST(X) \
    X(0, UAZZZDummy, UNIT) \
    X(1, UAMoveGrid, UNIT) \
    X(2, UAMoveGrid2, UNIT) \
    X(3, UAChangeDir, UNIT) \
    X(4, UAMessage, UNIT) \
    X(5, UASetGridPos, UNIT) \
    X(6, UASetUnitDir, UNIT) \
    X(11, UAWait, UNIT) \
    X(13, UAMotion, UNIT) \
    X(14, UAMotionLoop, UNIT) \
    X(15, UASetWorldPosXZ, UNIT) \
    X(16, UAMoveWorldXZ, UNIT) \
    X(17, UAMessageWithPage, UNIT) \
    X(18, UAChangeEquipment, UNIT) \
    X(19, UASetShield, UNIT) \
    X(20, UALookUnit, UNIT) \
    X(21, UAMoveHead, UNIT) \
    X(30, UAMotionSP, UNIT) \
    X(31, UAMotionLoopSP, UNIT) \
    X(32, UASetDisp, UNIT) \
    X(33, UASetRot, UNIT) \
    X(46, UAChangeRot, UNIT)

#define SME_ACTION_DECLARE(type, name, family)                                                  \
    SME::ActionData* SME##name##Create(SME::ActionContainer* p_container_, const SME::ActionArgData* argv_); \
    bool SME##name##Destroy(SME::ActionData* p_data_);                                          \
    SME::ActionData* SME##name##CreateDefault(SME::ActionContainer* p_container_);
SME_ACTION_LIST(SME_ACTION_DECLARE)
#undef SME_ACTION_DECLARE

// Record of the unit actions started, for tracing an event until they play
// (the most recent 256).
struct SMEActionRecord {
    int type;
    int unit_no;   // the container's unit for a unit action, -1 for a map action
    float local_time;
};
void SMEActionRecordClear();
int SMEActionRecordNum();
const SMEActionRecord* SMEActionRecordGet(int i);
