// The unit turn's commands for a unit's own characters: Talk, Change and
// Ride, and the unite attack command.
#include "src/game/slg/slg_p_turn_internal.h"

using namespace slg_pturn_detail;

namespace {
// A command not there yet: the player is back at the command menu.
int NotBuiltCommand() {
    Change(_pturn_command_init);
    return 0;
}
}  // namespace

int _pturn_unite_menu_exec(void*) { return NotBuiltCommand(); }
int _pturn_unite_menu_exit(void*) { return NotBuiltCommand(); }
int _pturn_unite_attack_dir_select(void*) { return NotBuiltCommand(); }
int _pturn_unite_attack_menu(void*) { return NotBuiltCommand(); }
int _pturn_unite_attack_main(void*) { return NotBuiltCommand(); }
int _pturn_talk_select(void*) { return NotBuiltCommand(); }
int _pturn_talk_init(void*) { return NotBuiltCommand(); }
int _pturn_talk_exec(void*) { return NotBuiltCommand(); }
int _pturn_talk_exit(void*) { return NotBuiltCommand(); }
int _pturn_talk_unite_exit(void*) { return NotBuiltCommand(); }
int _pturn_talk_unite_exec(void*) { return NotBuiltCommand(); }
int _pturn_change_menu_init(void*) { return NotBuiltCommand(); }
int _pturn_change_menu(void*) { return NotBuiltCommand(); }
int _pturn_change_init(void*) { return NotBuiltCommand(); }
int _pturn_change_outmsg_wait(void*) { return NotBuiltCommand(); }
int _pturn_change_exec(void*) { return NotBuiltCommand(); }
int _pturn_change_exit(void*) { return NotBuiltCommand(); }
int _pturn_change_exit_post(void*) { return NotBuiltCommand(); }
int _pturn_change_event(void*) { return NotBuiltCommand(); }
int _pturn_rideon_menu_init(void*) { return NotBuiltCommand(); }
int _pturn_rideon_menu(void*) { return NotBuiltCommand(); }
int _pturn_rideon_init(void*) { return NotBuiltCommand(); }
int _pturn_rideon_loadwait(void*) { return NotBuiltCommand(); }
int _pturn_rideon_exec(void*) { return NotBuiltCommand(); }
int _pturn_rideon_exit(void*) { return NotBuiltCommand(); }
