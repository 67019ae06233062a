// CreateMutexA, OpenMutexA, WaitForSingleObject, ReleaseMutex and
// CloseHandle on lock files. Each lock file carries three one-byte locks,
// all open-file-description locks on the one descriptor this process keeps
// per name:
//   byte 0, presence: shared, held by every process with a handle; held
//           exclusively by a creator alone with the name while it records
//           the name's new life;
//   byte 1, ownership: exclusive, held while a thread of the process owns it;
//   byte 2, creation: exclusive, held by an attacher that found presence
//           taken, so two that find the last holder gone never both
//           believe the other made the name.
// The owner record at kOwnerRecord says "owned" while a thread owns the
// mutex; a waiter that gets byte 1 and still finds it set knows the owner
// ended without releasing.
#include "platform/sync/sync.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "object_namespace.h"
#include "platform/handles/handles.h"

namespace platform::sync {
namespace {

namespace h = platform::handles;
using Clock = std::chrono::steady_clock;

constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnershipByte = 1;
constexpr off_t kCreationByte = 2;
constexpr off_t kOwnerRecord = 16;
constexpr off_t kNameRecord = 64;

struct OwnerRecord {
    uint32_t owned;
    int32_t pid;
    int64_t tid;
};

struct MutexObject {
    std::string key;  // empty: unnamed
    int fd = -1;      // -1: unnamed; closed in a forked child (dead)
    bool dead = false;
    int handles = 0;  // guarded by the table's lock

