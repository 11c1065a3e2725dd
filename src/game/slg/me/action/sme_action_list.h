// The event's unit and map actions, one factory per action type with its
// destroy and default-creation functions.
#pragma once
#include "src/game/slg/me/sme_action.h"

// X(type, name) for every action type in type order; the factories are
// SME<name>Create, SME<name>Destroy and SME<name>CreateDefault, each in its
// action's own file.
#define SME_ACTION_LIST(X) \
    X(0, UAZZZDummy) \
    X(1, UAMoveGrid) \
    X(2, UAMoveGrid2) \
    X(3, UAChangeDir) \
    X(4, UAMessage) \
    X(5, UASetGridPos) \
    X(6, UASetUnitDir) \
    X(7, MAFadeIn) \
    X(8, MAFadeOut) \
    X(9, MAFade3dIn) \
    X(10, MAFade3dOut) \
    X(11, UAWait) \
    X(12, MAWait) \
    X(13, UAMotion) \
    X(14, UAMotionLoop) \
    X(15, UASetWorldPosXZ) \
    X(16, UAMoveWorldXZ) \
    X(17, UAMessageWithPage) \
    X(18, UAChangeEquipment) \
    X(19, UASetShield) \
    X(20, UALookUnit) \
    X(21, UAMoveHead) \
    X(22, MACameraMode) \
    X(23, MACameraPos) \
    X(24, MACameraGrid) \
    X(25, MACameraUnit) \
    X(26, MACameraChangePos) \
    X(27, MACameraChangeGrid) \
    X(28, MACameraChangeUnit) \
    X(29, MAGroupDisp) \
    X(30, UAMotionSP) \
    X(31, UAMotionLoopSP) \
    X(32, UASetDisp) \
    X(33, UASetRot) \
    X(34, UAEffect) \
    X(35, UAEffectSP) \
    X(36, UAEffectStart) \
    X(37, UAEffectStartSP) \
    X(38, UAEffectStop) \
    X(39, UAEffectClear) \
    X(40, MAEffect) \
    X(41, MAEffectSP) \
    X(42, MAEffectStart) \
    X(43, MAEffectStartSP) \
    X(44, MAEffectStop) \
    X(45, MAEffectClear) \
    X(46, UAChangeRot) \
    X(47, MABgmStart) \
    X(48, MABgmStop) \
    X(49, UASoundCall) \
    X(50, UASoundStop) \
    X(51, UASoundCallSP) \
    X(52, UASoundStopSP) \
    X(53, MASoundCall) \
    X(54, MASoundStop) \
    X(55, MASoundCallSP) \
    X(56, MASoundStopSP) \
    X(57, MASoundFadeOutSP) \
    X(58, MASoundFadeOut) \
    X(59, MASoundChangeVolume) \
    X(60, MASoundChangeVolumeSP) \
    X(61, MABgmReserve) \
    X(62, MASoundReserve) \
    X(63, MASoundReserveSP) \
    X(64, MAEnvironmentSound) \
    X(65, UASoundFadeOut)

// Expands to the three prototypes of one entry; for X(11, UAWait) they are SMEUAWaitCreate,
// SMEUAWaitDestroy and SMEUAWaitCreateDefault. The type number goes unused here. The signatures
// must stay the same as those SME_ACTION_FACTORY_FULL defines, as a differing parameter list would
// declare another overload and leave the one in the creation table without a definition.
#define SME_ACTION_DECLARE(type, name)                                                  \
    SME::ActionData* SME##name##Create(SME::ActionContainer* p_container_, const SME::ActionArgData* argv_); \
    bool SME##name##Destroy(SME::ActionData* p_data_);                                          \
    SME::ActionData* SME##name##CreateDefault(SME::ActionContainer* p_container_);
// Stands outside namespace SME, so the functions are global, as are the definitions made by the
// factory macros. With each name of the list declared here, the creation table can take the
// addresses without including the action headers. A new entry therefore also needs its factory
// definition, or the table's reference to its Create function fails at link time.
SME_ACTION_LIST(SME_ACTION_DECLARE)
#undef SME_ACTION_DECLARE
