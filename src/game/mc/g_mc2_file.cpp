#include "src/game/mc/g_mc2_file.h"

#include <cstring>

#include "src/game/mc/g_mc2_util.h"
#include "src/nr/nr_digest.h"

namespace {

struct Check {
    u_int crc32;
    u_char md5sum[16];
};

Check body_check(const void* p_file, int size) {
    const u_char* body = static_cast<const u_char*>(p_file) + sizeof(GMcHeadaerType_);
    size_t n = static_cast<size_t>(size) - sizeof(GMcHeadaerType_);
    Check c;
    c.crc32 = NRDigestCRC32(body, n);
    // The digest helper returns the MD5 with its bytes reversed, as the
    // header stores it.
    NRu128 md5 = NRDigestMD5(body, n);
    std::memcpy(c.md5sum, &md5, 16);
    return c;
}

constexpr auto SUSPEND_TITLE_ = GMcFullWidth("Varnhold LegendsSuspended");
constexpr auto INVALID_TITLE_ = GMcFullWidth("Varnhold LegendsInvalid Suspend");
static_assert(sizeof(INVALID_TITLE_) <= 65);

}  // namespace

void GMc2FileSetHeader(void* p_file, int size, int no) {
    auto* h = static_cast<GMcHeadaerType_*>(p_file);
    h->version = 0;
    h->region = 1;
    h->no = static_cast<u_short>(no);
    Check c = body_check(p_file, size);
    h->crc32 = c.crc32;
    std::memcpy(h->md5sum, c.md5sum, 16);
}

bool GMc2FileIsIntact(const void* p_file, int size) {
    const auto* h = static_cast<const GMcHeadaerType_*>(p_file);
    Check c = body_check(p_file, size);
    return c.crc32 == h->crc32 && std::memcmp(c.md5sum, h->md5sum, 16) == 0;
}

void GMc2FileSuspendIconSys(sceMcIconSys* p_icon, int is_reloaded) {
    GMc2::Util::InitIconSys(p_icon, 0, 0, GTimerData_{});
    std::memset(p_icon->TitleName, 0, sizeof(p_icon->TitleName));
    std::strncpy(p_icon->TitleName, is_reloaded ? INVALID_TITLE_.data() : SUSPEND_TITLE_.data(), 65);
}
