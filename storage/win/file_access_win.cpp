#include "storage/file_access.h"

#include "storage/win/win_calls.h"

namespace praxora {

FileCause CheckReplaceable(const std::string& path) noexcept {
    try {
        const DWORD attributes = GetFileAttributesW(win::SystemPath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return win::FileCauseOf(GetLastError());
        }
        // The read-only attribute is what Explorer's check box sets; access lists are
        // judged by the save itself.
        return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? FileCause::ReadOnly : FileCause::None;
    } catch (...) {
        return FileCause::Other;
    }
}

}  // namespace praxora
