/*
 * Keeps the cursor, the window of four plates and the queue of card reads of the save list in
 * step. SetMcTable turns the card directory into slot states and queued reads; GetNextLoadTarget
 * names the front read, SetDispData stores its result and FinishLoadOne closes it. Update re-sorts
 * the waiting reads, moves the cursor and, through UpdateScroll and SetActivePlate, rewrites the
 * texts of the plates, which draw themselves. The queue's front stands for the read in flight, so
 * sorting leaves it in place, and -1 there means no read is running.
 */
#include "src/game/mc/g_mc2_savelist.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/slg_calendar.h"
#include "src/game/sys/g_pad.h"
#include "zu/libc/zu_sprintf.h"

namespace GMc2 {

namespace {

enum { SE_CURSOR = 7, SE_DECIDE = 13, SE_CANCEL = 14, SE_REFUSE = 15 };
enum { PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000 };
enum { MSG_NO_DATA = 49, MSG_BROKEN = 51, MSG_CHECKING = 52, MSG_UNCHECKED = 53 };
constexpr int MSG_TYPE_CHAPTER = 13, MSG_TYPE_PLACE = 15;
constexpr int CLEAR_CHAPTER = 25;
// One large and three small plates take 128 + 3 * 80 = 368 pixels, from y 72 to 440, the same span
// as the scroll bar's track.
constexpr int PLATE_TOP = 72, PLATE_LARGE_H = 128, PLATE_SMALL_H = 80;
// Has to stay above the in-view priorities, 0 to VIEW_NUM - 1, or slots off screen would be read
// before visible ones.
constexpr int FAR_PRIORITY = 100;

// A message of the disc's message files as a string; empty when the file or
// the message is missing.
}  // namespace

// The string is ended before the lookup, so a failed lookup leaves it empty. The array reference
// makes the compiler reject a buffer of another size.
void Mc2DiscMessage(char (&out)[MSG_STRING_MAX], int type, int id) {
    out[0] = '\0';
    if (const u16* code = gMessageGetCodeAddress(type, id)) gMessageGetStringFromCode(out, code);
}

SavedataListMenu::SavedataListMenu(bool is_save_mode, int selected_idx)
    : Menu(true, 5), m_bSaveMode(is_save_mode), m_idxSelected(selected_idx), m_idxStartViewPlate(selected_idx),
      m_numValidSaveData(0), m_vectorPanelDispData(), m_vectorModifiedTime(), m_ScrollBar(616, 72) {
    // The array has no initial values of its own, so each slot starts as empty until SetMcTable
    // finds an entry for it.
    m_vecorCheckStatus.fill(csNoData);
}

int SavedataListMenu::SlotFromEntryName(const char* name) {
    // The length is bounded by the field size, so a name that fills the field without a terminator
    // is not read past its end.
    const size_t n = strnlen(name, sizeof(sceMcTblGetDir::EntryName));
    if (n < 2) return -1;
    const char a = name[n - 2], b = name[n - 1];
    if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
    const int slot = (a - '0') * 10 + (b - '0');
    return slot < SLOT_NUM ? slot : -1;
}

void SavedataListMenu::SetMcTable(const sceMcTblGetDir* top, int num, int recent_idx) {
    m_numValidSaveData = num;
    m_idxSelected = 0;
    // With no entries the queue stays empty, so IsRemainLoadRequest is false and GetNextLoadTarget
    // must not be called.
    if (num <= 0 || !top) return;
    // The queue's front is the read in flight: none yet, whichever entry
    // comes first, so that the first slot queued is read, not taken as read.
    m_deqLoadRequest.push_back(-1);
    // Entries that name no slot are left out: they cannot be one of ours.
    auto take = [&](const sceMcTblGetDir& e) {
        const int slot = SlotFromEntryName(e.EntryName);
        if (slot < 0) return -1;
        m_deqLoadRequest.push_back(slot);
        m_vecorCheckStatus[slot] = csWaitLoading;
        m_vectorModifiedTime[slot] = e._Modify;
        return slot;
    };
    if (recent_idx >= 0 && recent_idx < num && SlotFromEntryName(top[recent_idx].EntryName) >= 0) {
        const int slot = take(top[recent_idx]);
        m_idxSelected = slot;
        // Rounds down to the first slot of a group of four: slot 9 gives a window starting at 8.
        m_idxStartViewPlate = slot / VIEW_NUM * VIEW_NUM;
    }
    for (int i = 0; i < num; i++)
        if (i != recent_idx) take(top[i]);
    SortLoadRequest();
}

// Reorders the waiting reads behind the front one: the selected slot, then the slots in view from
// top to bottom, then the rest by distance from the cursor. With slot 9 selected and the window at
// 8, the queue -1, 20, 3, 10, 9, 8 becomes -1, 9, 8, 10, 3, 20.
void SavedataListMenu::SortLoadRequest() {
    if (m_deqLoadRequest.empty()) return;
    const int kept = m_deqLoadRequest.front();
    m_deqLoadRequest.pop_front();
    auto it = std::find(m_deqLoadRequest.begin(), m_deqLoadRequest.end(), m_idxSelected);
    const bool found = it != m_deqLoadRequest.end();
    if (found) m_deqLoadRequest.erase(it);
    std::vector<SortValue, NR::ZuMallocAllocator<SortValue>> values;
    values.reserve(m_deqLoadRequest.size());
    for (int slot : m_deqLoadRequest) {
        const bool in_view = slot >= m_idxStartViewPlate && slot < m_idxStartViewPlate + VIEW_NUM;
        values.push_back({in_view ? slot - m_idxStartViewPlate : FAR_PRIORITY + std::abs(m_idxSelected - slot), slot});
    }
    // A stable sort keeps slots at equal distance, such as 4 and 14 around 9, in their queued
    // order, so repeated sorting does not swap them.
    std::stable_sort(values.begin(), values.end());
    m_deqLoadRequest.clear();
    for (const SortValue& v : values) m_deqLoadRequest.push_back(v.index);
    if (found) m_deqLoadRequest.push_front(m_idxSelected);
    m_deqLoadRequest.push_front(kept);
}

// Ends the read at the front and returns its slot, or -1 for an empty queue or the idle marker.
// The slot becomes csLoaded here, so another result, such as csFileBroken, has to be set after
// this call.
int SavedataListMenu::FinishLoadOne() {
    if (m_deqLoadRequest.empty()) return -1;
    const int slot = m_deqLoadRequest.front();
    m_deqLoadRequest.pop_front();
    if (slot < 0) return -1;
    m_vecorCheckStatus[slot] = csLoaded;
    return slot;
}

SavedataListMenu::CheckStatus SavedataListMenu::GetFileStatus(int id) const {
    return id >= 0 && id < SLOT_NUM ? m_vecorCheckStatus[id] : csNoData;
}

void SavedataListMenu::SetFileStatus(int id, CheckStatus status) {
    if (id < 0 || id >= SLOT_NUM) return;
    m_vecorCheckStatus[id] = status;
    // A slot set to loaded needs no further read, so its waiting request is dropped.
    if (status != csLoaded) return;
    auto it = std::find(m_deqLoadRequest.begin(), m_deqLoadRequest.end(), id);
    if (it != m_deqLoadRequest.end()) m_deqLoadRequest.erase(it);
}

// Stores what the plate shows but leaves the slot's status alone; the values appear once the
// status is csLoaded.
void SavedataListMenu::SetDispData(int id, const SlgMcCurrentFileType& file) {
    if (id < 0 || id >= SLOT_NUM) return;
    PanelDispData& d = m_vectorPanelDispData[id];
    d.system = file.savedata.system;
    const SlgWorldmapSaveData& wmap = file.savedata.world;
    d.month = static_cast<u8>(wmap.month);
    d.date = static_cast<u8>(wmap.day);
    d.day_type = static_cast<u8>(wmap.week);
    d.is_2nd = file.header.is_2nd != 0;
}

void SavedataListMenu::SetModifiedTime(int id, const sceMcStDateTime& time) {
    if (id >= 0 && id < SLOT_NUM) m_vectorModifiedTime[id] = time;
}

Menu::ResultType SavedataListMenu::Update() {
    // Sorted on each update because the cursor and the window may have moved since the last one.
    SortLoadRequest();
    const u16 rep = gPadRepeat(0);
    if (rep & PAD_UP) {
        m_idxSelected = m_idxSelected == 0 ? SLOT_NUM - 1 : m_idxSelected - 1;
        gSoundSECall(SE_CURSOR);
    } else if (rep & PAD_DOWN) {
        m_idxSelected = m_idxSelected == SLOT_NUM - 1 ? 0 : m_idxSelected + 1;
        gSoundSECall(SE_CURSOR);
    } else if (rep & PAD_RIGHT) {
        // Left and right move the cursor and the window together by four and wrap: cursor 50 in
        // window 48 goes to cursor 2 in window 0.
        m_idxSelected += VIEW_NUM;
        if (m_idxSelected >= SLOT_NUM) m_idxSelected -= SLOT_NUM;
        m_idxStartViewPlate += VIEW_NUM;
        if (m_idxStartViewPlate >= SLOT_NUM) m_idxStartViewPlate -= SLOT_NUM;
        gSoundSECall(SE_CURSOR);
    } else if (rep & PAD_LEFT) {
        m_idxSelected -= VIEW_NUM;
        if (m_idxSelected < 0) m_idxSelected += SLOT_NUM;
        // A window starting at 1 to 3 has less than a full page above it, so it stops at the top
        // instead of wrapping to the end.
        if (m_idxStartViewPlate >= 1 && m_idxStartViewPlate <= 3) {
            m_idxStartViewPlate = m_idxSelected = 0;
        } else {
            m_idxStartViewPlate -= VIEW_NUM;
            if (m_idxStartViewPlate < 0) m_idxStartViewPlate += SLOT_NUM;
        }
        gSoundSECall(SE_CURSOR);
    }
    if (gPadPushF(0, 0)) {
        const CheckStatus s = m_vecorCheckStatus[m_idxSelected];
        // An empty or broken slot in load mode changes the sound, yet typeEnter is still returned;
        // the caller has to check GetFileStatus before loading.
        gSoundSECall(!m_bSaveMode && (s == csNoData || s == csFileBroken) ? SE_REFUSE : SE_DECIDE);
        UpdateScroll();
        return typeEnter;
    }
    if (gPadPushF(0, 1)) {
        gSoundSECall(SE_CANCEL);
        return typeCancel;
    }
    UpdateScroll();
    return typeRunning;
}

void SavedataListMenu::Draw() { SlgCalendar_Update(); }

void SavedataListMenu::UpdateScroll() {
    // Moves the window just far enough to hold the cursor: with the cursor at 10 and the window at
    // 5, it starts at 7. The limit of 48 below keeps four real slots in view.
    if (m_idxSelected < m_idxStartViewPlate) m_idxStartViewPlate = m_idxSelected;
    if (m_idxSelected > m_idxStartViewPlate + VIEW_NUM - 1) m_idxStartViewPlate = m_idxSelected - (VIEW_NUM - 1);
    m_idxStartViewPlate = std::min(m_idxStartViewPlate, SLOT_NUM - VIEW_NUM);
    UpdatePanel();
    m_ScrollBar.SetDisplayFlag(true);
    m_ScrollBar.SetButtonPosition(m_idxStartViewPlate, SLOT_NUM);
}

void SavedataListMenu::SetActivePlate(int active) {
    int y = PLATE_TOP;
    for (int i = 0; i < VIEW_NUM; i++) {
        NotePlateMenu& p = m_Note[i];
        const int s = m_idxStartViewPlate + i;
        p.SetPosition(0, y);
        p.SetDisplayFlag(true);
        // Plates are reused for other slots as the window moves, so the mark of a cleared game is
        // taken off before the slot's own data may set it again.
        p.SetClearDataMode(false);
        char num[16], line[GMc::Menu::STR_MAX + 1];
        zulibc::sprintf(num, "%02d", s);
        const CheckStatus status = s < SLOT_NUM ? m_vecorCheckStatus[s] : csNoData;
        switch (status) {
            case csNoData:
            case csNowLoading:
            case csWaitLoading:
            case csFileBroken: {
                const int msg = status == csNoData         ? MSG_NO_DATA
                                : status == csNowLoading   ? MSG_CHECKING
                                : status == csWaitLoading  ? MSG_UNCHECKED
                                                           : MSG_BROKEN;
                zulibc::sprintf(line, GMcMsgGet(msg), num);
                p.SetMessageLine(0, line);
                for (int l = 1; l < 4; l++) p.SetMessageLine(l, "");
                p.SetDisplayStyle(status == csNoData ? NotePlateMenu::dsCenter : NotePlateMenu::dsHalf);
                p.SetCalendarFlag(false);
                break;
            }
            case csLoaded: {
                const PanelDispData& d = m_vectorPanelDispData[s];
                // Play time is in seconds: 7384 gives 002, 03 and 04 for hours, minutes and
                // seconds.
                const u_int sec = d.system.playtime.sec;
                p.SetDisplayStyle(NotePlateMenu::dsAll);
                zulibc::sprintf(line, "%02d\x81\x46\x82\x6B\x82\x96%02d %03d\x81\x46%02d\x81\x46%02d", s,
                                static_cast<int>(d.system.player_level), static_cast<int>(sec / 3600),
                                static_cast<int>(sec / 60 % 60), static_cast<int>(sec % 60));
                p.SetMessageLine(0, line);
                char text[MSG_STRING_MAX];
                if (d.system.chapter_flag == CLEAR_CHAPTER) {
                    Mc2DiscMessage(text, MSG_TYPE_CHAPTER, CLEAR_CHAPTER);
                    p.SetMessageLine(1, text);
                    p.SetMessageLine(2, "------");
                    p.SetClearDataMode(true);
                } else {
                    Mc2DiscMessage(text, MSG_TYPE_PLACE, d.system.map_name_message_id);
                    p.SetMessageLine(1, text);
                    Mc2DiscMessage(text, MSG_TYPE_CHAPTER, d.system.chapter_flag);
                    p.SetMessageLine(2, text);
                }
                GMc::Util::DateTimeToStr(line, m_vectorModifiedTime[s]);
                p.SetMessageLine(3, line);
                p.SetCalendarFlag(true);
                p.SetCalendar(d.month, d.date, d.day_type);
                if (d.is_2nd) p.SetClearDataMode(true);
                break;
            }
        }
        p.SetPlateSizeFlag(i == active);
        y += i == active ? PLATE_LARGE_H : PLATE_SMALL_H;
    }
}

}  // namespace GMc2
