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

// Why the folder keeps no copies (RecoveryStore::Open gave false).
enum class RecoveryFolderProblem {
    None,
    NoFolder,  // the program has no data folder
    NotOwned,  // the folder is another user's, or a link: copies there could be read by them
    Unusable,  // it cannot be made, or its lock cannot be taken
};

// One plain English sentence for the host to show; empty for None.
const char* RecoveryFolderProblemSentence(RecoveryFolderProblem problem) noexcept;

// Why a kept copy cannot be offered for restoring. Such a copy is still listed by
// AdoptOrphans, so that the user can discard it.
enum class RecoveryReadCause {
    None,
    Missing,   // gone meanwhile
    Foreign,   // a link or another user's file: never read
    TooLarge,  // over the size a copy may have
    NotACopy,  // its text is no recovery copy (damaged)
    Other,     // it could not be read
};

// The private folder of recovery copies, "<data folder>/Recovery"; it and each copy are
// readable by the user only.
// Every running program takes a lock of its own there; its copies carry its id in their
// names, so a copy whose owner still runs is never offered to another one. A copy whose
// owner ended (exit, crash, kill, power cut) is adopted: renamed into the adopter's
// names, which only one program can win, then written anew as a file of the adopter's.
// The folder must be the user's own: one open to others is closed, another user's is not
// used. Links and other users' files in it are never followed, read or adopted.
class RecoveryStore {
public:
    // Empty folder: no copies are kept (the program has no data folder).
    explicit RecoveryStore(std::string folder);
    ~RecoveryStore();
    RecoveryStore(const RecoveryStore&) = delete;
    RecoveryStore& operator=(const RecoveryStore&) = delete;

    // Creates the folder (or closes it to others) and takes this program's lock; removes
    // the empty lock files that ended programs left. False when copies cannot be kept;
    // Problem() tells why.
    bool Open();
    bool IsOpen() const { return m_lock.IsHeld(); }
    RecoveryFolderProblem Problem() const { return m_problem; }

    // A new path for a copy of this program's, not used before.
    std::string NewCopyPath();

    // Atomic: after false the earlier copy at the path is as it was.
    bool Write(const std::string& path, const RecoveryCopy& copy) const;
    static bool Read(const std::string& path, RecoveryCopy& copy);
    // Read that tells why a copy cannot be offered; for TooLarge, size is its size.
    static RecoveryReadCause Read(const std::string& path, RecoveryCopy& copy, std::uint64_t& size);
    static void Remove(const std::string& path);

    // Copies whose owner no longer runs, adopted by this program, newest first; those
    // that cannot be read are listed too (Read tells why), for the user to discard.
    std::vector<std::string> AdoptOrphans();

    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_instanceId;
    unsigned m_nextCopy = 0;
    InstanceLock m_lock;
    RecoveryFolderProblem m_problem = RecoveryFolderProblem::None;

    void RemoveStaleLocks();
    bool Adopt(const std::string& orphan, std::string& adopted);
};

// The text of a copy file and back (exposed for tests).
std::string FormatRecoveryCopy(const RecoveryCopy& copy);
bool ParseRecoveryCopy(const std::string& text, RecoveryCopy& copy);

// "<data folder>/Recovery", or empty when the program has no data folder.
std::string GetRecoveryFolder();

}  // namespace praxora
