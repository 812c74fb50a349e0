// The host and the page are built from one edition. A page copied from another build, or
// an edition written into the page by hand again, shows here.
#include <gtest/gtest.h>

#include <string>

#include "app/version.h"
#include "host/page_contract.h"
#include "tests/engine/form_window_fixture.h"

namespace praxora::testing {
namespace {

using EditionEngineTest = FormWindowTest;

TEST_F(EditionEngineTest, PageShowsAndSavesTheEditionTheHostNames) {
    const std::string edition = version::kFormEdition;
    EXPECT_EQ(ReadPageValue(View(), "FORM_EDITION"), edition);
    EXPECT_EQ(ReadPageValue(View(), "document.getElementById('formEdition').textContent"),
              "(Form Tolv, edition " + edition + ")");

    ASSERT_TRUE(page::CollectRecordIntoBuffer(View()));
    std::string record;
    ASSERT_TRUE(View().GetNativeBuffer(record));
    EXPECT_NE(record.find("\"edition\": \"" + edition + "\""), std::string::npos) << record;

    ASSERT_TRUE(page::PreparePrintPacket(View()));
    EXPECT_EQ(ReadPageValue(View(), "document.querySelector('.sheet-edition').textContent"),
              "Form Tolv Edition " + edition);
}

}  // namespace
}  // namespace praxora::testing
