// Card operations of the earlier product's layer, each a short process of
// the NR framework: it polls the card library once a frame and, when done,
// sends its caller (the process running when it was created) one message of
// type G_MC_PROCESS_MESSAGE carrying a result word, then ends.
#pragma once
#include "platform/mc/libmc.h"
#include "src/nr/nr_helper.h"
#include "src/game/slg/mc/g_mc_file.h"
#include "zu/mc/zu_mc.h"

constexpr int G_MC_PROCESS_MESSAGE = 0x10080;

namespace GMc {
namespace Process {

// (no << 16) | (error & 0xFFFF): a card code and a number, slot or count.
int SetResult(int error, int no);
int GetResultError(int r);
int GetResultNo(int r);

// Step helpers of the layer's processes (card operations and menus): each
// step function enters with StepEnter, which gives the process's data, or
// null when the process does nothing this frame (paused); it then returns
// StepIdle.
template <class D>
D* StepEnter(NRProcessType* p, NRProcessProcType step, NR::ProcessHelper<D*>** h) {
    NRProcessSetProc(p, step);
    if (!NR::ProcessHelperPreExec(p, h)) return nullptr;
    return (*h)->GetData();
}
NRProcessStatType StepIdle(NRProcessType* p);
// The data of the first message of `type` from process `from` that came
// this frame.
bool StepMessage(NR::ProcessHelperBase* h, int type, int from, int* p_data);

// Every create function: true when the process was created; false when a
// process `id` exists or an argument is out of range.
namespace Check {
// (search code, port); *p_buf gets the card's record. An unformatted report
// is searched again up to twice.
bool CardInfo(int port, int id, int prio, zuMcInfo* p_buf);
// Whether a save fits on the card of slot `port` (0 or 1 only): (1, slot),
// or (-127 no card, -126 unusable, -124 unformatted, -123 too little room,
// slot). A card holding an earlier save counts as having room.
bool SavePossibility(int port, int id, int prio);
// Both slots, slot 2 first: slot 1's answer unless it has no usable card and
// slot 2 too little room (slot 2's answer); (-123, 2) when both lack room.
bool SavePossibility(int id, int prio);
}  // namespace Check

namespace Find {
// (1, number) for the first number after the start without a directory, or
// holding a save; (-119, -1) past 79 (99 is examined after 98); (code, 0)
// on a card error.
bool FirstFreeNo(int port, int id, int prio);
bool NextFreeNo(int port, int id, int prio, int no);
bool FirstExistNo(int port, int id, int prio);
bool NextExistNo(int port, int id, int prio, int no);
int GetCheckingNo();
const sceMcTblGetDir* LastFoundFileMcTbl();

namespace All {
// Lists every save directory of the slot: (1, count) or (code, 0). The
// table stays until the next Exec or FreeResult.
bool Exec(int port, int id, int prio);
int ResultNum();
const sceMcTblGetDir* Result(int i);
bool FreeResult();
}  // namespace All
}  // namespace Find

namespace Load {
// (1 or a failure code, no): -120 when the icon files have the wrong size,
// or the header's region, number, CRC-32 or MD5 do not match.
bool To(GMcFileType_* p_buf, int port, int id, int prio, int no);
// Into the card file buffer of g_mc_data.
bool Exec(int port, int id, int prio, int no);
// The header check of a loaded file requested as save `no`.
bool IsValidFile(const GMcFileType_* p_file, int no);
}  // namespace Load

namespace Save {
// Writes the card file buffer as save `no`, with header version 6 and the
// cleared-game flag: (save code, no).
bool Exec(int port, int id, int prio, int no, bool is_enable_overwrite);
// The same under the first free number: (code, number), or (-122, -1).
bool CreateNewFile(int port, int id, int prio);
}  // namespace Save

namespace Format {
bool Exec(int port, int id, int prio);   // (format code, port)
}  // namespace Format

}  // namespace Process
}  // namespace GMc
