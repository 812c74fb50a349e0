#pragma once

#include <string>

#include "storage/file_cause.h"

namespace praxora {

// Whether a save could replace the existing file at path: the file may be written and its
// folder takes the new file that replaces it. FileCause::None when it looks so (a save can
// still fail for other reasons); otherwise why not (ReadOnly, ReadOnlyFileSystem,
// NoPermissionForFile, NoPermissionForFolder). Told at Open, so that a record the user
// cannot save over is named read-only before any typing.
FileCause CheckReplaceable(const std::string& path) noexcept;

}  // namespace praxora
