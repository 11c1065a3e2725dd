// This product's card saves as host card directories: the data file with
// its checked header, the icon model blob and the icon description, plus the
// card's index so the directory is a formatted card. Variants damage a body
// byte, cut the data file short, leave out the icon, mark a suspend save
// as resumed, or set the chapter. Shared by mksave, the tests and the fuzz corpus.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mk {

struct SaveOptions {
    bool suspend = false;   // the suspend save (id 99) instead of game save `id`
    int id = 0;             // 0 to 51
    uint8_t seed = 1;       // fills the body with a pattern
    int level = 12;
    uint32_t playtime = 3723;
    bool reloaded = false;   // suspend save already resumed once
    int chapter = -1;        // >= 0: the chapter (25: a cleared game) and a calendar date
    long damage = -1;        // body byte (from the file's start) flipped after the check is made
    long cut = 0;            // bytes cut from the end of the data file
    bool icon = true;        // write "mox.ico"
};

// The data file's bytes: header with CRC-32 and reversed MD5 over the body,
// then the damage and cut asked for.
std::vector<uint8_t> SaveDataFile(const SaveOptions& save);
// The directory name of the save.
std::string SaveDirName(const SaveOptions& save);
// Writes the save's directory into the card directory `card` (made a
// formatted card when it is not one yet); false with `error` set on failure.
bool SaveWriteCard(const std::string& card, const SaveOptions& save, std::string& error);

// A save of the earlier product (read at a new game, never written by the
// game): directory BASLUS-68203vlNN with the data file, "vell.ico" and
// "icon.sys". Variants: a damaged body byte, another header version, a file
// made for one number placed in another's directory, icon files of the wrong
// size.
struct VellSaveOptions {
    int no = 0;              // the number in the header, 0 to 79 (or 99)
    int dir_no = -1;         // the directory's number; -1: the same as `no`
    uint8_t seed = 1;
    unsigned version = 6;
    int is_2nd = 0;
    int level = 30;
    uint32_t playtime = 7384;
    int savepoint = 2;
    std::string player = "Hero";
    std::string homebase = "Base";
    std::string military = "Army";
    int voice_type = 2;
    long damage = -1;        // body byte (from the file's start) flipped after the check
    int icon_size = 37764;   // bytes of "vell.ico"
    int icon_sys_size = 964; // bytes of "icon.sys"
};

std::vector<uint8_t> VellSaveDataFile(const VellSaveOptions& save);
std::string VellSaveDirName(const VellSaveOptions& save);
bool VellSaveWriteCard(const std::string& card, const VellSaveOptions& save, std::string& error);
// Whether the data file at `path` is a whole game save or suspend save whose
// check values match its body; `problem` says what is wrong otherwise.
bool SaveCheckFile(const std::string& path, std::string& problem);

}  // namespace mk
