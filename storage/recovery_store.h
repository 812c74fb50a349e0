#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/instance_lock.h"

namespace praxora {

// What a recovery copy keeps of a form that no Save has written: the record text the page
// collected, the file the form was bound to (empty for a new record) and when it changed.
struct RecoveryCopy {
    std::string boundPath;
    std::int64_t changedAtMs = 0;  // milliseconds since 1970, UTC
    std::string record;
};

// The private folder of recovery copies, "<data folder>/Recovery"; it and each copy are
// readable by the user only.
// Every running program takes a lock of its own there; its copies carry its id in their
// names, so a copy whose owner still runs is never offered to another one. A copy whose
// owner ended (exit, crash, kill, power cut) is adopted: renamed into the adopter's
// names, which only one program can win.
class RecoveryStore {
public:
    // Empty folder: no copies are kept (the program has no data folder).
    explicit RecoveryStore(std::string folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Creates the folder and takes this program's lock. False when copies cannot be kept.
    bool Open();
    bool IsOpen() const { return m_lock.IsHeld(); }

    // A new path for a copy of this program's, not used before.
    std::string NewCopyPath();

    // Atomic: after false the earlier copy at the path is as it was.
    bool Write(const std::string& path, const RecoveryCopy& copy) const;
    static bool Read(const std::string& path, RecoveryCopy& copy);
    static void Remove(const std::string& path);

    // Copies whose owner no longer runs, adopted by this program, newest first.
    std::vector<std::string> AdoptOrphans();

    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_instanceId;
    unsigned m_nextCopy = 0;
    InstanceLock m_lock;
};

// The text of a copy file and back (exposed for tests).
std::string FormatRecoveryCopy(const RecoveryCopy& copy);
bool ParseRecoveryCopy(const std::string& text, RecoveryCopy& copy);

// "<data folder>/Recovery", or empty when the program has no data folder.
std::string GetRecoveryFolder();

}  // namespace praxora
