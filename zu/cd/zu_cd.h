// The disc layer's requests. Each fills a job slot, queues it behind the
// others and wakes the disc job thread; it returns 1 when queued and 0 when
// refused (no free slot, or a queued job already uses the same result block).
// The caller's result block reads stts 0 until the job is done, then its final
// status (ZU_CD_STTS_*); the Block forms return only once their own job is
// done. Unless given, the access mode and device are the environment's.
#pragma once
#include "zu/cd/zu_cd_job.h"
#include "zu/cd/zu_cd_server.h"
#include "zu/cd/zu_cdfile.h"
#include "zu/zu_types.h"

int zuCdRead(ZU_FILE_DT file, void* buf, zuCdResult* result);
int zuCdBlockRead(ZU_FILE_DT file, void* buf, zuCdResult* result);
int zuCdRead2(ZU_FILE_DT file, void* buf, zuCdResult* result, u_int size, int offset);
int zuCdModeRead(ZU_FILE_DT file, void* buf, zuCdResult* result, u_int size, int offset, int a_mode,
                 int a_device, int block);
int zuCdSectRead(int sector, int size, void* buf, zuCdResult* result);
int zuCdSectBlockRead(int sector, int size, void* buf, zuCdResult* result);

int zuCdSeek(ZU_FILE_DT file, zuCdResult* result);
int zuCdBlockSeek(ZU_FILE_DT file, zuCdResult* result);
int zuCdModeSeek(ZU_FILE_DT file, zuCdResult* result, int offset, int a_mode, int a_device, int block);
int zuCdSectSeek(int sector, zuCdResult* result);
int zuCdSectBlockSeek(int sector, zuCdResult* result);

int zuCdStandby(zuCdResult* result);
int zuCdBlockStandby(zuCdResult* result);
int zuCdModeStandby(zuCdResult* result, int block);
int zuCdStop(zuCdResult* result);
int zuCdBlockStop(zuCdResult* result);
int zuCdModeStop(zuCdResult* result, int block);
int zuCdPause(zuCdResult* result);
int zuCdBlockPause(zuCdResult* result);
int zuCdModePause(zuCdResult* result, int block);

int zuCdSearchFile(const char* name, sceCdlFILE* cdl, zuCdResult* result);
int zuCdBlockSearchFile(const char* name, sceCdlFILE* cdl, zuCdResult* result);
int zuCdModeSearchFile(const char* name, sceCdlFILE* cdl, zuCdResult* result, int block);

// Jobs queued or running; 0 once the last job's completion function has run.
int zuCdCheckBusy();
