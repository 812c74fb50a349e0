/*
 * Derives the data folder from the platform's per-user base and builds the patients folder and the
 * defaults file path on top of it. GetPatientsFolder and GetDefaultsFilePath both go through
 * GetAppDataFolder, so an empty base empties all three results and nothing is created.
 */
#include "storage/data_folders.h"

#include "storage/paths.h"
#include "storage/platform_folders.h"

namespace praxora {

namespace {

constexpr char kVendorFolder[] = "Corvane";
constexpr char kProductFolder[] = "Praxora";
constexpr char kPatientsFolder[] = "Patients";
constexpr char kDefaultsFile[] = "clinic-defaults.json";

// Folder paths never end in a separator, except the root itself.
std::string WithoutTrailingSeparators(std::string path) {
    // The size above one keeps a lone root separator, so on POSIX "/" stays "/" while "/home/u//"
    // becomes "/home/u".
    while (path.size() > 1 && path.back() == kPathSeparator) {
        path.pop_back();
    }
    return path;
}

}  // namespace

std::string GetAppDataFolder() {
    const std::string base = WithoutTrailingSeparators(platform::PerUserDataBase());
    if (base.empty()) {
        return {};
    }
    std::string folder = JoinPath(JoinPath(base, kVendorFolder), kProductFolder);
    // A failed creation is not checked here; the path is returned anyway, and the file operation
    // that later uses it reports the failure.
    platform::CreateFolderTree(folder);
    return folder;
}

std::string GetPatientsFolder() {
    const std::string data_folder = GetAppDataFolder();
    if (data_folder.empty()) {
        return {};
    }
    std::string folder = JoinPath(data_folder, kPatientsFolder);
    platform::CreateFolderTree(folder);
    return folder;
}

std::string GetDefaultsFilePath() {
    const std::string data_folder = GetAppDataFolder();
    return data_folder.empty() ? data_folder : JoinPath(data_folder, kDefaultsFile);
}

}  // namespace praxora
