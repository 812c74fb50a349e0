#pragma once

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace praxora::testing {

// A data folder of its own for a test or a benchmark, so that no user's records or
// defaults are read or written: while it lives, XDG_DATA_HOME is Root()/data below a
// fresh temporary folder. Afterwards the earlier value is back and the folder is gone.
class PrivateDataHome {
public:
    PrivateDataHome() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "praxora-home-XXXXXX").string();
        // Without it the user's own data folder would be used: better no run at all.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "cannot make a temporary folder from %s\n", pattern.c_str());
            std::abort();
        }
        m_root = pattern;
        if (const char* earlier = getenv("XDG_DATA_HOME")) {
            m_earlier = earlier;
        }
        setenv("XDG_DATA_HOME", (m_root / "data").c_str(), 1);
    }
    ~PrivateDataHome() {
        if (m_earlier) {
            setenv("XDG_DATA_HOME", m_earlier->c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    PrivateDataHome(const PrivateDataHome&) = delete;
    PrivateDataHome& operator=(const PrivateDataHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_earlier;
};

}  // namespace praxora::testing
