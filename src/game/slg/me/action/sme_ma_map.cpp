/*
 * Fades the screen or the 3D picture in and out, and shows or hides groups of the map scene. Init
 * of a fade only starts it with its time and, for a fade-out, its colour; IsEnd then asks the same
 * graphics module whether it is over. The fade's state is kept there and not in the action.
 */
#include "src/game/slg/me/action/sme_ma_map.h"

#include "src/game/g_map_scene.h"
#include "src/game/slg/me/action/sme_action_factory.h"
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_graph_fade.h"

namespace SME {

namespace {
// Every fade of an event is of the plain kind.
constexpr int FADE_TYPE = 0;
}  // namespace

// A fade lasts until the fade it started reports its end.
bool MAFadeIn::Init(float, float) {
    zuGraphicFadeinTime(sec);
    return true;
}
bool MAFadeIn::IsEnd() const { return zuGraphicIsFadeinEnd() != 0; }
const ActionArgData* MAFadeIn::Arg(int i) const { return ActionArgAt(i, {ArgR(sec), ArgI(is_wait_next)}); }

bool MAFadeOut::Init(float, float) {
    // The colour is handed over as ints, and Arg reads it back through the same casts.
    zuGraphicFadeoutTime(sec, FADE_TYPE, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    return true;
}
bool MAFadeOut::IsEnd() const { return zuGraphicIsFadeoutEnd() != 0; }
const ActionArgData* MAFadeOut::Arg(int i) const {
    return ActionArgAt(i, {ArgR(sec), ArgI(static_cast<int>(r)), ArgI(static_cast<int>(g)), ArgI(static_cast<int>(b)),
                           ArgI(is_wait_next)});
}

bool MAFade3dIn::Init(float, float) {
    // The 3D forms use the gGraphic functions for both start and end test. Mixing in a zuGraphic
    // test would watch a different fade.
    gGraphicFadeinTime(sec);
    return true;
}
bool MAFade3dIn::IsEnd() const { return gGraphicIsFadeinEnd() != 0; }

bool MAFade3dOut::Init(float, float) {
    gGraphicFadeoutTime(sec, FADE_TYPE, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
    return true;
}
bool MAFade3dOut::IsEnd() const { return gGraphicIsFadeoutEnd() != 0; }

// The scene ignores a group outside its 0 to 99.
bool MAGroupDisp::Init(float, float) {
    // Takes effect at once.
    gMapSceneSetEventGroupFlag(no, is_disp);
    return true;
}
const ActionArgData* MAGroupDisp::Arg(int i) const { return ActionArgAt(i, {ArgI(no), ArgI(is_disp)}); }

}  // namespace SME

SME_ACTION_FACTORY(MAFadeIn)
SME_ACTION_FACTORY(MAFadeOut)
SME_ACTION_FACTORY(MAFade3dIn)
SME_ACTION_FACTORY(MAFade3dOut)
SME_ACTION_FACTORY(MAWait)
SME_ACTION_FACTORY(MAGroupDisp)
