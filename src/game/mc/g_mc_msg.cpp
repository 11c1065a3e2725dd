/*
 * Holds the texts of the memory card dialogs and the number of lines each one takes, in two tables
 * indexed by the same message id. GMcMsgGet hands out the stored text and GMcMsgGetLines its
 * height. The %s places are still open in what is returned: nothing here fills them, so the caller
 * formats the text with its values in the order the places stand.
 */
#include "src/game/mc/g_mc_msg.h"

namespace {

// "\x81\x8F\x81\x7E" is the font layer's escape pair that ends a notice.
#define MSG_END "\x81\x8F\x81\x7E"
// One array serves several ids (2, 13, 29, 39 and 45 here), so those ids return the same pointer.
// Tell messages apart by id, not by address.
const char MSG_YES_[] = "Yes";
const char MSG_NO_[] = "No";
// MSG_END has to be a macro for this: the compiler joins neighbouring string literals, but not a
// literal and a char array.
const char MSG_NOCARD_[] = "No memory card(PS2)\nin MEMORY CARD slot %s. " MSG_END;
// Takes seven strings, the level included, so numbers must be turned into text before they are
// filled in.
const char MSG_INFO_[] = "%s%s: %s %s LVL%s\n  %s\n  %s";

}  // namespace

// A message's id is its position here, so a text inserted in the middle shifts the id of each
// later one. The array size is fixed: a text too many does not compile, while a text too few
// quietly leaves a null pointer at the end.
const char* const G_MC_MSG_DATA_[G_MC_MSG_TYPE_TOTAL] = {
    "Insufficient space on memory card(PS2)\nin MEMORY CARD slot %s.\nTo save your game data,\n"
    "you need a memory card(PS2)\nwith at least %sKB of free space.\nDo you wish to begin anyway?",
    "No memory card(PS2)\nin MEMORY CARD slot 1 and 2.\nTo save your game data,\nyou need a memory card(PS2)\n"
    "with at least %sKB of free space.\nDo you wish to begin anyway?",
    MSG_YES_,
    MSG_NO_,
    "Please select MEMORY CARD slot.",
    "MEMORY CARD slot 1",
    "MEMORY CARD slot 2",
    "Checking MEMORY CARD slot %s.",
    "Checking MEMORY CARD slot %s.\n... %s%",
    MSG_NOCARD_,
    MSG_NOCARD_,
    "The memory card(PS2)\nin MEMORY CARD slot %s\nis unformatted. " MSG_END,
    "The memory card(PS2)\nin MEMORY CARD slot %s\nis unformatted.\nFormat memory card(PS2)?",
    MSG_YES_,
    MSG_NO_,
    "Formatting memory card(PS2)\nin MEMORY CARD slot %s.\nDo not remove memory card(PS2)\n"
    "in MEMORY CARD slot %s,\nreset, or switch off the console.",
    "Format failed!",
    "MEMORY CARD slot %s",
    "MEMORY CARD slot %s %s%s%sKB free",
    "\x81\x40",
    MSG_INFO_,
    "%s: No save data",
    "%s: Insufficient space",
    "%s: Save data may be corrupt",
    "%s: Checking",
    "%s: Unchecked save data",
    "%s: Saving",
    MSG_INFO_,
    "File already exists.\nOverwrite previous data?",
    MSG_YES_,
    MSG_NO_,
    "Saving data.\nDo not remove memory card(PS2)\nin MEMORY CARD slot %s,\nreset, or switch off the console.",
    "Save successful. " MSG_END,
    "Save failed!",
    "Save failed.\nInsufficient space on memory card(PS2)\nin MEMORY CARD slot%s!",
    "Insufficient space on memory card(PS2)\nin MEMORY CARD slot %s.\nTo create new save data,\n"
    "you need a memory card(PS2)\nwith at least %sKB of free space. " MSG_END,
    "No save data. " MSG_END,
    "Save data may be corrupt. \nCannot load this data. " MSG_END,
    "Load this save data?",
    MSG_YES_,
    MSG_NO_,
    "Load successful. " MSG_END,
    "1 and 2",
    "Congratulations! You have cleared\nthe game! You can now save\nthe cleared data here. " MSG_END,
    "Return to the Title Screen\nwithout saving the cleared data?",
    MSG_YES_,
    MSG_NO_,
    "Save data may be corrupt.\nCannot overwrite to this data. " MSG_END,
    "MEMORY CARD slot %s  %sKB free",
    "%s:No save data",
    "%s:Insufficient space",
    "%s:Save data may be corrupt",
    "%s:Checking",
    "%s:Unchecked save data",
    "%s:Saving",
    "You can transfer data from Varnhold IV.\nLoad save data from a memory card(PS2)?",
    "Suspended data already exists.\nOK to overwrite?",
    "This will suspend the game and return\nyou to the Title Screen.\nIs this OK?",
    "This will resume the suspended game.\nYou can only resume this suspended data once.\n"
    "Are you sure you wish to resume now?",
    "Insufficient space on memory card(PS2).\nA memory card(PS2) with a total of %sKB is\n"
    "required: at least %sKB of free space for saved\ngame data, and at least %sKB of free space for\n"
    "suspended game data.\nDo you wish to begin anyway?",
    "No memory card(PS2) in MEMORY CARD slot 1 or 2.\nA memory card(PS2) with a total of %sKB is\n"
    "required: at least %sKB of free space for saved\ngame data, and at least %sKB of free space for\n"
    "suspended game data.\nDo you wish to begin anyway?",
    "MEMORY CARD slot 1 and 2 %sKB %sKB free",
    "Could not access data on memory card(PS2)\nin MEMORY CARD slot %s.\n{Memory card (PS2)} may be corrupt.",
    "Updating suspended data on the memory card(PS2)\nin MEMORY CARD slot %s.\nDo not remove memory card(PS2) in\n"
    "MEMORY CARD slot %s,\nreset, or switch off the console.",
    "Update successful. " MSG_END,
    "Accessing memory card(PS2) in\nMEMORY CARD slot %s.",
    "No suspended game data in the\nmemory card(PS2) in MEMORY CARD slot %s.  " MSG_END,
    "Insufficient space on memory card(PS2).\nTo save your game data,\nyou need a memory card(PS2)\n"
    "with at least %sKB of free space.\nDo you wish to begin anyway?",
    "Insufficient space on memory card(PS2).\nTo save your suspend data,\nyou need a memory card(PS2)\n"
    "with at least %sKB of free space.\nDo you wish to begin anyway?",
    "Update failed!",
    "No available suspended data on memory card(PS2)\nin MEMORY CARD slot%s. " MSG_END,
};

