#pragma once
// One running instance per user. The lock is an flock on a file in the user's
// runtime folder: the kernel drops it on any exit, so a crash never leaves a
// stale lock behind.

#include <QString>
#include <QStringList>

namespace vux {

// Whether folder is one only this user can reach: a real folder (not a link),
// owned by us, closed to everyone else (mode 0700).
bool isPrivateFolder(const QString& folder);

// The user's private runtime folder: $XDG_RUNTIME_DIR when it is private,
// else a 0700 folder of our own under the temporary folder, else one under
// the home folder. Empty when none of them can be trusted.
QString userRuntimeFolder();

// Folders of our own for the instance lock when the runtime folder cannot hold
// it (its lock path is a folder, a FIFO, a link or another user's file): a
// 0700 folder under the temporary folder, then one under the home folder,
// each made when asked for and given only when private.
QStringList fallbackRuntimeFolders();

class InstanceLock {
public:
    // Tries to take the lock named name in folder.
    InstanceLock(const QString& folder, const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // This process holds the lock.
    bool held() const { return fd_ >= 0; }
    // Another running process holds it: the only case that means "another instance".
    bool heldElsewhere() const { return heldElsewhere_; }
    // The process id the holder wrote into the lock (0 when unknown): the
    // holder writes its own when it takes the lock.
    qint64 holderPid() const { return holderPid_; }

private:
    int fd_ = -1;
    bool heldElsewhere_ = false;
    qint64 holderPid_ = 0;
};

} // namespace vux
