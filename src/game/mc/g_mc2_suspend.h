// The summary of a suspend save before it is resumed: its screen picture in
// sepia, blurred at first and sharpening, then a plate with the save's
// details and a question. Square held hides plate and question.
#pragma once
#include "platform/mc/libmc.h"
#include "platform/pkt/libpkt.h"
#include "src/game/mc/g_mc2_screen.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/nr/nr_autoptr.h"

namespace GMc2 {

class SuspenddataDisplayMenu : public Menu {
public:
    static constexpr int BLUR_START = 50;
    static constexpr float PLATE_DELAY = 0.5f;

    explicit SuspenddataDisplayMenu(SlgMcSuspendFileType* file_data_ptr);
    ~SuspenddataDisplayMenu() override;
    ResultType Update() override;
    void Draw() override;
    void SetPanelInfo();
    void ResetPanelInfo();
    void ResetDialog();
    void SetModifiedTime(const sceMcStDateTime& time) { m_ModifiedTime = time; }
    // Luminance i to colour: red i + 30, green i, blue i - 30, clamped.
    static void CallbackFunc_AlphaToSepia(void* clut_table_ptr, void* udata);

    int m_idxSelected;
    int m_numBlur;
    float m_fCounter;
    sceMcStDateTime m_ModifiedTime;
    SlgMcSuspendFileType* m_pSaveData;
    NR::AutoPtr<DialogMenu> m_apDialog;
    NotePlateMenu m_Note;

private:
    void ShowPanel(bool show);
};

// Turns a locked 320 × 224 temporary texture into the sepia picture of the
// 8-bit luminance `image` (71,680 bytes in the engine's address space).
void Mc2SepiaPicture(u_int tex, const u_char* image);
// Pops the render context as gRcPkPop does, then masks Z writes again: the
// card screens' frozen frame lies in the Z buffer's memory.
void Mc2PkPopZMasked(sceVif1Packet* pk);

}  // namespace GMc2
