// The Windows preview's renderer (app/preview/winrt/). Windows.Data.Pdf exists from
// Windows 10 on; under Wine it does not, and the renderer must then open nothing, never
// fail the program, and leave the scratch file free to be removed.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/preview/pdf_document.h"
#include "tests/support/test_platform.h"

namespace praxora {
namespace {

// A one-page Letter PDF with a black square of 200 points in the middle.
std::string SquarePdf() {
    // Black fill colour, then a 200 by 200 rectangle at 206,296, filled. On a 612 by 792 page it
    // spans 206 to 406 and 296 to 496, centred on 306,396.
    const std::string content = "0 0 0 rg 206 296 200 200 re f";
    const std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    std::string pdf = "%PDF-1.4\n";
    // Each object's starting byte offset is recorded here for the xref table.
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The count is the free object 0 plus one entry per object, which gives 5 here.
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char line[32];
        // Each xref entry must be exactly 20 bytes: a ten-digit offset, a space, a five-digit
        // generation, a space, "n", a space and a newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        pdf += line;
    }
    // startxref gives the byte offset where the "xref" keyword begins.
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

class WinRtPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder; TearDown removes it with an error_code so that a failed
        // removal does not throw.
        m_folder = std::filesystem::u8path(testing::MakeTempFolder("praxora-preview-"));
        m_pdf = m_folder / "preview.pdf";
        std::ofstream(m_pdf, std::ios::binary) << SquarePdf();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Keeps wxWidgets initialised while the test uses bitmaps and images.
    wxInitializer m_toolkit;
    std::filesystem::path m_folder;
    std::filesystem::path m_pdf;
};

TEST_F(WinRtPdfTest, DrawsThePageAndHoldsNoHandleOnTheFile) {
    auto document = OpenPdfDocument(m_pdf.u8string());
    std::error_code removed;
    // Removal is tried before the document is used, to show that opening it left no open handle on
    // the file.
    EXPECT_TRUE(std::filesystem::remove(m_pdf, removed)) << "the scratch file stays removable";
    // A null document means the renderer opened nothing, so the rest of the test is skipped.
    if (!document) {
        GTEST_SKIP() << "this system has no Windows.Data.Pdf (Wine)";
    }
    ASSERT_EQ(document->PageCount(), 1);
    const PdfPageSize size = document->PageSize(0);
    EXPECT_NEAR(size.width, 612, 1);
    EXPECT_NEAR(size.height, 792, 1);

    // A scale of 0.5 times a device factor of 2.0 gives 612 × 0.5 × 2 = 612 pixels across.
    const wxBitmap page = document->RenderPage(0, 0.5, 2.0);
    ASSERT_TRUE(page.IsOk());
    const wxImage image = page.ConvertToImage();
    EXPECT_NEAR(image.GetWidth(), 612, 1) << "0.5 logical pixels a point, two device pixels each";
    EXPECT_NEAR(image.GetHeight(), 792, 1);
    EXPECT_EQ(image.GetRed(5, 5), 255) << "white paper";
    // Pixel 306,396 is the page centre, inside the square whichever way the y axis runs.
    EXPECT_LT(image.GetRed(306, 396), 32) << "the black square in the middle";
    EXPECT_FALSE(document->RenderPage(1, 1.0, 1.0).IsOk()) << "there is no second page";
}

TEST_F(WinRtPdfTest, AFileThatIsNoPdfOpensNothing) {
    // Truncating replaces the PDF with text; a path that does not exist must likewise yield null.
    std::ofstream(m_pdf, std::ios::binary | std::ios::trunc) << "not a PDF";
    EXPECT_EQ(OpenPdfDocument(m_pdf.u8string()), nullptr);
    EXPECT_EQ(OpenPdfDocument((m_folder / "missing.pdf").u8string()), nullptr);
}

}  // namespace
}  // namespace praxora
