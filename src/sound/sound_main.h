// Sound client: the EE side of the IOP sound driver.
//
// Every request becomes a 16-byte command in this frame's block; once a frame
// the block goes to the driver (remote-call server 0) by one no-wait call, and
// the driver's 64-byte reply tells the next frames how its memory blocks,
// streams and voice-transfer blocks stand. On top of the link: streams on
// three channels, effects from banks in nine memory blocks, volumes, one timed
// effect fade-out, bank loading with the EE's own view of each block, and
// voice data sent by DMA into five transfer blocks.
#pragma once
#include "platform/ee/ee_sif_rpc.h"
#include "zu/zu_types.h"

// ---- Link ------------------------------------------------------------------------
enum eCom : u_int {
    SD_COM_SET_PATH = 0,
    SD_COM_SET_COM = 1,
};
enum : u_int {
    SD_COM_SET_PATH_OK = 2,
    SD_COM_SET_COM_OK = 3,
};

constexpr int SD_QUEUE_MAX = 64;
constexpr u_char SD_FLAG_MAY_SEND = 0x02;

// One command; the driver reads the first four words.
struct NHQ {
    u_int m_uiComandetc;      // opcode and target
    u_int m_uiAudioetc;       // volumes, pan, fade time
    u_int m_uiMemBlocketc;    // channel or memory block, with extra fields
    u_int m_uiNANIKA;         // extra word
    u_int m_Damy[12];
};
static_assert(sizeof(NHQ) == 64);

// A command block; what is sent is its first 64 + 64 x count bytes.
struct NHSENDDATA {
    u_int m_uiNowComNum;
    u_int m_uiDamy[3];
    u_int m_uiDamyrokyon[12];
    NHQ m_strNHQ[SD_QUEUE_MAX];
};
static_assert(sizeof(NHSENDDATA) == 4160);
static_assert(offsetof(NHSENDDATA, m_strNHQ) == 64);

// The driver's reply.
struct NHRECRESULT {
    u_int m_uiRecResult;                    // 2 path accepted, 3 command block taken
    u_int m_uistrLoadStetas[3];             // the driver's memory-block labels
    u_int m_uiStrStetas;                    // stream status byte per channel
    u_int m_uiIopEESoundDataTransRecAdd;    // IOP address of the voice-transfer area
    u_int m_uiIopEESdDOpneInfo[5];          // open state of each transfer block
    u_int m_uiIopSysQUseNo;                 // use of the driver's command queue
    u_int m_uiDamyt[3];
    u_int m_uiIopMovieBufAddres;            // IOP address of the movie sound buffer
};
static_assert(sizeof(NHRECRESULT) == 64);
static_assert(offsetof(NHRECRESULT, m_uiStrStetas) == 16);
static_assert(offsetof(NHRECRESULT, m_uiIopEESdDOpneInfo) == 24);
static_assert(offsetof(NHRECRESULT, m_uiIopSysQUseNo) == 44);
static_assert(offsetof(NHRECRESULT, m_uiIopMovieBufAddres) == 60);

struct NHSENDRESULT {
    NHSENDDATA m_strNHSendData;   // the block being filled this frame
    NHSENDDATA m_strNHCallData;   // the block handed to the driver
    u_int m_uiCom;                // remote function
    u_int m_uiMode;               // call mode
    u_int m_uiDamy1;
    sceSifEndFunc m_pvEndFunc;
    void* m_pvEndFuncParam;
    u_int m_uiDamy2[3];
};

struct alignas(64) NHCOMMUNICATE {
    NHSENDRESULT m_strNHSendResult;
    alignas(64) NHRECRESULT m_strNHRecResult;
    void* m_vpRecAdres;
    void* m_vpSendAdres;
    u_int m_uiSendDataSize;
    u_int m_uiRecDataSize;
    u_char m_ucCommuniStetasFlag;           // bit 1: the link may send
    u_int m_uistrLoadStetEeLook[3];         // the EE's memory-block labels
    u_int m_uiLoadBlockOneLastLoadVari;     // eSD_LOADBLOCK_ONE_LAST_LOAD_VARIETY
};

