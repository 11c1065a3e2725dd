#include "src/game/mc/g_mc2_file.h"

#include <cstring>

#include "src/game/mc/g_mc2_util.h"
#include "src/nr/nr_digest.h"

namespace {

struct Body {
    const u_char* p;
    size_t n;
};

Body body_of(const void* p_file, int size) {
    return {static_cast<const u_char*>(p_file) + sizeof(GMcHeadaerType_), static_cast<size_t>(size) - sizeof(GMcHeadaerType_)};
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
    const Body body = body_of(p_file, size);
    h->crc32 = NRDigestCRC32(body.p, body.n);
    // The digest helper returns the MD5 with its bytes reversed, as the
    // header stores it.
    const NRu128 md5 = NRDigestMD5(body.p, body.n);
    std::memcpy(h->md5sum, &md5, 16);
}

bool GMc2FileIsIntact(const void* p_file, int size) {
    const auto* h = static_cast<const GMcHeadaerType_*>(p_file);
    const Body body = body_of(p_file, size);
    // A file whose CRC-32 already differs is broken whatever its MD5 says:
    // the costlier digest is taken only for a file that passed the first.
    if (NRDigestCRC32(body.p, body.n) != h->crc32) return false;
    const NRu128 md5 = NRDigestMD5(body.p, body.n);
    return std::memcmp(&md5, h->md5sum, 16) == 0;
}

void GMc2FileSuspendIconSys(sceMcIconSys* p_icon, int is_reloaded) {
    GMc2::Util::InitIconSys(p_icon, 0, 0, GTimerData_{});
    std::memset(p_icon->TitleName, 0, sizeof(p_icon->TitleName));
    std::strncpy(p_icon->TitleName, is_reloaded ? INVALID_TITLE_.data() : SUSPEND_TITLE_.data(), 65);
}
