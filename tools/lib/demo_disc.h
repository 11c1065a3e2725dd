// The demo disc the game runs on, composed in one place for mkdemodisc, the
// benchmarks and the tests (docs/disc.md): the test disc of the packed data
// file's writer (CdPackWriteTestDisc) with the demo's own files added.
#pragma once
#include <string>

namespace mk {

// Writes the demo disc into `dir` (created when missing): "filedata.bin"
// with the sixteen files the engine names itself, the demo map's archive at
// the data id of the first battle map and again at those of the title's
// background maps and of the world map (map 320), the world map's menu
// archives (304, 305), the menu system file with the windows' textures (302,
// 303), the hunter guild's archives (307, 308), the story
// screens' files, the battle tables (with the battle model table and the
// hunter-quest table) at data id 453 and the archives of battle models 1 (a
// box whose arm carries a sword's trail nulls and swings in the attack) and
// 2 (larger than a unit model cache slot), its table
// "filedata.tbl", the sound driver's data "SD.BIN" and the opening movie
// "MOVIE/OP001E.PSS". The demo map's hit element is built in the engine
// heap, which must be up (EeMemoryInit, zuInitHeap). On failure `error` says
// what could not be built or written. Without `mapEffects` the maps carry no
// map effects (their effect list names none that exist).
bool WriteDemoDisc(const std::string& dir, std::string& error, bool mapEffects = true);

}  // namespace mk