// ---- Streams, effects, volumes ------------------------------------------------------
enum eSTR_CHANNEL {
    VOICE_CH = 0,
    BGM_0_CH = 1,
    BGM_1_CH = 2,
    STR_CHANNEL_MAX = 3,
};

constexpr int SD_STR_STETAS_STANDBY = 2;   // stream status: waiting in standby
constexpr int SD_PAN_CENTRE = 63;

struct NHAUDIO_T {
    u_char m_ucstrStrMVol[STR_CHANNEL_MAX];   // master volume of each stream channel
    u_char m_ucSeMVol;                        // effect master volume
    signed char m_cSteMono;                   // output mode
    u_int m_uistrStrNowPlayBgmNo[STR_CHANNEL_MAX];   // stream last started on each channel
};

struct NHSEFADE {
    signed char m_cPlayStop;     // 1 while fading
    u_int m_uiCollNo;            // effect number
    int m_iVol;                  // current volume
    int m_iFadeTime;             // steps left
    signed char m_cSendFadeQNum; // volume steps per update
    int m_iSendFrameCount;       // frames until the next update
    int m_iSendFrameTime;        // frames between updates
    float m_fAllCounter;         // accumulated seconds
};

// ---- Banks and voice transfer ---------------------------------------------------------
enum eVAB_BLOCK_VARIETY {
    eVAB_BLOCK_JYOCYUU_DEF = 0,     // the resident bank
    eVAB_BLOCK_YOMIKAE_IBENT = 1,   // an event bank
    eVAB_BLOCK_YOMIKAW_DEF_1 = 1,   // replaceable blocks for enemy and attack banks
    eVAB_BLOCK_YOMIKAW_DEF_2,
    eVAB_BLOCK_YOMIKAW_DEF_3,
    eVAB_BLOCK_YOMIKAW_DEF_4,
    eVAB_BLOCK_YOMIKAW_DEF_5,
    eVAB_BLOCK_YOMIKAW_DEF_6,
    eVAB_BLOCK_YOMIKAW_DEF_7,
    eVAB_BLOCK_YOMIKAW_DEF_8,
    eVAB_BLOCK_MAX,
};

// Size kind carried by a close command.
enum eVAB_BLOCK_SIZE_VARIETY {
    eVAB_BLOCK_SIZE_JYOCYUU = 0,
    eVAB_BLOCK_SIZE_YOMIKAE_ENEMY = 1,
    eVAB_BLOCK_SIZE_YOMIKAE_IBENT = 2,
};

enum eSD_LOADBLOCK_ONE_LAST_LOAD_VARIETY {
    eSD_LOADBLOCK_ONE_LAST_NONE = 0,
    eSD_LOADBLOCK_ONE_LAST_IBENT = 1,
    eSD_LOADBLOCK_ONE_LAST_ENEMY_OR_ATTA = 2,
    eSD_LOADBLOCK_ONE_LAST_SPECIAL_ATTA = 3,   // never set
};

enum eLoadMissVariety {
    NO_VAB = 10,
    IBENT_MISS_OTHER_IBENT = 11,
    IBENT_MISS_ENEMY_OR_ATTA = 12,
    ENEMY_OR_ATTA_MISS_IBENT = 13,
    ENEMY_OR_ATTA_MISS_FULL = 14,
    MISS_STAY_BLOCK = 15,
    ENEMY_OR_ATTA_MISS_CHOOSE = 16,
    ENEMY_OR_ATTA_MISS_RESERVE = 17,
    ENEMY_OR_ATTA_MISS_IBENT_OPEN = 18,
    ENEMY_OR_ATTA_MISS_ENEMY_OPEN = 19,
    IBENT_CLOSING = 20,
    ENEMY_CLOSING = 21,
};

