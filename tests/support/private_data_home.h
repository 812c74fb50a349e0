#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/test_platform.h"

namespace praxora::testing {

// A data folder of its own for a test or a benchmark, so that no user's records or
// defaults are read or written: while it lives, PRAXORA_DATA_HOME (which the program
// honours on every system) and XDG_DATA_HOME (which the toolkit and the engine read on
// Linux) are Root()/data below a fresh temporary folder. Afterwards the earlier values
// are back and the folder is gone.
class PrivateDataHome {
public:
    PrivateDataHome() : m_root(std::filesystem::u8path(MakeTempFolder("praxora-home-"))) {
        const std::string data = (m_root / "data").u8string();
        for (std::size_t i = 0; i < kVariableCount; ++i) {
            m_earlier[i] = GetEnvironment(kVariables[i]);
            SetEnvironment(kVariables[i], data);
        }
    }
    ~PrivateDataHome() {
        for (std::size_t i = 0; i < kVariableCount; ++i) {
            SetEnvironment(kVariables[i], m_earlier[i]);
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    PrivateDataHome(const PrivateDataHome&) = delete;
    PrivateDataHome& operator=(const PrivateDataHome&) = delete;

    const std::filesystem::path& Root() const { return m_root; }

private:
    static constexpr std::size_t kVariableCount = 2;
    static constexpr const char* kVariables[kVariableCount] = {"PRAXORA_DATA_HOME",
                                                               "XDG_DATA_HOME"};
    std::filesystem::path m_root;
    std::optional<std::string> m_earlier[kVariableCount];
};

}  // namespace praxora::testing
