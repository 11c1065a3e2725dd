#include "src/game/slg/me/action/sme_action_list.h"

#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/sme_word_code.h"

namespace {

constexpr int RECORD_MAX = 256;
struct SmeActionListWork {
    SMEActionRecord record[RECORD_MAX];
    int num;
};
SmeActionListWork g_action_list_work{};

constexpr int ARG_MAX = 12;

// Filled in with the event unit actions.
// Until then every unit action takes and checks its arguments, records its
// start and ends at once.
template <class Base>
class PendingAction final : public Base {
public:
    template <class... C>
    PendingAction(int type_, const SME::ActionArgData* argv_, int argc_, C&... c) : Base(c...), type(type_), argc(argc_) {
        for (int i = 0; i < argc_; ++i) args[i] = argv_[i];
    }
    bool Init(float local_time_, float) override {
        SmeActionListWork& w = g_action_list_work;
        SMEActionRecord& r = w.record[w.num % RECORD_MAX];
        r.type = type;
        r.unit_no = -1;
        if constexpr (std::is_same_v<Base, SME::UnitActionData>) r.unit_no = this->GetUnitNo();
        r.local_time = local_time_;
        ++w.num;
        return false;
    }
    bool Run(float, float) override { return false; }
    bool Quit(float, float) override { return true; }
    bool IsEnd() const override { return true; }
    int GetType() const override { return type; }
    const SME::ActionArgData* Arg(int i) const override {
        static SME::ActionArgData arg;
        if (i < 0 || i >= argc) return nullptr;
        arg = args[i];
        return &arg;
    }

private:
    int type;
    int argc;
    SME::ActionArgData args[ARG_MAX];
};

// The action's own arguments: the instruction's after its timeline (and unit).
int ActionArgc(int type, bool unit) { return SME::INST_DEF_[type + SME::WORDCODE_ACTION_BEGIN].argc - (unit ? 2 : 1); }

SME::ActionData* CreateUnit(int type, SME::ActionContainer* c, const SME::ActionArgData* argv_) {
    if (!argv_ || !SME::ActionArgsMatch(type, true, argv_)) return nullptr;
    if (!c || c->GetType() != SME::UNIT_ACTION_CONTAINER) return nullptr;
    auto& uc = static_cast<SME::UnitActionContainer&>(*c);
    return new PendingAction<SME::UnitActionData>(type, argv_, ActionArgc(type, true), uc);
}

SME::ActionData* CreateDefault(int type, SME::ActionContainer* c) {
    SME::ActionArgData args[ARG_MAX];
    const SME::InstDef_& def = SME::INST_DEF_[type + SME::WORDCODE_ACTION_BEGIN];
    for (int k = 2; k < def.argc; ++k)
        if (def.argv[k] == SME::WORDCODE_ARG_R_) args[k - 2].type = SME::ARG_REAL;
    return CreateUnit(type, c, args);
}

}  // namespace

#define SME_ACTION_DEFINE_OWN(type, name)
#define SME_ACTION_DEFINE_PENDING(type, name)                                                           \
    SME::ActionData* SME##name##Create(SME::ActionContainer* p_container_, const SME::ActionArgData* argv_) { \
        return CreateUnit(type, p_container_, argv_);                                                   \
    }                                                                                                   \
    bool SME##name##Destroy(SME::ActionData* p_data_) { return SME::ActionDestroy(p_data_); }           \
    SME::ActionData* SME##name##CreateDefault(SME::ActionContainer* p_container_) {                     \
        return CreateDefault(type, p_container_);                                                       \
    }
#define SME_ACTION_DEFINE(type, name, where) SME_ACTION_DEFINE_##where(type, name)
SME_ACTION_LIST(SME_ACTION_DEFINE)

#define SME_ACTION_ENTRY(type, name, where) &SME##name##Create,
const SME::CreateFuncType_ SME::CREATE_FUNCS_[SME::ACTION_TYPE_NUM] = {SME_ACTION_LIST(SME_ACTION_ENTRY)};

void SMEActionRecordClear() { g_action_list_work = SmeActionListWork{}; }
int SMEActionRecordNum() { return g_action_list_work.num; }
const SMEActionRecord* SMEActionRecordGet(int i) {
    const SmeActionListWork& w = g_action_list_work;
    if (i < 0 || i >= w.num || i < w.num - RECORD_MAX) return nullptr;
    return &w.record[i % RECORD_MAX];
}