// Memory-block labels: a bank number, or one of these states.
constexpr u_int SD_LABEL_RESET = 1019;       // waiting for the driver to report the block empty
constexpr u_int SD_LABEL_LOAD_WAIT = 1020;   // load queued while the block is still being closed
constexpr u_int SD_LABEL_CLOSING = 1021;
constexpr u_int SD_LABEL_LOADING = 1022;
constexpr u_int SD_LABEL_EMPTY = 1023;

constexpr int SD_BANK_MAX = 125;
constexpr int SD_TRANS_BLOCK_MAX = 5;
constexpr u_int SD_TRANS_BLOCK_SIZE = 30720;
constexpr u_int SD_QUEUE_USE_LIMIT = 85;

struct NHVAGINFO {
    u_int uiMaxCallNo;
    u_int uiMinCallNo;
    u_int uiHDSectaNo;   // position in the driver's data file
};
extern const NHVAGINFO g_sstrstrNHVagInfo[SD_BANK_MAX];

// Transfer block states besides a character id with bit 31 (transferred,
// waiting for the driver to open it) or bit 30 (open) set.
constexpr int SD_TRANS_FREE = -1;
constexpr int SD_TRANS_CLOSING = -2;
constexpr int SD_TRANS_DMA = -4;
constexpr u_int SD_TRANS_WAIT_OPEN = 0x80000000u;
constexpr u_int SD_TRANS_OPEN = 0x40000000u;

struct NHEELOAD_WAIT {
    u_int m_uiCharaID;
    u_int m_uiTransEeAdres;
    u_int m_uiCloseWaitBlockNo;
};

struct NHEELOAD_IOPINFO {
    u_int m_uistrTransIopAdd[SD_TRANS_BLOCK_MAX];
    int m_uistrTransIopInfo[SD_TRANS_BLOCK_MAX];
};

struct NHEELOAD_DINFO {
    int m_iDmaQueueID;
    u_int m_uiCharaID;
    u_int m_uiTargetLoadBlockNo;
};

struct NHEELOAD_INFO {
    u_int m_uiNowDmaFinWaitNum;     // DMAs in flight
    u_int m_uiNowDmaStartWaitNum;   // transfers waiting for their block
    u_int m_uiIopTransBlockManag;   // next transfer block, round robin
    NHEELOAD_WAIT m_strNHEeLoadTransWaitQ[SD_TRANS_BLOCK_MAX];
    NHEELOAD_IOPINFO m_strNHEeLoadTransIopInfo;
    NHEELOAD_DINFO m_strstrNHEeLoadTransDInfo[SD_TRANS_BLOCK_MAX];
};

// ---- Link functions -----------------------------------------------------------------
int Sd_Init_EESound();
// Forgets the client and all state (the link is closed until the next init).
void Sd_Quit_EESound();
void Sd_InitCommunicate(NHCOMMUNICATE* area);
int Sd_BindRpc(sceSifClientData* client);
int Sd_SetPath(NHCOMMUNICATE* area, sceSifClientData* client, char* path);
int Sd_QueueIn(NHCOMMUNICATE* area, u_int com, u_int audio, u_int block, u_int extra);
int Sd_QueueOut();
int Sd_CallIopFunc(sceSifClientData* client, NHCOMMUNICATE* area);
void Sd_SendPathdEndFunc(void* param);
void Sd_SendComandEndFunc(void* param);
int Sd_MainFunc();
void Sd_AllSeOff();
void Sd_AllStreamOff();
void Sd_AllSoundOff();
void Sd_Reset();
int Sd_CheckResetPermit();
void Sd_SetIopDebugMes(int on);
void Sd_SetReverb(int type, int depth);
void Sd_SetMedia(int media);
NHCOMMUNICATE* Sd_GetNHComuniAdres();
u_int Sd_GetIopMovieBufAddres();

