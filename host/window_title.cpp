/*
 * Builds the window titles from the host texts; the record and preview titles share TitleNaming,
 * which adds the separator and the path's last component only when a path is given.
 */
#include "host/window_title.h"

#include "host/host_texts.h"
#include "storage/paths.h"

namespace praxora {

namespace {

// "<base>", and " - " with the record file's name when there is one.
std::string TitleNaming(const char* base, const std::string& recordPath) {
    std::string title = base;
    if (!recordPath.empty()) {
        title += texts::kTitleSeparator;
        title += FileNameOf(recordPath);
    }
    return title;
}

}  // namespace

std::string StartupTitle() {
    return std::string(texts::kAppTitle) + texts::kTitleSeparator + texts::kFrameTitle;
}

std::string RecordTitle(const std::string& currentRecordPath, bool readOnly) {
    std::string title = TitleNaming(texts::kAppTitle, currentRecordPath);
    // Without a bound file the read-only mark is dropped, so an empty path gives the bare base
    // title.
    if (readOnly && !currentRecordPath.empty()) {
        title += texts::kReadOnlyTitleMark;
    }
    return title;
}

std::string PreviewTitle(const std::string& currentRecordPath) {
    return TitleNaming(texts::kPreviewTitle, currentRecordPath);
}

}  // namespace praxora
