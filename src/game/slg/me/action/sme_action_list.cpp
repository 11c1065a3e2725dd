/*
 * Builds the creation function table, indexed by action type number.
 */
#include "src/game/slg/me/action/sme_action_list.h"

#define SME_ACTION_ENTRY(type, name) &SME##name##Create,
const SME::CreateFuncType_ SME::CREATE_FUNCS_[SME::ACTION_TYPE_NUM] = {SME_ACTION_LIST(SME_ACTION_ENTRY)};
