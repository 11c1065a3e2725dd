// A stream movie file (a program stream) through the player's paths without
// its threads: demultiplexed from the read ring into the video input ring and
// a PCM and an ADPCM audio channel, ADPCM decoded, PCM sent to the IOP, and
// the video decoded from the to-IPU chain into a frame slot.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "platform/ipu/libmpeg.h"
#include "src/pss/pss_work.h"

namespace {

alignas(64) PssCommonWork work;

// No thread to wait for: the chain gets what the ring holds, and an empty
// ring ends the picture.
int nodata(sceMpeg*, sceMpegCbData*, void* data) {
    ViBuf* f = static_cast<ViBuf*>(data);
    viBufAddDMA(f);
    return 0;
}

// Puts input into the read ring up to its free space; the bytes taken.
size_t fill(ReadBuf* rb, const uint8_t* data, size_t size) {
    size_t n = 0;
    u8* p = nullptr;
    for (int free; n < size && (free = readBufBeginPut(rb, &p)) > 0;) {
        const size_t run = static_cast<size_t>(readBufGetPutSize(rb, free));
        const size_t take = size - n < run ? size - n : run;
        std::memcpy(p, data + n, take);
        n += static_cast<size_t>(readBufEndPut(rb, static_cast<int>(take)));
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PssSetWorkAddress(&work);
    PssSetAudioType(0, 1);
    PssSetAudioType(1, 2);
    PssCommonWork* w = &work;
    readBufCreate(&w->readBuf);
    sceMpegInit();
    videoDecCreate(&w->videoDec, w->mpegWork, PSS_MPEG_WORK, w->viBufData, w->viBufTag, PSS_VI_BLOCKS, w->timeStamp,
                   PSS_N_TS);
    sceMpegAddCallback(&pss_mpeg, sceMpegCbNodata, nodata, &w->videoDec.vibuf);
    audioDecInit();
    audioDecCreate(&w->audioDecs[0], 0, w->adpcmBuff[0], PSS_ADPCM_BUF, w->audioBuff[0], PSS_AUDIO_BUF, PSS_IOP_AUDIO);
    audioDecCreate(&w->audioDecs[1], 1, w->adpcmBuff[1], PSS_ADPCM_BUF, w->audioBuff[1], PSS_AUDIO_BUF, PSS_IOP_AUDIO);
    videoDecSetStream(&w->videoDec, sceMpegStrM2V, 0, videoCallback, &w->readBuf);
    videoDecSetStream(&w->videoDec, sceMpegStrPCM, 0, pcmCallback, &w->audioDecs[0]);
    videoDecSetStream(&w->videoDec, sceMpegStrADPCM, 1, adpcmCallback, &w->audioDecs[1]);
    voBufCreate(&w->voBuf, w->voBufData, w->voBufTag, 2);
    size_t at = 0;
    int pictures = 0;
    bool flushed = false;
    for (int pass = 0; pass < 400; pass++) {
        at += fill(&w->readBuf, data + at, size - at);
        u8* p = nullptr;
        const int held = readBufBeginGet(&w->readBuf, &p);
        const int used = held > 0 ? sceMpegDemuxPssRing(&pss_mpeg, p, held, w->readBuf.data, w->readBuf.size) : 0;
        if (used < 0) break;
        readBufEndGet(&w->readBuf, used);
        adpcmsDecode();
        audioDecsSendToIOP();
        if (at == size && used == 0 && !flushed) flushed = videoDecFlush(&w->videoDec) != 0;
        if (pictures < 6 && !sceMpegIsEnd(&pss_mpeg) &&
            sceMpegGetPicture(&pss_mpeg, reinterpret_cast<u_long128*>(w->voBufData[0].v), PSS_MAX_MBS) == 0)
            pictures++;
        if (at == size && used == 0 && (pictures >= 6 || sceMpegIsEnd(&pss_mpeg))) break;
    }
    fuzz_sink = pictures + w->audioDecs[0].totalBytesSent + w->audioDecs[1].totalBytesSent;
    videoDecDelete(&w->videoDec);
    audioDecsDelete();
    audioDecQuit();
    PssSetWorkAddress(nullptr);
    return 0;
}
