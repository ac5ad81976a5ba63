// Orders the read-change-write of a file that several running programs update (a configuration file
// that each instance merges its changes into at exit): each update holds an flock() on a lock file
// beside the target, from before its read to after its write, so that no update reads a state another
// is about to replace. The lock file is never removed (removing it would let a second lock be taken on
// a new file while the first is held); the lock itself goes with the process, so a crash leaves none.
#pragma once

#include <QString>

#include <functional>

namespace platform {

class FileUpdateLock {
public:
    // Takes the lock for `target`, waiting while another holds it (up to `waitMs`, then going on
    // without it: an update is better than none). locked() says which.
    explicit FileUpdateLock(const QString& target, int waitMs = 20000);
    ~FileUpdateLock();
    FileUpdateLock(const FileUpdateLock&) = delete;
    FileUpdateLock& operator=(const FileUpdateLock&) = delete;

    bool locked() const { return locked_; }

    // A test seam: called (once per lock) when the lock was found held by another, before waiting.
    static std::function<void()>& onBusy();

private:
    int fd_ = -1;
    bool locked_ = false;
};

} // namespace platform
