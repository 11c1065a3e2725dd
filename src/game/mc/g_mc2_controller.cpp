/*
 * Runs memory card work one operation at a time as a state machine. A Request method starts an
 * operation and stores the matching Wait method in m_pFunc; Update calls that each frame until the
 * card layer answers. The Wait method keeps the result code, copies out what it needs, and Finish
 * then frees the result and goes back to Stable. The card check fills in the slot that the other
 * operations use, so it has to come first. The two derived controllers supply names, file ids and
 * icon descriptions through virtual calls.
 */
#include "src/game/mc/g_mc2_controller.h"

#include <cstring>

#include "platform/cdvd/cd_clock.h"
#include "platform/scf/libscf.h"
#include "src/game/mc/g_mc2_util.h"
#include "zu/libc/zu_sprintf.h"
#include "zu/sys/zu_memory.h"

namespace GMc2 {

namespace {

// Two decimal digits packed into one byte: 0x59 gives 5 * 10 + 9 = 59.
int bcd(unsigned char v) { return (v >> 4) * 10 + (v & 15); }

}  // namespace

// A null m_pFunc counts as stable, so a new controller can take a request at once. The save image
// and the icon are not set here; they must be filled before a write.
template <class U, class F, class I, unsigned N>
McController<U, F, I, N>::McController()
    : m_pFunc(nullptr), m_File{}, m_FileData{}, m_CardInfo{}, m_LastResultErrorCode(0), m_idxSlot(0),
      m_numSaveFile(0), m_idxMostRecently(0), m_numRemainRetry(0), m_timeLastAccess{}, m_ptblDirInfo(nullptr),
      m_strNameBuffer{} {}

template <class U, class F, class I, unsigned N>
McController<U, F, I, N>::~McController() {
    zuFree(m_ptblDirInfo);
    // A result the card layer still owns goes with the controller.
    zuMcFreeResult(&m_CardInfo.result);
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::Update() {
    // The state called here may replace m_pFunc, so a new state first runs on the next Update.
    if (m_pFunc) (this->*m_pFunc)();
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::SetSaveData(const F& r_data) {
    // The copy includes the header, which MakeSaveInfo fills again before a write.
    std::memcpy(&m_SaveData, &r_data, sizeof(F));
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::SetIconData(const I& r_icon) {
    std::memcpy(&m_IconData, &r_icon, sizeof(I));
}

template <class U, class F, class I, unsigned N>
bool McController<U, F, I, N>::WaitResult() {
    // Code 0 means "no answer yet" to the wait states, which is why requests clear the code to 0
    // and an operation ends only on a nonzero one.
    if (zuMcBusy()) return false;
    m_LastResultErrorCode = zuMcGetResult(&m_CardInfo.result);
    return m_LastResultErrorCode != 0;
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::Finish() {
    // Anything wanted from the result must be copied before this call. The result code stays for
    // the caller to read.
    zuMcFreeResult(&m_CardInfo.result);
    m_pFunc = &McController::Stable;
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::StartGetDir(FuncType wait) {
    // The state changes only if the card layer takes the request; otherwise the controller stays
    // in the state it was in, with the code still 0.
    m_CardInfo.result = {};
    if (zuMcGetDir(m_strNameBuffer, m_CardInfo.slot, &m_CardInfo.result, 0)) m_pFunc = wait;
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::RequestSearchFiles() {
    ClearLastErrorCode();
    if (zuMcBusy()) return;
    // The derived controllers build both the prefix and the search pattern in one buffer, so the
    // pattern is copied to keep it whole when GetPrefix is called later.
    std::strcpy(m_strNameBuffer, GetSearchPrefix());
    StartGetDir(&McController::WaitSearchFiles);
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::RequestCheckUnformatedCard() {
    ClearLastErrorCode();
    if (zuMcBusy()) return;
    std::strcpy(m_strNameBuffer, GetSearchPrefix());
    // Two readings at most: the first unformatted answer lowers this to 1 and reads again, the
    // second lowers it to 0 and stops.
    m_numRemainRetry = 2;
    StartGetDir(&McController::WaitCheckUnformatedCard);
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::RequestLoadFile() {
    ClearLastErrorCode();
    if (zuMcBusy()) return;
    char name[64];
    zulibc::sprintf(name, "%s", GetPrefix());
    m_CardInfo.result = {};
    // Directory and data file share one name, hence the argument given twice. The load goes
    // straight into m_SaveData and replaces the image held there, even if the file then proves
    // broken.
    if (zuMcLoad3(name, name, m_CardInfo.slot, &m_CardInfo.result, &m_SaveData, 0, sizeof(F)))
        m_pFunc = &McController::WaitLoadFile;
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::MakeSaveInfo() {
    ClearLastErrorCode();
    // The header's digests cover the body as it is now, so a later change to m_SaveData needs
    // another call before the image is written.
    GMc2FileSetHeader(&m_SaveData, sizeof(F), GetSaveFileID());
    MakeIconSys();
    char name[64];
    zulibc::sprintf(name, "%s", GetPrefix());
    zuMcSetFileData(&m_FileData[0], name, &m_SaveData, sizeof(F));
    zuMcSetFileData(&m_FileData[1], "mox.ico", &m_IconData, I::GetSize());
    zuMcSetFileData(&m_FileData[2], "icon.sys", &m_IconSys, sizeof(sceMcIconSys));
    zuMcSetFile(&m_File, name, m_FileData, 3);
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::RequestWriteFile() {
    MakeSaveInfo();
    if (zuMcBusy()) return;
    m_CardInfo.result = {};
    if (zuMcSave(&m_File, m_CardInfo.slot, &m_CardInfo.result, ZU_MC_IGNORE_EXIST | ZU_MC_IGNORE_BROKEN))
        m_pFunc = &McController::WaitWriteFile;
}

template <class U, class F, class I, unsigned N>
int McController<U, F, I, N>::GetNeedSize() {
    // Sizing needs the complete file list, so this also rewrites the header and clears the last
    // result code; read that code before asking for the size.
    MakeSaveInfo();
    return zuMcFileSizeWithType(&m_File, 2);
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::RequestFormat() {
    ClearLastErrorCode();
    if (zuMcBusy()) return;
    m_CardInfo.result = {};
    if (zuMcFormat(nullptr, m_CardInfo.slot, &m_CardInfo.result, 0)) m_pFunc = &McController::WaitFormat;
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::RequestChangeAttribute_OR(u_short bits) {
    // The entry of this controller's own directory in the last listing; with
    // no such entry (an empty listing) there is nothing to mark.
    const char* name = GetPrefix();
    sceMcTblGetDir* entry = nullptr;
    for (int i = 0; i < m_numSaveFile && m_ptblDirInfo; i++)
        if (std::strncmp(m_ptblDirInfo[i].EntryName, name, sizeof(m_ptblDirInfo[i].EntryName)) == 0)
            entry = &m_ptblDirInfo[i];
    if (!entry) return;
    // The bits are added to the attributes the last listing reported, so the others survive. The
    // entry belongs to m_ptblDirInfo, which therefore shows the new bits too.
    entry->AttrFile |= bits;
    if (sceMcSetFileInfo(m_CardInfo.slot.port, m_CardInfo.slot.slot, name, reinterpret_cast<const char*>(entry),
                         MC_INFO_ATTR) != 0)
        return;
    int cmd, result;
    // Mode 0 waits for the card, so this request finishes within the call and uses no wait state.
    sceMcSync(0, &cmd, &result);
    // A change made outside the library's operations ends on its own.
    McHostEndOperation(m_CardInfo.slot.port, m_CardInfo.slot.slot, result == 0);
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::RequestCheckCard() {
    // Used as a state, this simply runs again on the next Update while the card layer is busy. The
    // old result code is kept until the check can start.
    if (zuMcBusy()) return;
    ClearLastErrorCode();
    // The slot index is resolved only here, so a new SetSlotNumber takes effect with the next card
    // check.
    m_CardInfo.info = zuMcInfoAddressByNumber(m_idxSlot);
    m_CardInfo.slot = zuMcInfoSlot(m_CardInfo.info);
    m_CardInfo.result = {};
    if (zuMcSearchCard(m_CardInfo.slot, &m_CardInfo.result)) m_pFunc = &McController::WaitCheckCard;
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::WaitCheckCard() {
    if (WaitResult()) Finish();
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::WaitSearchFiles() {
    if (!WaitResult()) return;
    // A failed search leaves the previous listing and count as they were.
    if (m_LastResultErrorCode == ZU_MC_OK) {
        m_numSaveFile = zuMcGetResultNumber(&m_CardInfo.result);
        const auto* table = static_cast<const sceMcTblGetDir*>(zuMcGetResultPointer(&m_CardInfo.result));
        zuFree(m_ptblDirInfo);
        m_ptblDirInfo = nullptr;
        if (m_numSaveFile > 0 && table) {
            // The table goes away with the result that Finish frees, so the listing is kept as a
            // copy of its own.
            m_ptblDirInfo = static_cast<sceMcTblGetDir*>(zuMalloc(m_numSaveFile * sizeof(sceMcTblGetDir)));
            std::memcpy(m_ptblDirInfo, table, m_numSaveFile * sizeof(sceMcTblGetDir));
        } else {
            // An empty search leaves an empty listing.
            m_numSaveFile = 0;
        }
        m_idxMostRecently = 0;
        // The strict comparison keeps the first of equally recent entries. The index is 0 for an
        // empty listing as well, so the count has to be checked before using it.
        for (int i = 1; i < m_numSaveFile; i++)
            if (m_ptblDirInfo[m_idxMostRecently]._Modify < m_ptblDirInfo[i]._Modify) m_idxMostRecently = i;
    }
    Finish();
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::WaitLoadFile() {
    if (!WaitResult()) return;
    // A load that the card layer calls good still fails here when the header's digests do not
    // match the body.
    if (m_LastResultErrorCode == ZU_MC_OK && !GMc2FileIsIntact(&m_SaveData, sizeof(F)))
        m_LastResultErrorCode = ZU_MC_FILEBROKEN;
    Finish();
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::WaitWriteFile() {
    if (!WaitResult()) return;
    if (m_LastResultErrorCode == ZU_MC_OK) {
        sceCdCLOCK clock{};
        sceCdReadClock(&clock);
        // The conversion to local time works on the clock's BCD fields, so it comes before the
        // decoding below. A year byte of 0x05 ends up as 2005.
        sceScfGetLocalTimefromRTC(&clock);
        m_timeLastAccess.Resv2 = 0;
        m_timeLastAccess.Sec = static_cast<u_char>(bcd(clock.second));
        m_timeLastAccess.Min = static_cast<u_char>(bcd(clock.minute));
        m_timeLastAccess.Hour = static_cast<u_char>(bcd(clock.hour));
        m_timeLastAccess.Day = static_cast<u_char>(bcd(clock.day));
        m_timeLastAccess.Month = static_cast<u_char>(bcd(clock.month));
        m_timeLastAccess.Year = static_cast<u_short>(bcd(clock.year) + 2000);
    }
    Finish();
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::WaitFormat() {
    if (WaitResult()) Finish();
}

template <class U, class F, class I, unsigned N>
void McController<U, F, I, N>::WaitCheckUnformatedCard() {
    if (!WaitResult()) return;
    if (m_LastResultErrorCode == ZU_MC_OK) m_numSaveFile = zuMcGetResultNumber(&m_CardInfo.result);
    // An unformatted answer is read again while retries remain; the last one
    // keeps its code.
    bool retry = m_LastResultErrorCode == ZU_MC_UNFORMAT && --m_numRemainRetry >= 1;
    // Finish must come before the new search: StartGetDir clears the result record, which would
    // lose a buffer not yet freed, and its wait state must replace the Stable set by Finish.
    Finish();
    if (retry) {
        ClearLastErrorCode();
        StartGetDir(&McController::WaitCheckUnformatedCard);
    }
}

// The template's bodies are visible only in this source file, so each combination of types in use
// has to be instantiated here.
template class McController<UnionDefsVELL2, SlgMcCurrentFileType, SlgMcIcon_, 80>;
template class McController<UnionDefsVELL2Suspend, SlgMcSuspendFileType, SlgMcIcon_, 80>;

SaveLoadController::SaveLoadController() : m_strFileName{}, m_idSaveFile(0) {}
SaveLoadController::~SaveLoadController() = default;

char* SaveLoadController::GetPrefix() {
    // Two digits at least: id 3 ends the name in "03". The next call of either name method
    // overwrites the returned text.
    zulibc::sprintf(m_strFileName, "%s%02d", SLG_MC_SAVE_PREFIX, GetSaveFileID());
    return m_strFileName;
}

char* SaveLoadController::GetSearchPrefix() {
    // The pattern matches the saves of all ids, but not the suspend save, whose prefix ends in "+"
    // instead of "-".
    zulibc::sprintf(m_strFileName, "%s*", SLG_MC_SAVE_PREFIX);
    return m_strFileName;
}

void SaveLoadController::MakeIconSys() {
    // Level and play time come from the held image, so the save data must be set before the
    // description is made.
    const SlgSystemData& sys = m_SaveData.savedata.system;
    Util::InitIconSys(&m_IconSys, GetSaveFileID(), sys.player_level,
                      GMcUtilShownPlaytime(sys.playtime, sys.playtime_overflow));
}

SuspendResumeController::SuspendResumeController() : m_strFileName{} {}
SuspendResumeController::~SuspendResumeController() = default;

char* SuspendResumeController::GetPrefix() {
    zulibc::sprintf(m_strFileName, "%s", SLG_MC_SUSPEND_NAME);
    return m_strFileName;
}

char* SuspendResumeController::GetSearchPrefix() {
    zulibc::sprintf(m_strFileName, "%s*", SLG_MC_SUSPEND_NAME);
    return m_strFileName;
}

void SuspendResumeController::MakeIconSys() { GMc2FileSuspendIconSys(&m_IconSys, m_SaveData.savedata.system.is_reloaded); }

}  // namespace GMc2
