// What the unit turn's step functions share across their files: the step
// function names (the turn switches between them and the step table reads
// them) and the small helpers every step uses.
#pragma once

#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"

// Step functions.
int _pturn_init(void* data);
int _pturn_ai_main(void* data);
int _pturn_ai_loop_check(void* data);
int _pturn_end_start(void* data);
int _pturn_select_unit(void* data);
int _pturn_select_unit_sub(void* data);
int _pturn_select_unit_status(void* data);
int _pturn_command_init(void* data);
int _pturn_command_exec(void* data);
int _pturn_command_cancel(void* data);
int _pturn_command_cancel2(void* data);
int _pturn_status_menu_exec(void* data);
int _pturn_status_menu_exit(void* data);
int _pturn_stage_command_exec(void* data);
int _pturn_stage_break_exec(void* data);
int _pturn_select_option(void* data);
int _pturn_select_strategy(void* data);
int _pturn_select_tutorial(void* data);
int _pturn_atmove_select(void* data);
int _pturn_move_wait(void* data);
int _pturn_attack_select_tuto_post(void* data);
int _pturn_attack_select(void* data);
int _pturn_attack_select_menu(void* data);
int _pturn_attack_wait(void* data);
int _tuto_event_check(void* data);
int _pturn_dir_select(void* data);
int _pturn_dir_select_wait(void* data);
int _pturn_remove_atselect(void* data);
int _pturn_remove_wait(void* data);
int _pturn_rune_menu_exec(void* data);
int _pturn_rune_menu_exit(void* data);
int _pturn_item_menu_exec(void* data);
int _pturn_item_menu_exit(void* data);
int _pturn_support_command_init(void* data);
int _pturn_support_command_exec(void* data);
int _pturn_rune_attack_select(void* data);
int _pturn_rune_attack_menu_pre(void* data);
int _pturn_rune_attack_menu(void* data);
int _pturn_rune_attack_menu_post(void* data);
int _pturn_chant_select_pre(void* data);
int _pturn_chant_select(void* data);
int _pturn_chant_endselect_continue(void* data);
int _pturn_chant_endselect2_pre(void* data);
int _pturn_chant_endselect2(void* data);
int _pturn_chant_endselect3(void* data);
int _pturn_rune_attack_main(void* data);
int _pturn_unite_menu_exec(void* data);
int _pturn_unite_menu_exit(void* data);
int _pturn_unite_attack_dir_select(void* data);
int _pturn_unite_attack_menu(void* data);
int _pturn_unite_attack_main(void* data);
int _pturn_talk_select(void* data);
int _pturn_talk_init(void* data);
int _pturn_talk_exec(void* data);
int _pturn_talk_exit(void* data);
int _pturn_talk_unite_exit(void* data);
int _pturn_talk_unite_exec(void* data);
int _pturn_change_menu_init(void* data);
int _pturn_change_menu(void* data);
int _pturn_change_init(void* data);
int _pturn_change_outmsg_wait(void* data);
int _pturn_change_exec(void* data);
int _pturn_change_exit(void* data);
int _pturn_change_exit_post(void* data);
int _pturn_change_event(void* data);
int _pturn_rideon_menu_init(void* data);
int _pturn_rideon_menu(void* data);
int _pturn_rideon_init(void* data);
int _pturn_rideon_loadwait(void* data);
int _pturn_rideon_exec(void* data);
int _pturn_rideon_exit(void* data);
int _pturn_unit_dead_wait(void* data);
int _pturn_end_status_change_wait(void* data);
int _pturn_levelup(void* data);
void _slg_punit_cursor_on(int unit_index);
void _slg_punit_cursor_off(int unit_index);
void _make_suspend_data();
// Turns the talk partner back to the direction it had before the talk.
void _pturn_talk_dir_reset(SLG_P_TURN_WORK* work);
// The death scan: the lowest unit defeated this turn, -1 for none.
int _dead_check();

// Cursor-mode switches of a magic's targeting (use cell <-> effect area).
void rune_cmode_use2efct(SLG_P_TURN_WORK* work);
void rune_cmode_efct2use(SLG_P_TURN_WORK* work);

// The camera after a rune or unite attack's effect.
void _pturn_effect_end();

// Spoken subtitle lines of a unit's leading character.
void SerifuMessageSet(int unit_index, int msg_type);
int IsSerifuMessageRunning();

namespace slg_pturn_detail {

inline constexpr int KEY_DECIDE = 0;
inline constexpr int KEY_CANCEL = 1;
inline constexpr u64 STATUS_DEFEATED = 0xA0000000;   // defeated or removed
inline constexpr u64 STATUS_SWALLOWED = 0x40000;

inline SLG_P_TURN_WORK* W(void* data) { return static_cast<SLG_P_TURN_WORK*>(data); }
inline bool IsAI(const SLG_P_TURN_WORK* w) { return w->play_type == 1; }
// The wait type of the current turn entry: 0 a normal turn, 1 an
// intermediate chant turn, 3 the chant's release.
inline int WaitType() {
    const SLG_TURN_PRIM* p = SlgTurn_GetCurrentTurn();
    return p ? p->wait_type : 0;
}
inline void Change(SlgTaskFunc f) { SlgTask_ChangeFuncMain(f, nullptr); }

}  // namespace slg_pturn_detail
