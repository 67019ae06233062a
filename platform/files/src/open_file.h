// The object behind a file handle: the descriptor, the access the handle was
// opened with, and its share claim. Destroying it gives the claim back and
// closes the descriptor.
#pragma once
#include <unistd.h>

#include <memory>

#include "platform/files/files.h"
#include "platform/handles/handles.h"
#include "share_modes.h"

namespace platform::files::detail {

struct OpenFile {
    int fd = -1;
    bool canRead = false;
    bool canWrite = false;
    std::unique_ptr<ShareClaim> claim;

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        claim.reset();
        if (fd >= 0) ::close(fd);
    }
};

// The open file of a handle, or null (last error ERROR_INVALID_HANDLE).
std::shared_ptr<OpenFile> FileOf(HANDLE handle);

}  // namespace platform::files::detail
