#include "host/window_title.h"

#include "host/host_texts.h"
#include "storage/paths.h"

namespace praxora {

std::string StartupTitle() {
    return std::string(texts::kAppTitle) + texts::kTitleSeparator + texts::kFrameTitle;
}

std::string RecordTitle(const std::string& currentRecordPath) {
    std::string title = texts::kAppTitle;
    if (!currentRecordPath.empty()) {
        title += texts::kTitleSeparator;
        title += FileNameOf(currentRecordPath);
    }
    return title;
}

std::string PreviewTitle(const std::string& currentRecordPath) {
    std::string title = texts::kPreviewTitle;
    if (!currentRecordPath.empty()) {
        title += texts::kTitleSeparator;
        title += FileNameOf(currentRecordPath);
    }
    return title;
}

}  // namespace praxora
