// The rollback journal of a card operation. Before an operation changes the
// card it writes a journal file in the slot directory and flushes it; before
// each change it adds the line that undoes it, flushed too. The operation is
// committed by removing the journal; a run that ends before that (a crash, a
// card that left, a failure) leaves the journal, and the next look at the
// card puts every change back from the disk alone. The earlier versions the
// operation replaced or removed stay under second names until then, so the
// undo is renames and removals only and needs no room.
//
// Journal lines, one change each, in the order made:
//   "mcjournal 1"      the first line
//   "i"                the index as found is kept as INDEX_OLD
//   "I"                the card had no index
//   "f PATH"           PATH (a file, or a directory a format or a delete
//                      takes away) was moved to its kept name beside it
//                      (BACKUP_PREFIX "." leaf)
//   "n PATH\tID"       the file PATH was made: the file ID names (its size
//                      and time of last write) is put there
//   "d PATH"           the directory PATH was made
//   "r PATH\tNAME"     PATH was renamed NAME in its directory
// PATH is a card path (names of the card, '/' between them); card names
// hold spaces but no control characters, so the tab parts the fields. A line
// that is not whole or not valid undoes nothing: its change was never begun.
// The undo of "n" removes only the file ID names, and that of "I" only an
// index listing the root alone (a format's): a journal left under a card a
// run without the journal saved on since removes nothing that run made.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

struct McJournalStep {
    char kind;
    std::string path;
    std::string name;   // "r": the new name
};

struct McJournal {
    int root = -1;      // the slot directory (not owned)
    int fd = -1;        // the journal file, open for its lines
    bool running = false;   // begun and neither committed nor undone
    std::vector<McJournalStep> steps;
};

bool McJournalOpen(const McJournal& j);
// Writes the journal and keeps the index: MC_RES_OK or the host's fault, in
// which case nothing of the card was changed. Nothing when begun already.
int McJournalBegin(McJournal& j, int root);
// Notes a change before it is made (MC_RES_OK or the host's fault: the
// change must not be made).
int McJournalNote(McJournal& j, char kind, const std::string& path, const std::string& name = std::string());
// Notes and moves the entry `path` to its kept name: a file replaced or
// removed, a directory a format empties the card of.
int McJournalKeep(McJournal& j, const std::string& path);
// Notes the file `path` the operation is about to make from the file `st`
// describes (renamed to it whole).
int McJournalMade(McJournal& j, const std::string& path, const struct stat& st);
bool McJournalKept(const McJournal& j, const std::string& path);
// The commit point: the journal is removed, then what was kept. A fault
// leaves the operation to be undone (McJournalOpen) while its journal is
// on the disk; when its removal is not known to be kept and it cannot be
// written again, the operation is let go as the disk holds it.
int McJournalCommit(McJournal& j);
// Puts the card back as the operation found it. MC_RES_OK when the whole
// undo is on the disk and the journal is gone; otherwise the journal stays
// for the next look at the card.
int McJournalUndo(McJournal& j);
// Lets go of the operation in memory only: its journal stays on the disk.
void McJournalDrop(McJournal& j);
// The card's first look: a journal left on the disk is undone. MC_RES_OK
// when none is left; a fault when the card still holds one.
int McJournalRecover(int root);
// The kept name of `leaf`.
std::string McJournalBackupName(const std::string& leaf);
