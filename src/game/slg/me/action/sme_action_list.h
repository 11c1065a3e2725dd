// The event's unit and map actions, one factory per action type with its
// destroy and default-creation functions.
#pragma once
#include "src/game/slg/me/sme_action.h"

// X(type, name, where) for every action type in type order; the factories are
// SME<name>Create, SME<name>Destroy and SME<name>CreateDefault. They live in
// the action's own file (OWN), or below as a recording form until the action
// is built (PENDING).
#define SME_ACTION_LIST(X) \
    X(0, UAZZZDummy, PENDING) \
    X(1, UAMoveGrid, PENDING) \
    X(2, UAMoveGrid2, PENDING) \
    X(3, UAChangeDir, PENDING) \
    X(4, UAMessage, PENDING) \
    X(5, UASetGridPos, PENDING) \
    X(6, UASetUnitDir, PENDING) \
    X(7, MAFadeIn, OWN) \
    X(8, MAFadeOut, OWN) \
    X(9, MAFade3dIn, OWN) \
    X(10, MAFade3dOut, OWN) \
    X(11, UAWait, PENDING) \
    X(12, MAWait, OWN) \
    X(13, UAMotion, PENDING) \
    X(14, UAMotionLoop, PENDING) \
    X(15, UASetWorldPosXZ, PENDING) \
    X(16, UAMoveWorldXZ, PENDING) \
    X(17, UAMessageWithPage, PENDING) \
    X(18, UAChangeEquipment, PENDING) \
    X(19, UASetShield, PENDING) \
    X(20, UALookUnit, PENDING) \
    X(21, UAMoveHead, PENDING) \
    X(22, MACameraMode, OWN) \
    X(23, MACameraPos, OWN) \
    X(24, MACameraGrid, OWN) \
    X(25, MACameraUnit, OWN) \
    X(26, MACameraChangePos, OWN) \
    X(27, MACameraChangeGrid, OWN) \
    X(28, MACameraChangeUnit, OWN) \
    X(29, MAGroupDisp, OWN) \
    X(30, UAMotionSP, PENDING) \
    X(31, UAMotionLoopSP, PENDING) \
    X(32, UASetDisp, PENDING) \
    X(33, UASetRot, PENDING) \
    X(34, UAEffect, OWN) \
    X(35, UAEffectSP, OWN) \
    X(36, UAEffectStart, OWN) \
    X(37, UAEffectStartSP, OWN) \
    X(38, UAEffectStop, OWN) \
    X(39, UAEffectClear, OWN) \
    X(40, MAEffect, OWN) \
    X(41, MAEffectSP, OWN) \
    X(42, MAEffectStart, OWN) \
    X(43, MAEffectStartSP, OWN) \
    X(44, MAEffectStop, OWN) \
    X(45, MAEffectClear, OWN) \
    X(46, UAChangeRot, PENDING) \
    X(47, MABgmStart, OWN) \
    X(48, MABgmStop, OWN) \
    X(49, UASoundCall, OWN) \
    X(50, UASoundStop, OWN) \
    X(51, UASoundCallSP, OWN) \
    X(52, UASoundStopSP, OWN) \
    X(53, MASoundCall, OWN) \
    X(54, MASoundStop, OWN) \
    X(55, MASoundCallSP, OWN) \
    X(56, MASoundStopSP, OWN) \
    X(57, MASoundFadeOutSP, OWN) \
    X(58, MASoundFadeOut, OWN) \
    X(59, MASoundChangeVolume, OWN) \
    X(60, MASoundChangeVolumeSP, OWN) \
    X(61, MABgmReserve, OWN) \
    X(62, MASoundReserve, OWN) \
    X(63, MASoundReserveSP, OWN) \
    X(64, MAEnvironmentSound, OWN) \
    X(65, UASoundFadeOut, OWN)

#define SME_ACTION_DECLARE(type, name, where)                                                  \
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
