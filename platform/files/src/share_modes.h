// Share modes: which opens of one file may coexist. Between handles of this
// process the table below decides exactly as Windows does; between processes
// each claim is also published as open-file-description locks on bytes far
// beyond any data, which cooperating processes (this layer in another
// process) test; a lease probe catches processes that open the file without
// this layer, where the kernel lets us ask.
#pragma once
#include <sys/stat.h>

#include <memory>

#include "platform/files/files.h"

namespace platform::files::detail {

// What one handle takes of a file: its access and what it lets others do.
struct ShareRequest {
    bool read = false;
    bool write = false;
    DWORD share = 0;  // FILE_SHARE_READ | FILE_SHARE_WRITE (| FILE_SHARE_DELETE, not enforced)
};

// A granted claim; giving it back (destroying it) lets later opens in.
class ShareClaim {
public:
    ShareClaim(const ShareClaim&) = delete;
    ShareClaim& operator=(const ShareClaim&) = delete;
    ~ShareClaim();

    struct Entry;

private:
    friend std::unique_ptr<ShareClaim> ClaimShare(int, const struct stat&, ShareRequest, int);
    ShareClaim() = default;
    std::unique_ptr<Entry> entry_;
    int fd_ = -1;
    bool locked_ = false;
};

// Claims `request` for the new descriptor `fd` of the file `st` describes,
// opened with `openFlags`. Null when an open handle (here or in a cooperating
// process) forbids it: the caller fails with ERROR_SHARING_VIOLATION.
std::unique_ptr<ShareClaim> ClaimShare(int fd, const struct stat& st, ShareRequest request, int openFlags);

}  // namespace platform::files::detail
