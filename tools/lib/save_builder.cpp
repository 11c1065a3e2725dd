#include "tools/lib/save_builder.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>

#include "src/game/g_flag.h"
#include "src/game/mc/g_mc2_file.h"
#include "src/game/mc/g_mc2_util.h"

namespace mk {

namespace {

bool write_file(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// Index lines for entries the card does not know yet; times are the card's
// default clock, so a written card is the same on every run.
const char TIME_[] = "2001-01-01 12:00:00 2001-01-01 12:00:00 ";

}  // namespace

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
    for (size_t i = sizeof(GMcHeadaerType_); i < size; i++) bytes[i] = static_cast<uint8_t>(i * 7 + save.seed);
    SlgMcFileType file;
    std::memcpy(&file, bytes.data(), sizeof(file));
    file.savedata.system.player_level = static_cast<s16>(save.level);
    file.savedata.system.playtime = {save.playtime, 0.0f};
    file.savedata.system.playtime_overflow = 0;
    file.savedata.system.is_reloaded = save.reloaded;
    if (save.chapter >= 0) {
        file.savedata.system.chapter_flag = static_cast<u_short>(save.chapter);
        file.savedata.flag.fc[GFLAG_CHAPTER - GFLAG_BIT_LOW_END] = static_cast<u_char>(save.chapter);
        file.savedata.world.month = 4;
        file.savedata.world.day = 12;
        file.savedata.world.week = 3;
    }
    std::memcpy(bytes.data(), &file, sizeof(file));
    GMc2FileSetHeader(bytes.data(), static_cast<int>(size), save.suspend ? SLG_MC_SUSPEND_FILE_NO : save.id);
    if (save.damage >= 0 && static_cast<size_t>(save.damage) < size) bytes[save.damage] ^= 0x40;
    if (save.cut > 0) bytes.resize(size - std::min(size, static_cast<size_t>(save.cut)));
    return bytes;
}

bool SaveWriteCard(const std::string& card, const SaveOptions& save, std::string& error) {
    namespace fs = std::filesystem;
    const std::string dir = SaveDirName(save);
    std::error_code ec;
    fs::create_directories(card + "/" + dir, ec);
    if (ec) {
        error = "cannot make " + card + "/" + dir + ": " + ec.message();
        return false;
    }
    std::vector<uint8_t> data = SaveDataFile(save);
    sceMcIconSys icon{};
    if (save.suspend)
        GMc2FileSuspendIconSys(&icon, save.reloaded);
    else
        GMc2::Util::InitIconSys(&icon, save.id, save.level, GMcUtilShownPlaytime({save.playtime, 0.0f}, 0));
    // Any bytes serve as the icon model: the game copies it unchanged.
    std::vector<uint8_t> model(SlgMcIcon_::GetSize());
    for (size_t i = 0; i < model.size(); i++) model[i] = static_cast<uint8_t>(i);

    std::vector<std::string> entries = {dir, dir + "/" + dir, dir + "/icon.sys"};
    bool ok = write_file(card + "/" + dir + "/" + dir, data.data(), data.size()) &&
              write_file(card + "/" + dir + "/icon.sys", &icon, sizeof(icon));
    if (save.icon) {
        ok = ok && write_file(card + "/" + dir + "/mox.ico", model.data(), model.size());
        entries.push_back(dir + "/mox.ico");
    }
    if (!ok) {
        error = "cannot write the files of " + dir;
        return false;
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
        if (text.find(" " + e + "\n") == std::string::npos) text += "e " + attr + TIME_ + e + "\n";
    }
    if (!write_file(index, text.data(), text.size())) {
        error = "cannot write " + index;
        return false;
    }
    return true;
}

bool SaveCheckFile(const std::string& path, std::string& problem) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problem = "cannot read " + path;
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
