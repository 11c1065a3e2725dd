// Card controllers of this product's saves: each holds one file image with
// its icon and icon description, starts one card operation at a time and
// advances it once a frame (Update). A step clears the result, requests, and
// then calls Update every frame until IsStable; the result is then 1 or the
// card layer's negative code.
#pragma once
#include "platform/mc/libmc.h"
#include "src/game/mc/g_mc2_file.h"
#include "zu/mc/zu_mc.h"

namespace GMc2 {

class McControllerBase {
public:
    virtual ~McControllerBase() {}
    virtual void Update() = 0;
    virtual char* GetPrefix() = 0;
    virtual int GetSaveFileID() const = 0;
    virtual void SetSlotNumber(int idx) = 0;
};

struct UnionDefsVELL2 {};
struct UnionDefsVELL2Suspend {};

template <class Union, class FileType, class Icon, unsigned N>
class McController : public McControllerBase {
public:
    typedef void (McController::*FuncType)();

    McController();
    ~McController() override;

    void Update() override;
    void SetSlotNumber(int idx) override { m_idxSlot = idx; }
    virtual char* GetSearchPrefix() = 0;
    virtual void MakeIconSys() = 0;
    virtual void SetSaveData(const FileType& r_data);
    virtual void SetIconData(const Icon& r_icon);
    virtual int GetSlotNumber() const { return m_idxSlot; }
    virtual int GetSaveFileNum() const { return m_numSaveFile; }
    virtual int GetMostRecentryIndex() const { return m_idxMostRecently; }
    virtual sceMcTblGetDir* GetMcTablePtr() const { return m_ptblDirInfo; }
    virtual const sceMcStDateTime& GetModifiedTime() const { return m_timeLastAccess; }

    bool IsStable() const { return !m_pFunc || m_pFunc == &McController::Stable; }
    int GetLastErrorCode() const { return m_LastResultErrorCode; }
    void ClearLastErrorCode() { m_LastResultErrorCode = 0; }

    void RequestSearchFiles();
    void RequestCheckUnformatedCard();
    void RequestLoadFile();
    void MakeSaveInfo();
    void RequestWriteFile();
    int GetNeedSize();
    void RequestFormat();
    void RequestChangeAttribute_OR(u_short bits);

    // States; a step starts a card check by making RequestCheckCard the state.
    void Stable() {}
    void RequestCheckCard();
    void WaitCheckCard();
    void WaitSearchFiles();
    void WaitLoadFile();
    void WaitWriteFile();
    void WaitFormat();
    void WaitCheckUnformatedCard();

    struct CardInfo {
        zuMcInfo* info;
        zuPadSlot slot;
        int type, free, format;
        zuMcResult result;
    };

    alignas(16) FileType m_SaveData;
    Icon m_IconData;
    sceMcIconSys m_IconSys;
    FuncType m_pFunc;
    zuMcFile m_File;
    zuMcFileData m_FileData[3];
    CardInfo m_CardInfo;
    int m_LastResultErrorCode;
    int m_idxSlot;
    int m_numSaveFile;
    int m_idxMostRecently;
    int m_numRemainRetry;
    sceMcStDateTime m_timeLastAccess;
    sceMcTblGetDir* m_ptblDirInfo;
    char m_strNameBuffer[256];

private:
    // The common start of every wait state: false while the operation runs.
    bool WaitResult();
    // The end of every wait state: the result buffer freed, back to idle.
    void Finish();
    void StartGetDir(FuncType wait);
};

class SaveLoadController : public McController<UnionDefsVELL2, SlgMcCurrentFileType, SlgMcIcon_, 80> {
public:
    SaveLoadController();
    ~SaveLoadController() override;
    char* GetPrefix() override;
    int GetSaveFileID() const override { return m_idSaveFile; }
    char* GetSearchPrefix() override;
    void MakeIconSys() override;

    char m_strFileName[64];
    int m_idSaveFile;
};

class SuspendResumeController : public McController<UnionDefsVELL2Suspend, SlgMcSuspendFileType, SlgMcIcon_, 80> {
public:
    SuspendResumeController();
    ~SuspendResumeController() override;
    char* GetPrefix() override;
    int GetSaveFileID() const override { return SLG_MC_SUSPEND_FILE_NO; }
    char* GetSearchPrefix() override;
    void MakeIconSys() override;

    char m_strFileName[64];
};

}  // namespace GMc2
