/*
 * Checks an action's arguments against its instruction definition and picks single arguments out
 * of a list.
 */
#include "src/game/slg/me/action/sme_action_factory.h"

#include "src/game/slg/me/sme_word_code.h"

bool SME::ActionArgsMatch(int type, bool unit, const ActionArgData* argv_) {
    const InstDef_& def = INST_DEF_[type + WORDCODE_ACTION_BEGIN];
    const int first = unit ? 2 : 1;
    // With a unit, def.argv[2] is compared with argv_[0]; without one, def.argv[1] is.
    for (int k = first; k < def.argc; ++k) {
        const int want = def.argv[k] == WORDCODE_ARG_R_ ? ARG_REAL : ARG_INT;
        if (argv_[k - first].type != want) return false;
    }
    return true;
}

const SME::ActionArgData* SME::ActionArgAt(int i, std::initializer_list<ActionArgData> args) {
    // Static so the pointer outlives the list; the next successful call overwrites it.
    static ActionArgData arg;
    if (i < 0 || i >= static_cast<int>(args.size())) return nullptr;
    arg = args.begin()[i];
    return &arg;
}
