/*
 * Plays an event subtitle as a unit action, and builds the type 0 placeholder from checked
 * arguments. Init opens the subtitle, Run draws it until gEventSubtitleDraw returns 0, and Quit
 * closes it. is_started and is_end carry the progress between these calls and decide what IsEnd
 * and IsNeedWait answer.
 */
#include "src/game/slg/me/action/sme_ua_message.h"

#include "src/game/g_event_voice.h"
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "zu/libc/zu_libc.h"

namespace SME {

// Init reaches this through a virtual call, so the page form replaces only the opening and shares
// the rest.
bool UAMessage::Open() { return gEventSubtitleInit(msg_id, chara_id) != 0; }

// A subtitle that cannot be opened is passed over.
bool UAMessage::Init(float, float) {
    is_started = 0;
    if (!Open()) return false;
    is_started = 1;
    // Cleared only after a successful opening, so that a replayed message does not count as ended.
    is_end = 0;
    return true;
}

bool UAMessage::Run(float, float) {
    if (!is_started) {
        is_started = 1;
        return false;
    }
    if (gEventSubtitleDraw() != 0) return true;
    is_end = 1;
    return false;
}

bool UAMessage::Quit(float, float) {
    gEventSubtitleQuit();
    return true;
}

bool UAMessage::IsNeedWait() const {
    if (!is_started || gEventSubtitleStreamIsReady() == 0) return true;
    return is_wait_next != 0;
}

const ActionArgData* UAMessage::Arg(int i) const {
    return ActionArgAt(i, {ArgI(window_pos), ArgI(chara_id), ArgI(msg_id), ArgI(is_wait_next)});
}

bool UAMessageWithPage::Open() { return gEventSubtitleInitSetPage(msg_id, chara_id, page_no) != 0; }

const ActionArgData* UAMessageWithPage::Arg(int i) const {
    return ActionArgAt(i, {ArgI(window_pos), ArgI(chara_id), ArgI(msg_id), ArgI(page_no), ArgI(is_wait_next)});
}

const ActionArgData* UAZZZDummy::Arg(int k) const {
    return ActionArgAt(k, {ArgR(d[0]), ArgR(d[1]), ArgR(d[2]), ArgR(d[3]), ArgR(d[4]), ArgI(i)});
}

namespace {

// The placeholder's arguments go out as diagnostic lines while they are
// checked; the unit container it needs stands in for any container.
template <class A>
ActionData* ZZZDummyCreate(ActionContainer* c, const ActionArgData* argv_) {
    if (!c || !argv_) return nullptr;
    for (int k = 0; k < 5; ++k) {
        if (argv_[k].type != ARG_REAL) return nullptr;
        zulibc::printf("%d:%f\n", k, static_cast<double>(argv_[k].d.r));
    }
    // Seven entries are required in all, five reals followed by two ints.
    if (argv_[5].type != ARG_INT || argv_[6].type != ARG_INT) return nullptr;
    return ActionMake<A>(c, argv_);
}

}  // namespace

}  // namespace SME

SME_ACTION_FACTORY(UAMessage)
SME_ACTION_FACTORY(UAMessageWithPage)
SME_ACTION_FACTORY(UAWait)

SME_ACTION_FACTORY_BY(UAZZZDummy, SME::ZZZDummyCreate, SME::ActionCreateDefaultOf)