    std::mutex lock;
    std::condition_variable released;
    bool busy = false;  // owned, or a thread of ours is taking byte 1
    std::thread::id owner;
    uint32_t recursion = 0;
};

struct Table {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<MutexObject>> byName;
};

Table& table() {
    static Table t;
    return t;
}

bool ByteLock(int fd, int cmd, short type, off_t byte) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    while (fcntl(fd, cmd, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool HeldElsewhere(int fd, off_t byte) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
    return fl.l_type != F_UNLCK;
}

// Only an owned record names its owner.
void WriteOwner(int fd, bool owned) {
    OwnerRecord r{};
    if (owned) r = {1u, static_cast<int32_t>(getpid()), static_cast<int64_t>(syscall(SYS_gettid))};
    (void)!pwrite(fd, &r, sizeof r, kOwnerRecord);
}

bool OwnerRecorded(int fd) {
    OwnerRecord r{};
    return pread(fd, &r, sizeof r, kOwnerRecord) == static_cast<ssize_t>(sizeof r) && r.owned != 0;
}

// A new life for the name: not owned (whatever an earlier holder left is
// history), and a hashed file records its name. Other files stay as they
// are when there is nothing to clear: most names never get a data block.
void StartNewLife(int fd, const detail::ObjectPath& where) {
    if (!where.hashed) {
        if (OwnerRecorded(fd)) WriteOwner(fd, false);
        return;
    }
    const std::string& key = where.key;
    std::string record(kNameRecord - kOwnerRecord + sizeof(uint32_t) + key.size(), '\0');
    const uint32_t n = static_cast<uint32_t>(key.size());
    std::memcpy(record.data() + (kNameRecord - kOwnerRecord), &n, sizeof n);
    std::memcpy(record.data() + (kNameRecord - kOwnerRecord) + sizeof n, key.data(), key.size());
    (void)!pwrite(fd, record.data(), record.size(), kOwnerRecord);
}

bool NameRecorded(int fd, const std::string& key) {
    uint32_t n = 0;
    if (pread(fd, &n, sizeof n, kNameRecord) != sizeof n || n != key.size()) return false;
    std::string stored(n, '\0');
    return pread(fd, stored.data(), n, kNameRecord + sizeof n) == static_cast<ssize_t>(n) && stored == key;
}

// A forked child shares our descriptors' open file descriptions, so it would
// hold our locks for as long as it lives: it drops its copies at once, and
// its inherited handles fail from then on.
void PrepareFork() { table().lock.lock(); }
void ParentAfterFork() { table().lock.unlock(); }
void ChildAfterFork() {
    Table& t = table();
    for (auto& [key, object] : t.byName) {
        if (object->fd >= 0) close(object->fd);
        object->fd = -1;
        object->dead = true;
    }
    t.byName.clear();
    t.lock.unlock();
}

std::once_flag gForkHook;

HANDLE IssueHandle(const std::shared_ptr<MutexObject>& object) {
    const HANDLE handle = h::Issue(h::Kind::Mutex, object);
    if (handle == h::kNoHandle) {
        files::SetLastError(files::ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    ++object->handles;
    return handle;
}

// Holding presence alone: a creator records a new life and shares presence.
files::DWORD StartAlone(int fd, const detail::ObjectPath& where, bool create) {
    if (!create) return files::ERROR_FILE_NOT_FOUND;
    StartNewLife(fd, where);
    return ByteLock(fd, F_OFD_SETLK, F_RDLCK, kPresenceByte) ? files::ERROR_SUCCESS : files::ERROR_ACCESS_DENIED;
}

// Takes presence on the open lock file. Whoever holds it exclusively is
// alone with the name: a creator starts the name's new life and then shares
// presence (the lock changes type in one step, so no one slips in between).
// When presence is taken, attachers queue on the creation byte, so of two
// that find the last holder gone, one starts the new life and the other
// finds it. `existed` tells whether another process held the name.
files::DWORD TakePresence(int fd, const detail::ObjectPath& where, bool create, bool& existed) {
    existed = false;
    if (!ByteLock(fd, F_OFD_SETLK, F_WRLCK, kPresenceByte)) {
        if (errno != EAGAIN && errno != EACCES) return files::ERROR_ACCESS_DENIED;
        if (!ByteLock(fd, F_OFD_SETLKW, F_WRLCK, kCreationByte)) return files::ERROR_ACCESS_DENIED;
        // Shared presence waits out a creator's setup; then either others
        // hold the name, or they left meanwhile and we are alone after all.
        existed = ByteLock(fd, F_OFD_SETLKW, F_RDLCK, kPresenceByte) && HeldElsewhere(fd, kPresenceByte);
        const bool alone = !existed && ByteLock(fd, F_OFD_SETLK, F_WRLCK, kPresenceByte);
        files::DWORD error = files::ERROR_SUCCESS;
        if (existed && where.hashed && !NameRecorded(fd, where.key)) error = files::ERROR_INVALID_HANDLE;  // another name sharing the hashed file
        else if (!existed && !alone) error = files::ERROR_ACCESS_DENIED;
        if (error == files::ERROR_SUCCESS && alone) error = StartAlone(fd, where, create);
        ByteLock(fd, F_OFD_SETLK, F_UNLCK, kCreationByte);
        return error;
    }
    return StartAlone(fd, where, create);
}

// Opens the lock file (in the checked folder) and takes presence.
int AttachFile(const detail::ObjectPath& where, bool create, bool& existed, files::DWORD& error) {
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    int fd = openat(where.folder, where.file.c_str(), flags, 0600);
    if (fd < 0 && errno == ENOENT && create) {
        const int folder = detail::Folder(true);  // the kept folder was removed
        if (folder >= 0) fd = openat(folder, where.file.c_str(), flags, 0600);
    }
    if (fd < 0) {
        error = errno == ENOENT ? files::ERROR_FILE_NOT_FOUND : files::ERROR_ACCESS_DENIED;
        return -1;
    }
    error = TakePresence(fd, where, create, existed);
    if (error != files::ERROR_SUCCESS) {
        close(fd);
        return -1;
    }
    return fd;
}

HANDLE Attach(const char* name, bool create) {
    std::call_once(gForkHook, [] { pthread_atfork(PrepareFork, ParentAfterFork, ChildAfterFork); });
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (!name || !*name) {
        if (!create) {
            files::SetLastError(files::ERROR_INVALID_PARAMETER);
            return 0;
        }
        const HANDLE handle = IssueHandle(std::make_shared<MutexObject>());
        if (handle) files::SetLastError(files::ERROR_SUCCESS);
        return handle;
    }
    files::DWORD error = files::ERROR_SUCCESS;
    const auto where = detail::PathForName(name, error);
    if (!where) {
        files::SetLastError(error);
        return 0;
    }
    if (auto it = t.byName.find(where->key); it != t.byName.end()) {
        const HANDLE handle = IssueHandle(it->second);
        if (handle) files::SetLastError(create ? files::ERROR_ALREADY_EXISTS : files::ERROR_SUCCESS);
        return handle;
    }
    bool existed = false;
    const int fd = AttachFile(*where, create, existed, error);
    if (fd < 0) {
        files::SetLastError(error);
        return 0;
    }
    auto object = std::make_shared<MutexObject>();
    object->key = where->key;
    object->fd = fd;
    const HANDLE handle = IssueHandle(object);
    if (!handle) {
        close(fd);
        return 0;
    }
    t.byName[object->key] = object;
    files::SetLastError(create && existed ? files::ERROR_ALREADY_EXISTS : files::ERROR_SUCCESS);
    return handle;
}

std::shared_ptr<MutexObject> FindMutex(HANDLE handle) {
    auto object = h::Find<MutexObject>(handle, h::Kind::Mutex);
    if (!object || object->dead) {
        files::SetLastError(files::ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

}  // namespace

HANDLE CreateMutexA(const void*, BOOL initialOwner, const char* name) {
    const HANDLE handle = Attach(name, true);
    if (handle && initialOwner && files::GetLastError() == files::ERROR_SUCCESS) {
        WaitForSingleObject(handle, 0);
        files::SetLastError(files::ERROR_SUCCESS);
    }
    return handle;
}

HANDLE OpenMutexA(DWORD, BOOL, const char* name) { return Attach(name, false); }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    const auto object = FindMutex(handle);
    if (!object) return WAIT_FAILED;
    const auto me = std::this_thread::get_id();
    const bool forever = milliseconds == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    std::unique_lock<std::mutex> l(object->lock);
    if (object->busy && object->owner == me && object->recursion > 0) {
        ++object->recursion;
        return WAIT_OBJECT_0;
    }
    // First among this process's threads, then against other processes.
    while (object->busy) {
        if (forever) object->released.wait(l);
        else if (object->released.wait_until(l, deadline) == std::cv_status::timeout && object->busy)
            return WAIT_TIMEOUT;
    }
    object->busy = true;
    bool abandoned = false;
    if (object->fd >= 0) {
        auto pause = std::chrono::milliseconds(1);
        while (!ByteLock(object->fd, F_OFD_SETLK, F_WRLCK, kOwnershipByte)) {
            if (errno != EAGAIN && errno != EACCES) {
                object->busy = false;
                object->released.notify_all();
                files::SetLastError(files::ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            if (!forever && Clock::now() >= deadline) {
                object->busy = false;
                object->released.notify_all();
                return WAIT_TIMEOUT;
            }
            l.unlock();
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(10));
            l.lock();
        }
        abandoned = OwnerRecorded(object->fd);
        WriteOwner(object->fd, true);
    }
    object->owner = me;
    object->recursion = 1;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

BOOL ReleaseMutex(HANDLE handle) {
    const auto object = FindMutex(handle);
    if (!object) return 0;
    std::lock_guard<std::mutex> l(object->lock);
    if (!object->busy || object->recursion == 0 || object->owner != std::this_thread::get_id()) {
        files::SetLastError(ERROR_NOT_OWNER);
        return 0;
    }
    if (--object->recursion == 0) {
        if (object->fd >= 0) {
            WriteOwner(object->fd, false);
            ByteLock(object->fd, F_OFD_SETLK, F_UNLCK, kOwnershipByte);
        }
        object->busy = false;
        object->owner = {};
        object->released.notify_all();
    }
    return 1;
}

BOOL CloseHandle(HANDLE handle) {
    if (!h::FindObject(handle, h::Kind::Mutex)) return files::CloseHandle(handle);
    return CloseMutex(handle);
}

BOOL CloseMutex(HANDLE handle) {
    const auto object = h::Close<MutexObject>(handle, h::Kind::Mutex);
    if (!object) {
        files::SetLastError(files::ERROR_INVALID_HANDLE);
        return 0;
    }
    Table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (--object->handles == 0 && !object->dead) {
        if (!object->key.empty()) t.byName.erase(object->key);
        // The descriptor's end drops presence and, if still owned, ownership
        // with the record left set: the next owner learns it was abandoned.
        if (object->fd >= 0) close(object->fd);
        object->fd = -1;
        object->dead = true;
    }
    return 1;
}

size_t OpenMutexCount() { return h::OpenCount(h::Kind::Mutex); }

}  // namespace platform::sync
