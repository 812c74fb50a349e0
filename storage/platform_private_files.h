#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/file_cause.h"

// What a folder of the user's own needs from the operating system: one nobody else can
// plant files or links in. Implemented once per OS.
namespace praxora::platform {

enum class PrivateFolderState {
    Ready,     // the user's own, closed to others
    Repaired,  // the user's own, was open to others and is closed now
    NotOwned,  // another user's folder (or a link to one): not to be used
    Unusable,  // cannot be made, or is no folder
};

// Creates the folder (and its parents) readable by the user only, or checks the one
// there: it must be a real folder, not a link, and the user's; one open to others is
// closed.
PrivateFolderState PreparePrivateFolder(const std::string& path);

enum class OwnFileState {
    Own,      // a regular file of the user's
    Missing,  // nothing has the name
    Foreign,  // a link, another user's file, or no regular file
};

// What the name is, looked at without following a link.
OwnFileState CheckOwnFile(const std::string& path);

// The bytes of a regular file of the user's, opened without following a link and
// checked on the opened file. NotRegularFile for a link or anything else that is no
// regular file, NoPermissionForFile for another user's file, TooLarge past limit (size
// then tells the file's size).
FileCause ReadOwnFile(const std::string& path, std::size_t limit, std::string& bytes,
                      std::uint64_t& size);

}  // namespace praxora::platform
