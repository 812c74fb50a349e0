#pragma once

#include <set>
#include <string>

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The folder joined with name by the system's separator.
    std::string operator/(const std::string& name) const;

private:
    std::string m_path;
};

// Plain file helpers that do not go through the code under test.
void WriteRawFile(const std::string& path, const std::string& bytes);
std::string ReadRawFile(const std::string& path);
// The names of a folder's entries (UTF-8).
std::set<std::string> FolderEntries(const std::string& folder);

// The byte order mark a record file starts with, and what malformed UTF-8 becomes.
inline const std::string kMark = "\xEF\xBB\xBF";
inline const std::string kReplacement = "\xEF\xBF\xBD";

// Names parameterised cases after their `name` member.
struct CaseName {
    template <class Param>
    std::string operator()(const Param& param_info) const {
        return param_info.param.name;
    }
};
