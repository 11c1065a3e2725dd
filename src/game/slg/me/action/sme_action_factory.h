// What every action factory shares: the argument kinds of the instruction
// table, the container an action needs, and the argument records read back.
#pragma once
#include <initializer_list>
#include <new>
#include <type_traits>
#include "src/game/slg/me/sme_action.h"

namespace SME {

// Container kind an action needs: any, or UNIT_/MAP_ACTION_CONTAINER.
constexpr int ANY_ACTION_CONTAINER = -1;

// Whether argv_ holds the kinds the instruction of the type asks for (the
// action's own arguments, after the timeline and, for a unit action, the unit).
bool ActionArgsMatch(int type, bool unit, const ActionArgData* argv_);

inline ActionArgData ArgI(int v) {
    ActionArgData a;
    a.type = ARG_INT;
    a.d.i = v;
    return a;
}
inline ActionArgData ArgR(float v) {
    ActionArgData a;
    a.type = ARG_REAL;
    a.d.r = v;
    return a;
}
// The i-th of an action's arguments, null beyond the last. The record lives
// until the next call.
const ActionArgData* ActionArgAt(int i, std::initializer_list<ActionArgData> args);

template <class A>
constexpr int ActionNeeds() {
    if constexpr (std::is_base_of_v<UnitActionData, A>)
        return UNIT_ACTION_CONTAINER;
    else if constexpr (requires { A::CONTAINER; })
        return A::CONTAINER;
    else
        return ANY_ACTION_CONTAINER;
}

// A: an action class with TYPE (and CONTAINER when it needs one), a constructor from its argument
// records and a default constructor (the defaults of default creation);
// a unit action's constructors take its container first.
template <class A>
ActionData* ActionMake(ActionContainer* c, const ActionArgData* argv_) {
    constexpr bool unit = std::is_base_of_v<UnitActionData, A>;
    constexpr int need = ActionNeeds<A>();
    if (need != ANY_ACTION_CONTAINER && (!c || c->GetType() != need)) return nullptr;
    if constexpr (unit) {
        auto& uc = static_cast<UnitActionContainer&>(*c);
        return argv_ ? new A(uc, argv_) : new A(uc);
    } else {
        return argv_ ? new A(argv_) : new A();
    }
}

template <class A>
ActionData* ActionCreateOf(ActionContainer* c, const ActionArgData* argv_) {
    if (!argv_ || !ActionArgsMatch(A::TYPE, std::is_base_of_v<UnitActionData, A>, argv_)) return nullptr;
    return ActionMake<A>(c, argv_);
}

inline bool ActionDestroy(ActionData* p) {
    if (!p) return false;
    delete p;
    return true;
}

template <class A>
ActionData* ActionCreateDefaultOf(ActionContainer* c) {
    return ActionMake<A>(c, nullptr);
}

}  // namespace SME

// The three functions of an action's factory for class cls, made by the
// given templates.
#define SME_ACTION_FACTORY_FULL(name, cls, create, create_default)                                            \
    SME::ActionData* SME##name##Create(SME::ActionContainer* p_container_, const SME::ActionArgData* argv_) { \
        return create<SME::cls>(p_container_, argv_);                                                         \
    }                                                                                                         \
    bool SME##name##Destroy(SME::ActionData* p_data_) { return SME::ActionDestroy(p_data_); }                 \
    SME::ActionData* SME##name##CreateDefault(SME::ActionContainer* p_container_) {                           \
        return create_default<SME::cls>(p_container_);                                                        \
    }
#define SME_ACTION_FACTORY_BY(name, create, create_default) SME_ACTION_FACTORY_FULL(name, name, create, create_default)
#define SME_ACTION_FACTORY_OF(name, cls) SME_ACTION_FACTORY_FULL(name, cls, SME::ActionCreateOf, SME::ActionCreateDefaultOf)
#define SME_ACTION_FACTORY(name) SME_ACTION_FACTORY_OF(name, name)
