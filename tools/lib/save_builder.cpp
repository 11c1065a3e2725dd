/*
 * Builds memory card saves as byte vectors and writes them as directories on the host. Both data
 * file makers fill the body with a seeded pattern, lay the known fields over it, set the header
 * once the body is final, and only then apply the variants asked for. The two card writers add
 * icon files and hand the set to write_dir, which also keeps the card's index. SaveCheckFile goes
 * the other way and judges a data file already on disk.
 */
#include "tools/lib/save_builder.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>

#include "src/game/g_flag.h"
#include "src/game/mc/g_mc2_file.h"
#include "src/game/mc/g_mc2_util.h"
#include "src/game/mc/g_savedata.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "tools/lib/stage_builder.h"

namespace mk {

namespace {

// A stream that failed to open stays failed through the write, so the one test at the end also
// reports a path that cannot be opened.
bool write_file(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Index lines for entries the card does not know yet; times are the card's
// default clock, so a written card is the same on every run.
const char TIME_[] = "2001-01-01 12:00:00 2001-01-01 12:00:00 ";

}  // namespace

// The data file inside the directory bears this name too. Game saves pad the id to two digits, so
// id 7 ends in "07"; a suspend save ignores the id.
std::string SaveDirName(const SaveOptions& save) {
    char name[32];
    if (save.suspend)
        std::snprintf(name, sizeof(name), "%s", SLG_MC_SUSPEND_NAME);
    else
        std::snprintf(name, sizeof(name), "%s%02d", SLG_MC_SAVE_PREFIX, save.id);
    return name;
}

std::vector<uint8_t> SaveDataFile(const SaveOptions& save) {
    const size_t size = save.suspend ? sizeof(SlgMcSuspendFileType) : sizeof(SlgMcFileType);
    std::vector<uint8_t> bytes(size);
    // The header stays zero until it is set below. The sum wraps at 256: with seed 1, byte 100 is
    // 701, stored as 189.
    for (size_t i = sizeof(GMcHeadaerType_); i < size; i++) bytes[i] = static_cast<uint8_t>(i * 7 + save.seed);
    // Both kinds of save are edited through this one struct, which relies on the suspend file
    // beginning with the same layout and being no smaller.
    SlgMcFileType file;
    std::memcpy(&file, bytes.data(), sizeof(file));
    file.savedata.system.player_level = static_cast<s16>(save.level);
    file.savedata.system.playtime = {save.playtime, 0.0f};
    file.savedata.system.playtime_overflow = 0;
    file.savedata.system.is_reloaded = save.reloaded;
    // A loaded save hands its names to the texts that show them: filler there
    // would be laid out as characters no font holds.
    SlgSavedataSetDefaultNames(&file.savedata.inherit);
    // A battle suspended in the demo stands on the sample stage's map, which
    // the resume summary names.
    if (save.suspend) file.savedata.system.map_name_message_id = static_cast<u_short>(SampleStage().map_id);
    // The chapter is kept in two places that must agree, and the flag is a single byte, so values
    // above 255 would differ. A negative chapter leaves the pattern in these fields and in the
    // date.
    if (save.chapter >= 0) {
        file.savedata.system.chapter_flag = static_cast<u_short>(save.chapter);
        file.savedata.flag.fc[GFLAG_CHAPTER - GFLAG_BIT_LOW_END] = static_cast<u_char>(save.chapter);
        file.savedata.world.month = 4;
        file.savedata.world.day = 12;
        file.savedata.world.week = 3;
    }
    std::memcpy(bytes.data(), &file, sizeof(file));
    // The suspend save's screen picture is black, as the game writes it when
    // it has no capture: filler would show as noise on the resume summary.
    if (save.suspend)
        std::memset(bytes.data() + offsetof(SlgMcSuspendFileType, image), 0, sizeof(SlgMcSuspendFileType::image));
    // The check values cover the body, so every field must be in place before this call, and the
    // damage must come after it to make a mismatch.
    GMc2FileSetHeader(bytes.data(), static_cast<int>(size), save.suspend ? SLG_MC_SUSPEND_FILE_NO : save.id);
    // Flips one bit; an offset outside the file changes nothing.
    if (save.damage >= 0 && static_cast<size_t>(save.damage) < size) bytes[save.damage] ^= 0x40;
    // The header was made for the full size, so a cut file no longer fits it. A cut longer than
    // the file leaves it empty.
    if (save.cut > 0) bytes.resize(size - std::min(size, static_cast<size_t>(save.cut)));
    return bytes;
}

namespace {

// Writes `files` (name, bytes) into directory `dir` of the card and enters
// them in the card's index.
bool write_dir(const std::string& card, const std::string& dir,
               const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A directory that already exists is no error, so a save can be written over an earlier one.
    fs::create_directories(card + "/" + dir, ec);
    if (ec) {
        error = "cannot make " + card + "/" + dir + ": " + ec.message();
        return false;
    }
    // The directory comes first so that its index line precedes those of its files.
    std::vector<std::string> entries = {dir};
    for (const auto& [name, bytes] : files) {
        if (!write_file(card + "/" + dir + "/" + name, bytes.data(), bytes.size())) {
            error = "cannot write the files of " + dir;
            return false;
        }
        entries.push_back(dir + "/" + name);
    }
    // The index: a new card gets its root line; known entries keep theirs.
    const std::string index = card + "/.mccard";
    std::string text;
    if (fs::exists(index)) {
        std::ifstream in(index, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        text = std::string("mccard 1\ne 8027 ") + TIME_ + ".\n";
    }
    for (const std::string& e : entries) {
        const std::string attr = e == dir ? "8027 " : "8017 ";
        // The leading space and the newline make this match a whole name: the directory's own line
        // is not confused with "dir/file". Writing the same save twice therefore adds no lines.
        if (text.find(" " + e + "\n") == std::string::npos) text += "e " + attr + TIME_ + e + "\n";
    }
    if (!write_file(index, text.data(), text.size())) {
        error = "cannot write " + index;
        return false;
    }
    return true;
}

template <class T>
std::vector<uint8_t> bytes_of(const T& v) {
    // Copies the object as it lies in memory, so T must be trivially copyable.
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    return std::vector<uint8_t>(p, p + sizeof(T));
}

}  // namespace

bool SaveWriteCard(const std::string& card, const SaveOptions& save, std::string& error) {
    const std::string dir = SaveDirName(save);
    // Zeroed first, so bytes the initialiser leaves alone are the same on every run.
    sceMcIconSys icon{};
    if (save.suspend)
        GMc2FileSuspendIconSys(&icon, save.reloaded);
    else
        GMc2::Util::InitIconSys(&icon, save.id, save.level, GMcUtilShownPlaytime({save.playtime, 0.0f}, 0));
    // Any bytes serve as the icon model: the game copies it unchanged.
    std::vector<uint8_t> model(SlgMcIcon_::GetSize());
    for (size_t i = 0; i < model.size(); i++) model[i] = static_cast<uint8_t>(i);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {{dir, SaveDataFile(save)},
                                                                       {"icon.sys", bytes_of(icon)}};
    // Without the model, "icon.sys" is still written.
    if (save.icon) files.emplace_back("mox.ico", model);
    return write_dir(card, dir, files, error);
}

std::string VellSaveDirName(const VellSaveOptions& save) {
    char name[32];
    // With no 5 and dir_no 7 the directory ends in "07" while the header is made for 5.
    std::snprintf(name, sizeof(name), "%s%02d", GMc::Util::GetPrefixVell(), save.dir_no < 0 ? save.no : save.dir_no);
    return name;
}

std::vector<uint8_t> VellSaveDataFile(const VellSaveOptions& save) {
    std::vector<uint8_t> bytes(sizeof(GMcFileType_));
    for (size_t i = sizeof(GMcHeadaerType_); i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 13 + save.seed);
    GSavedataType_ image;
    std::memcpy(&image, bytes.data() + sizeof(GMcHeadaerType_), sizeof(image));
    GSystemData_& sys = image.system;
    // Clears the field of pattern bytes, then copies at most its size. A text that fills the field
    // has no zero after it.
    auto name = [](char* field, const std::string& text) {
        std::memset(field, 0, G_SYSTEMDATA_NAME_SIZE);
        std::memcpy(field, text.data(), std::min(text.size(), static_cast<size_t>(G_SYSTEMDATA_NAME_SIZE)));
    };
    name(sys.name.player, save.player);
    name(sys.name.homebase, save.homebase);
    name(sys.name.military, save.military);
    sys.playtime = {save.playtime, 0.0f};
    sys.playtime_overflow = 0;
    sys.player_lv = static_cast<s16>(save.level);
    sys.savepoint = {save.savepoint, 0};
    sys.setting.sound.player_voice_type = static_cast<s16>(save.voice_type);
    sys.setting.window_type = 3;
    std::memcpy(bytes.data() + sizeof(GMcHeadaerType_), &image, sizeof(image));
    GMc2FileSetHeader(bytes.data(), static_cast<int>(bytes.size()), save.no);
    // Patched after GMc2FileSetHeader so that the version and mark asked for stand, whatever it
    // put there. The check values cover only the body and still match.
    GMcHeadaerType_ header;
    std::memcpy(&header, bytes.data(), sizeof(header));
    header.version = save.version;
    header.is_2nd = static_cast<u_short>(save.is_2nd);
    std::memcpy(bytes.data(), &header, sizeof(header));
    if (save.damage >= 0 && static_cast<size_t>(save.damage) < bytes.size()) bytes[save.damage] ^= 0x40;
    return bytes;
}

bool VellSaveWriteCard(const std::string& card, const VellSaveOptions& save, std::string& error) {
    const std::string dir = VellSaveDirName(save);
    sceMcIconSys icon{};
    GMc::Util::InitIconSys(&icon, save.no, save.level, GMcUtilShownPlaytime({save.playtime, 0.0f}, 0));
    std::vector<uint8_t> icon_sys = bytes_of(icon);
    // Cuts the description short or pads it with zeros; a negative size counts as 0.
    icon_sys.resize(static_cast<size_t>(std::max(save.icon_sys_size, 0)));
    std::vector<uint8_t> model(static_cast<size_t>(std::max(save.icon_size, 0)));
    for (size_t i = 0; i < model.size(); i++) model[i] = static_cast<uint8_t>(i * 3);
    return write_dir(card, dir, {{dir, VellSaveDataFile(save)}, {"vell.ico", model}, {"icon.sys", icon_sys}}, error);
}

bool SaveCheckFile(const std::string& path, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read " + path;
        return false;
    }
    // The extra parentheses keep this a variable; without them it would declare a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Tested first, so the check below only sees a buffer of one of the two known sizes.
    if (bytes.size() != sizeof(SlgMcFileType) && bytes.size() != sizeof(SlgMcSuspendFileType)) {
        problem = std::to_string(bytes.size()) + " bytes: neither a game save nor the suspend save";
        return false;
    }
    if (!GMc2FileIsIntact(bytes.data(), static_cast<int>(bytes.size()))) {
        problem = "the check values do not match the body";
        return false;
    }
    return true;
}

}  // namespace mk