// Each entry is the number of line feeds in the text of the same id, plus one: id 12 has three, so
// 4, and id 59 has five, so 6. Nothing compares the two tables, so change them together.
const int G_MC_MSG_LINES_[G_MC_MSG_TYPE_TOTAL] = {
    6, 6, 1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 4, 1, 1, 5, 1, 1, 1, 1,   // 0-19
    3, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 4, 1, 1, 3, 5, 1, 2, 1, 1,   // 20-39
    1, 1, 1, 3, 2, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 3, 3, 6,   // 40-59
    6, 1, 3, 5, 1, 2, 2, 5, 5, 1, 2,                              // 60-70
};

// Returns the table's own string, not a copy. The const_cast only suits the return type: the text
// is constant and must not be written through this pointer.
char* GMcMsgGet(int id) {
    // The cast covers both bounds in one test: -1 becomes a huge unsigned number and is refused
    // like an id past the end.
    if (static_cast<unsigned>(id) >= G_MC_MSG_TYPE_TOTAL) return nullptr;
    return const_cast<char*>(G_MC_MSG_DATA_[id]);
}

int GMcMsgGetLines(int id) {
    if (static_cast<unsigned>(id) >= G_MC_MSG_TYPE_TOTAL) return 0;
    return G_MC_MSG_LINES_[id];
}
