#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace praxora::testing {

// A readable, stable name for a row of a parameterised suite: the row's number, then its
// text with every run of other characters than letters and digits made one underscore.
// Without a name gtest prints the row's bytes, which change from build to build.
inline std::string CaseName(size_t index, const std::string& text) {
    std::string name = std::to_string(index);
    bool gap = true;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            if (gap) {
                name += '_';
            }
            name += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return name;
}

// The name generator for rows whose member names them: NamedBy(&Case::name).
template <typename Case, typename Member>
auto NamedBy(Member Case::*member) {
    return [member](const ::testing::TestParamInfo<Case>& row) {
        return CaseName(row.index, std::string(row.param.*member));
    };
}

}  // namespace praxora::testing
