// The share-mode table of this process, its locks for other processes, and the
// lease probe (see share_modes.h).
#include "share_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::files::detail {

struct ShareClaim::Entry {
    std::pair<dev_t, ino_t> key;
    ShareRequest request;
};

namespace {

struct Table {
    std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, std::vector<ShareClaim::Entry*>> files;
};

Table& table() {
    static Table t;
    return t;
}

// Lock bytes, one per fact about a holder: it reads, it writes, it refuses
// readers, it refuses writers. They lie at the top of the offset range, where
// no data and no lock of an ordinary program go.
constexpr off_t kLockBase = INT64_MAX - 64;
enum LockByte : off_t { kReads = 0, kWrites = 1, kRefusesReaders = 2, kRefusesWriters = 3 };

bool Refuses(const ShareRequest& r, DWORD shareBit) { return (r.share & shareBit) == 0; }

bool Conflict(const ShareRequest& a, const ShareRequest& b) {
    return (a.read && Refuses(b, FILE_SHARE_READ)) || (a.write && Refuses(b, FILE_SHARE_WRITE)) ||
           (b.read && Refuses(a, FILE_SHARE_READ)) || (b.write && Refuses(a, FILE_SHARE_WRITE));
}

struct flock LockOf(short type, off_t byte) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = kLockBase + byte;
    l.l_len = 1;
    return l;
}

void Unlock(int fd) {
    struct flock l = LockOf(F_UNLCK, 0);
    l.l_len = 4;
    fcntl(fd, F_OFD_SETLK, &l);
}

// Holds shared locks for what the request does and refuses; false when the
// file system or the descriptor cannot take them (the claim is then local).
bool Publish(int fd, const ShareRequest& r) {
    const std::pair<bool, off_t> facts[] = {{r.read, kReads},
                                            {r.write, kWrites},
                                            {Refuses(r, FILE_SHARE_READ), kRefusesReaders},
                                            {Refuses(r, FILE_SHARE_WRITE), kRefusesWriters}};
    for (const auto& [holds, byte] : facts) {
        if (!holds) continue;
        struct flock l = LockOf(F_RDLCK, byte);
        if (fcntl(fd, F_OFD_SETLK, &l) != 0) {
            Unlock(fd);
            return false;
        }
    }
    return true;
}

// Another open file description holds the byte.
bool HeldElsewhere(int fd, off_t byte) {
    struct flock l = LockOf(F_WRLCK, byte);
    return fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

// Published after our own locks, so two racing openers both see each other
// and both fail rather than both succeed.
bool RefusedByOtherProcess(int fd, const ShareRequest& r) {
    return (r.read && HeldElsewhere(fd, kRefusesReaders)) ||
           (r.write && HeldElsewhere(fd, kRefusesWriters)) ||
           (Refuses(r, FILE_SHARE_READ) && HeldElsewhere(fd, kReads)) ||
           (Refuses(r, FILE_SHARE_WRITE) && HeldElsewhere(fd, kWrites));
}

// A lease is granted only while no other descriptor has the file open (write
// lease) or open for writing (read lease, on a read-only descriptor). Only the
// owner or CAP_LEASE may ask; any answer but "busy" leaves the open alone.
bool BusyForLease(int fd, short type) {
    if (fcntl(fd, F_SETLEASE, type) == 0) {
        fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    return errno == EAGAIN;
}

bool RefusedByLease(int fd, const ShareRequest& r, int openFlags) {
    if (!r.read && !r.write) return false;
    if (Refuses(r, FILE_SHARE_READ) && Refuses(r, FILE_SHARE_WRITE)) return BusyForLease(fd, F_WRLCK);
    if (Refuses(r, FILE_SHARE_WRITE) && (openFlags & O_ACCMODE) == O_RDONLY) return BusyForLease(fd, F_RDLCK);
    return false;
}

}  // namespace

std::unique_ptr<ShareClaim> ClaimShare(int fd, const struct stat& st, ShareRequest request, int openFlags) {
    std::unique_ptr<ShareClaim> claim(new ShareClaim());
    // Opens for neither reading nor writing (attributes only) take no part.
    if (!request.read && !request.write) return claim;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    const std::pair<dev_t, ino_t> key{st.st_dev, st.st_ino};
    auto& holders = t.files[key];
    for (const ShareClaim::Entry* e : holders)
        if (Conflict(e->request, request)) {
            if (holders.empty()) t.files.erase(key);
            return nullptr;
        }
    const bool locked = Publish(fd, request);
    if ((locked && RefusedByOtherProcess(fd, request)) ||
        (S_ISREG(st.st_mode) && RefusedByLease(fd, request, openFlags))) {
        if (locked) Unlock(fd);
        if (holders.empty()) t.files.erase(key);
        return nullptr;
    }
    claim->entry_ = std::make_unique<ShareClaim::Entry>(ShareClaim::Entry{key, request});
    claim->fd_ = fd;
    claim->locked_ = locked;
    holders.push_back(claim->entry_.get());
    return claim;
}

ShareClaim::~ShareClaim() {
    if (!entry_) return;
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (locked_) Unlock(fd_);
    auto it = t.files.find(entry_->key);
    if (it != t.files.end()) {
        auto& holders = it->second;
        holders.erase(std::remove(holders.begin(), holders.end(), entry_.get()), holders.end());
        if (holders.empty()) t.files.erase(it);
    }
}

}  // namespace platform::files::detail
