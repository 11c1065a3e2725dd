// Disc streaming over the drive's reads (libcdvd.h).
#include "platform/cdvd/libcdvd.h"

namespace {

struct CdStreamWork {
    bool started;
    unsigned int lsn;   // next sector
    int refuse;
};
CdStreamWork st;

}  // namespace

// A refused call changes nothing but the refusal count, so a stream that was already started stays
// started.
int sceCdStInit(unsigned int bufmax, unsigned int bankmax, unsigned int) {
    if (st.refuse > 0) {
        st.refuse--;
        return 0;
    }
    st.started = false;
    return bufmax > 0 && bankmax > 0 ? 1 : 0;
}

int sceCdStStart(unsigned int lsn, sceCdRMode*) {
    if (st.refuse > 0) {
        st.refuse--;
        return 0;
    }
    st.started = true;
    st.lsn = lsn;
    return 1;
}

int sceCdStRead(unsigned int sectors, void* buf, unsigned int, unsigned int* err) {
    if (err) *err = 0;
    if (!st.started) {
        if (err) *err = 1;
        return 0;
    }
    sceCdRMode mode{0, 0, 0, 0};
    if (!sceCdRead(st.lsn, sectors, buf, &mode)) {
        if (err) *err = 1;
        return 0;
    }
    // sceCdRead only accepts the request; the data and the final error exist once this wait
    // returns.
    sceCdSync(0);
    const int e = sceCdGetError();
    if (e) {
        if (err) *err = static_cast<unsigned int>(e);
        return 0;
    }
    // Advances only after success, so a failed read can be repeated from the same sector. Starting
    // at 100, a read of 16 leaves 116.
    st.lsn += sectors;
    return static_cast<int>(sectors);
}

int sceCdStStop() {
    st.started = false;
    return 1;
}

void CdHostRefuseStream(int count) { st.refuse = count; }
