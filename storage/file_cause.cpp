/*
 * Maps each FileCause to the fixed sentence the host shows as the second line of its message. The
 * texts are string literals, so the returned pointers stay valid for the whole run and need no
 * freeing.
 */
#include "storage/file_cause.h"

namespace praxora {

const char* FileCauseSentence(FileCause cause) noexcept {
    switch (cause) {
        case FileCause::None:
            // None gives an empty string rather than a sentence, since a success has nothing to
            // explain.
            return "";
        case FileCause::ReadOnly:
            return "The file is read-only.";
        case FileCause::ReadOnlyFileSystem:
            return "The disk or share that holds the file is read-only.";
        case FileCause::NoPermissionForFile:
            return "You do not have permission to use this file.";
        case FileCause::NoPermissionForFolder:
            return "You do not have permission to save files in its folder.";
        case FileCause::DiskFull:
            return "The disk is full.";
        case FileCause::TooLarge:
            // The figure is written into the text; the enum's comment names the same 16 MiB limit
            // for a record.
            return "The file is larger than 16 MiB.";
        case FileCause::NotRegularFile:
            return "It is not a regular file.";
        case FileCause::Missing:
            return "The file or its folder does not exist.";
        case FileCause::AttributesNotKept:
            return "Its access list or extended attributes could not be kept, so it was not "
                   "replaced.";
        case FileCause::InUse:
            return "Another program is using the file.";
        case FileCause::ChangedOnDisk:
            return "Someone else saved the file meanwhile, so it was not replaced.";
        case FileCause::OverSystemSizeLimit:
            return "The file is larger than this system allows.";
        // Other breaks out of the switch to share the closing fallback with any value that matches
        // no enumerator, such as one cast from an integer.
        case FileCause::Other:
            break;
    }
    return "The system could not complete the operation.";
}

}  // namespace praxora
