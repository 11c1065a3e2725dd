/*
 * Shows a weapon trail, or an arrow for throwing weapons, during a span of frames in an attack.
 * `SlgSword_Start` claims a slot, registers the character with the effect service and adds a task,
 * which starts the image, fades it out and finally deletes it. The slot's `swordID` links the two
 * sides, and `SlgSword_Init` must have set up the service's work beforehand.
 */
#include "src/game/slg/slg_sword_image.h"

#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_global.h"
#include "src/game/slg/slg_bashi_mark.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"

namespace {

constexpr float kFadeTime = 1.0f;
constexpr short kDefaultEnd = 10;

SLG_SWORD_LOCAL_WORK sword_work;

void clear_work(SLG_SWORD_WORK* w) {
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    // 0 would count as a registered image, so an empty slot needs -1.
    w->swordID = -1;
}

void clear_all() {
    for (SLG_SWORD_WORK& w : sword_work.work) clear_work(&w);
}

int _slgsword_exec(void* data) {
    SLG_SWORD_WORK* w = static_cast<SLG_SWORD_WORK*>(data);
    if (!w->be) return 1;   // cleared by SlgSword_Quit
    w->timer += gGetDT();
    switch (w->step) {
    case 0:
        if (w->timer < gGetFtoT(w->start_frame)) return 0;
        if (w->arrowType) {
            zuFVec pos{};
            SlgBashiGetArrowTypePos2(&pos, w->source_index, w->target_index);
            EfctControlWorkStartArrow(w->swordID, &pos, EFCT_SWORD_IMAGE_DIRECT,
                                      gGetFtoT(w->end_frame - w->start_frame));
        } else {
            EfctControlWorkStartSwordImage(w->swordID, EFCT_SWORD_IMAGE_DIRECT);
        }
        w->step = 1;
        return 0;
    case 1:
        // Both frame limits count from the start call, as the timer is not reset between them:
        // start 5 with 12 frames shown ends at 17.
        if (w->timer < gGetFtoT(w->end_frame)) return 0;
        EfctControlWorkFadeOutSwordImage(w->swordID);
        w->timer = 0.0f;
        w->step = 2;
        return 0;
    case 2:
        // The image is deleted only after this wait, so the fade can play out.
        if (w->timer <= kFadeTime) return 0;
        w->timer = 0.0f;
        w->step = 3;
        return 0;
    default:
        EfctControlWorkDelSwordImage(w->swordID);
        clear_work(w);
        return 1;
    }
}

}  // namespace

void SlgSword_Init() {
    clear_all();
    if (!EfctBasicControlWorkGetSwordImageWork()) EfctControlWorkInitSwordImage();
}

void SlgSword_Quit() {
    for (SLG_SWORD_WORK& w : sword_work.work)
        if (w.be && w.swordID != -1) EfctControlWorkDelSwordImage(w.swordID);
    EfctControlWorkDestroySwordImage();
    clear_all();
}

void SlgSword_Start(int unit_index, int target_index, int start_frame, int disp_frame) {
    if (disp_frame < 1) return;
    SLG_SWORD_WORK* w = nullptr;
    for (SLG_SWORD_WORK& s : sword_work.work) {
        if (!s.be) {
            w = &s;
            break;
        }
    }
    if (!w) return;
    clear_work(w);
    w->be = 1;
    w->scp = SlgUnit_GetSCP(unit_index, 0);
    w->swordID = EfctControlWorkAddCharaSwordImage(w->scp);
    w->start_frame = static_cast<short>(start_frame);
    // A sum beyond 32767 turns negative in a short and is replaced by `kDefaultEnd`.
    const short end = static_cast<short>(w->start_frame + disp_frame);
    w->end_frame = end < 0 ? kDefaultEnd : end;
    w->arrowType = SlgUnit_IsThrowWeapon(unit_index);
    w->source_index = static_cast<short>(unit_index);
    w->target_index = static_cast<short>(target_index);
    // A character the service cannot register shows no trail: the work is
    // given back at once.
    if (w->swordID == -1 ||
        !SlgTask_AddTaskMain(SLG_SWORD_TASK_PRIORITY, _slgsword_exec, w, "_slgsword_exec")) {
        // Without a task nothing would delete the registered image later.
        if (w->swordID != -1) EfctControlWorkDelSwordImage(w->swordID);
        clear_work(w);
    }
}
