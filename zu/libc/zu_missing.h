// The report of what the game asks for and the disc does not give it: a
// texture number nobody registered, a message its binary does not hold, a
// file the disc lacks, a glyph the font lacks. The screens draw on without
// the item as they would on the console; the report names it on the console
// output ("missing texture 0x4067") the first time it is asked for, once a
// run however often it is asked for again, so that a run's log lists what its
// screens lacked.
#pragma once

// Forgets the items reported: each is reported again when next asked for.
void zuMissingInit();
void zuMissingQuit();

// Prints "missing " and the item the format names, unless that item was
// reported before. The item is its name: the same text is the same item.
void zuMissing(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The items reported since the last init.
int zuMissingCount();
