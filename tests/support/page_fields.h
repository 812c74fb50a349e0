#pragma once

#include <gtest/gtest.h>

#include <string>

#include "host/tolv_view.h"

namespace praxora::testing {

// The value of a script expression in the real page, read back through the exchange buffer.
inline std::string ReadPageValue(CTolvView& view, const std::string& expression) {
    EXPECT_TRUE(view.RunScript("document.getElementById('nativeBuffer').value=" + expression + ";"))
        << expression;
    std::string value;
    EXPECT_TRUE(view.GetNativeBuffer(value));
    return value;
}

// The value of one of the real page's fields.
inline std::string ReadPageField(CTolvView& view, const std::string& name) {
    return ReadPageValue(view, "document.querySelector('[name=\"" + name + "\"]').value");
}

}  // namespace praxora::testing
