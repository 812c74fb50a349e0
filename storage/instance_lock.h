#pragma once

#include <cstdint>
#include <string>

namespace praxora {

// An exclusive lock on a file, held until the object goes (or the process ends, however
// it ends). A running program holds one to show that its recovery copies are its own.
class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the file when missing (private to the user) and takes the lock without
    // waiting. False when another process holds it or the file cannot be made.
    bool TryLock(const std::string& path);
    bool IsHeld() const { return m_handle >= 0; }
    void Release();

private:
    std::intptr_t m_handle = -1;
};

// True when a process holds the lock on that file. A missing file is held by nobody.
bool IsLockHeldElsewhere(const std::string& path);

// Removes a lock file that its program left behind when it ended: only when no process
// holds it, it is empty, and it is a regular file of the user's (never a link). True
// when it was removed.
bool RemoveStaleLock(const std::string& path);

}  // namespace praxora