// ---- Streams ------------------------------------------------------------------------
int Sd_PlayStream(u_int call, int ch, int vol, int standby);
int Sd_PlayStream_Pan(u_int call, int ch, int vol, int pan, int standby);
int Sd_StopStream(int ch, int fade);
int Sd_PauseStream_Ch_Fade(int ch, int fade);
int Sd_PauseKaijyoStream_Ch_Fade(int ch, int fade, int vol);
int Sd_GetStreamStetas(int ch);
int Sd_StandbyOffStream(int ch);
int Sd_SetStrFade(int ch, int fade, int lvol, int rvol);
int Sd_CheckStrChannelNo(int ch);
int Sd_CheckStrCollNo(u_int call);

// ---- Master volumes and output ----------------------------------------------------------
void Sd_SetStrMVol(int ch, int m);
int Sd_GetStrMVol(int ch);
int Sd_SetStrMVolAndChangePlayStrVol(int ch, int m);
int Sd_ChangeStreamVol2(int ch, int vol);
void Sd_SetSeMVol(int m);
int Sd_GetSeMVol();
int Sd_SetSeMVolAndChangePlaySeVol(int m);
int Sd_ChangeSeVol2();
int Sd_SetSteMono(int mode);
int Sd_GetSteMono();
int Sd_InitAudio();
int Sd_InitSeFade();

// ---- Effects ----------------------------------------------------------------------------
int Sd_PlaySe(u_int se, int vol);
int Sd_PlaySe_Pan(u_int se, int vol, int pan);
int Sd_StopSe(u_int se);
int Sd_ChangeSeVol(int vol, u_int se);
int Sd_ChangeSeVol3(int vol, u_int se);
int Sd_FadeOutSe(u_int se, int time);
void Sd_CheckSeFadeOutStart();
int Sd_CheckSeFadeOutFin(u_int se);

// ---- Volume formulas ----------------------------------------------------------------------
int Sd_GetPlayVol_Str(int ch, int vol);
int Sd_GetEachStrVol(int vol, u_int call);
int Sd_GetPlayVol_JustVariety(u_int se, int vol);
int Sd_GetPlayVol_SeSys(int vol);
int Sd_GetPlayVol_SeVoice(int vol);
int Sd_GetPlayVol_SeGame(int vol);
void Sd_GetLRVolFromPanVol(int pan, int vol, int* lvol, int* rvol);

// ---- Banks ------------------------------------------------------------------------------
int Sd_LoadSe(int block, int bank);
int Sd_CloseVagChooseBlock(int block, int size);
int Sd_CloseVag_EnemyAll();
int Sd_CloseVag_Ibent_Map();
int Sd_CheckNormalLoadFin(int block, int bank);
int Sd_CheckNormalLoadProcess();
int Sd_GetVagLabel_ChooseBlock(int block, u_int* label);
void Sd_SetLoadStet(int block, u_int label, u_int* words);
u_int Sd_CheckUwagaki(int block);
int Sd_GetMemoryBlockNo_FromCallNo(u_int se, int* block);
int Sd_GetSeMaxMinCallNo(int bank, u_int* max, u_int* min);
int Sd_TESTLOAD_EE(int block, u_int call);
void Sd_CheckNormalLoadStet();

// ---- Voice transfer -------------------------------------------------------------------------
int Sd_TransSdData_ToIOP(void* data, u_int chara);
int Sd_PlayEETrans(u_int call, int vol);
int Sd_CloseVagChooseMikataBlock(int block);
int Sd_CheckDmaAndOpenFin(int block, u_int chara);
int Sd_GetMikataLoadBlockNo_FromCollNo(u_int call);
int Sd_GetMikataLoadCharaID_FromBlockNo(int block);
int Sd_CheckIopFreeTransBlock_ChoseBlock(int block);
void Sd_InitEESoundLoadTrans_Info();
void Sd_InitEESoundLoadTrans_Adres();
int Sd_CheckEETransProcess();
void Sd_CheckEETransIopJyoukyou();
void Sd_CheckEETransDmaFin_All();
int Sd_CheckEETransDmaStart_All();
void Sd_CheckEETransLoadStet();
