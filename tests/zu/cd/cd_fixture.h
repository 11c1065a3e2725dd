// A disc layer on a fresh kernel: a disc directory with a packed data file
// (and any extra disc files), a host directory, and the disc server started
// as the boot cycle starts it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cdvd/cd_disc.h"
#include "platform/cdvd/cd_fileio.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "platform/cdvd/cd_packfile.h"
#include "platform/cdvd/libcdvd.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif_rpc.h"
#include "zu/cd/libstr3.h"
#include "zu/cd/zu_cd.h"
#include "zu/cd/zu_cd_exec.h"
#include "zu/cd/zu_filesect.h"
#include "zu/cd/zu_hd.h"
#include "zu/sys/zu_memory.h"

using Bytes = std::vector<unsigned char>;

inline Bytes Pattern(size_t n, unsigned seed) {
    Bytes b(n);
    unsigned x = seed * 2654435761u + 1;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<unsigned char>(x >> 16);
    }
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

inline std::string MakeTempDir() {
    char tmpl[] = "/tmp/zu_cd_XXXXXX";
    return mkdtemp(tmpl) ? tmpl : "";
}

class CdServerTest : public ::testing::Test {
protected:
    std::string root, disc, host;
    std::vector<Bytes> packed;                  // data ids 0, 1, ...
    std::map<std::string, Bytes> disc_files;    // more files on the disc
    bool host_copy = false;                     // the host directory holds a copy of filedata.bin

    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        ChangeThreadPriority(0, 41);
        CdHostDriveReset();
        EeSifRpcReset();
        CdFileIoReset();
        root = MakeTempDir();
        ASSERT_FALSE(root.empty());
        disc = root + "/disc";
        host = root + "/host";
        std::filesystem::create_directories(disc);
        std::filesystem::create_directories(host);
        packed = {Pattern(3000, 1), Pattern(5000, 2), Bytes{}, Pattern(9000, 3)};
    }

    void TearDown() override {
        zuCdQuit();
        zuFreeAll();
        CdHostSetDiscDir("");
        CdHostSetHostDir("");
        CdPackClearTable();
        CdDiscUnmount();
        CdHostDriveReset();
        CdFileIoReset();
        std::filesystem::remove_all(root);
    }

    // Writes the disc and starts the layer as the boot cycle does.
    void Start() {
        std::vector<CdPackEntry> entries;
        for (size_t i = 0; i < packed.size(); i++) entries.push_back(CdPackEntry{"file" + std::to_string(i), packed[i]});
        std::string error;
        ASSERT_TRUE(CdPackWrite(disc, entries, error)) << error;
        ASSERT_TRUE(CdPackLoadTable(disc, error)) << error;
        for (auto& [name, bytes] : disc_files) WriteFile(disc + "/" + name, bytes);
        if (host_copy) std::filesystem::copy_file(disc + "/filedata.bin", host + "/filedata.bin");
        CdHostSetDiscDir(disc);
        CdHostSetHostDir(host);
        zuCdInit2(0, 2);
        zuCdSetAccessDevice(0);
        zuCdSetAccessMode(1);
        ASSERT_NE(zuCdRegisterFileDirect("\\filedata.bin", -1), 0);
    }

    // The packed file's bytes as a read of whole sectors delivers them.
    Bytes Sectors(int id) {
        Bytes b = packed[static_cast<size_t>(id)];
        b.resize((b.size() + 2047) / 2048 * 2048, 0);
        return b;
    }

    static ZU_FILE_DT Ref(const void* p) { return reinterpret_cast<ZU_FILE_DT>(p); }
    static ZU_FILE_DT Id(int id) { return Ref(file_list[id]); }

    template <class T>
    static T* Heap(size_t n = 1) {
        return static_cast<T*>(zuCalloc(static_cast<int>(n), static_cast<int>(sizeof(T))));
    }

    // Lets the threads run until the job reports, or gives up.
    static int Wait(const zuCdResult* r, uint32_t blanks = 20000) {
        uint32_t start = EeVblankCount();
        while (r->stts == 0 && EeVblankCount() - start < blanks) EeSpin();
        return r->stts;
    }

    static void Blanks(uint32_t n) {
        uint32_t start = EeVblankCount();
        while (EeVblankCount() - start < n) EeSpin();
    }

    // Drive and stream-module events that start with `prefix`.
    static std::vector<std::string> Log(const std::string& prefix = "") {
        std::vector<std::string> out;
        for (const std::string& e : CdHostLog())
            if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
        return out;
    }

    static uint32_t Lsn(const char* name) {
        const CdDiscFile* f = CdDiscFind(name);
        return f ? f->lsn : 0;
    }
};

// A name record as the tables hold them, 8-aligned so that it can also be
// used as a reference; on the engine heap, as the disc layer addresses it.
struct alignas(8) NameRecord {
    u_char bytes[40];
};

inline NameRecord* MakeName(u_char marker0, int number, const char* name) {
    NameRecord* r = static_cast<NameRecord*>(zuCalloc(1, sizeof(NameRecord)));
    r->bytes[0] = marker0;
    r->bytes[2] = static_cast<u_char>(number);
    r->bytes[3] = static_cast<u_char>(number >> 8);
    std::strcpy(reinterpret_cast<char*>(r->bytes + 4), name);
    return r;
}
