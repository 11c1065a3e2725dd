// The 52-slot list of game saves on the save and load screens: four note
// plates of the slots in view (the one under the cursor large), a scroll
// bar, and the queue of slots whose records still have to be read from the
// card, kept so that the slot under the cursor and the visible ones come
// first.
#pragma once
#include "src/game/g_message.h"
#include <array>
#include <deque>

#include "platform/mc/libmc.h"
#include "src/game/mc/g_mc2_screen.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/nr/nr_allocator.h"

namespace GMc2 {

class SavedataListMenu : public Menu {
public:
    static constexpr int SLOT_NUM = 52;
    static constexpr int VIEW_NUM = 4;

    enum CheckStatus { csNoData = 0, csNowLoading = 1, csWaitLoading = 2, csLoaded = 3, csFileBroken = 4 };

    struct PanelDispData {
        SlgSystemData system;
        u8 month, date, day_type;
        int32_t is_2nd;
    };

    struct SortValue {
        int priority;
        int index;
        bool operator<(const SortValue& r) const { return priority < r.priority; }
    };

    SavedataListMenu(bool is_save_mode, int selected_idx);
    ResultType Update() override;
    void Draw() override;

    void SetMcTable(const sceMcTblGetDir* top, int num, int recent_idx);
    void SetDispData(int id, const SlgMcCurrentFileType& file);
    void SetModifiedTime(int id, const sceMcStDateTime& time);
    CheckStatus GetFileStatus(int id) const;
    void SetFileStatus(int id, CheckStatus status);
    int GetSelected() const { return m_idxSelected; }

    bool IsRemainLoadRequest() const { return !m_deqLoadRequest.empty(); }
    int GetNextLoadTarget() const { return m_deqLoadRequest.front(); }
    int FinishLoadOne();
    void CancelLoad() { m_deqLoadRequest.push_front(-1); }
    void SortLoadRequest();

    void UpdateScroll();
    void UpdatePanel() { SetActivePlate(m_idxSelected - m_idxStartViewPlate); }
    void SetActivePlate(int idx);

    // The slot a card entry names by its last two characters, or -1 when
    // they are not two digits of a slot from 00 to 51.
    static int SlotFromEntryName(const char* name);

    int m_bSaveMode;
    int m_idxSelected;
    int m_idxStartViewPlate;
    int m_numValidSaveData;
    std::deque<int, NR::ZuMallocAllocator<int>> m_deqLoadRequest;
    std::array<CheckStatus, SLOT_NUM> m_vecorCheckStatus;
    std::array<PanelDispData, SLOT_NUM> m_vectorPanelDispData;
    std::array<sceMcStDateTime, SLOT_NUM> m_vectorModifiedTime;
    ScrollBar m_ScrollBar;
    NotePlateMenu m_Note[VIEW_NUM] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
};

// A message of the disc's tables; a missing one is an empty line.
void Mc2DiscMessage(char (&out)[MSG_STRING_MAX], int type, int id);

}  // namespace GMc2
