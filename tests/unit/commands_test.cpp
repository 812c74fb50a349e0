// One table of commands: command links, menu ids and their operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/about_box.h"
#include "app/help_page.h"
#include "app/version.h"
#include "host/command_link.h"
#include "host/commands.h"
#include "host/platform_texts.h"
#include "tests/support/case_names.h"
#include "tests/support/link_forms.h"
#include "tests/unit/view_fixture.h"

namespace praxora::testing {
namespace {

namespace fs = std::filesystem;
// Written in SetUp before the JSON of both the saved defaults and the bound record, so in every
// test the view reads files that begin with these bytes.
const std::string kBom = "\xEF\xBB\xBF";

// A view bound to a record, with saved defaults, so every operation shows itself.
class CommandsTest : public ViewFixture {
protected:
    // Binds the view to bound.tolv by answering the open dialog with it, then resets the UI record
    // and the engine's logs so Effect sees only what the test triggers; without the resets the
    // open's own file request would read as "open".
    void SetUp() override {
        ViewFixture::SetUp();
        WriteDefaults(kBom + m_pageDefaults);
        WriteBytes(m_root / "bound.tolv", kBom + "{}");
        AnswerFile(m_root / "bound.tolv");
        m_view.OpenRecord();
        // If the open did not bind the record, the test stops here, since every later operation
        // acts on the bound path.
        ASSERT_EQ(m_view.CurrentPath(), (m_root / "bound.tolv").string());
        m_ui = FakeHostUi{};
        m_engine.calls.clear();
        m_engine.scripts.clear();
    }

    // What the operation that ran did, in one word; empty when nothing ran.
    std::string Effect() const {
        // Words are collected in a fixed order and joined with '+', so an operation that also set
        // off another reads, for example, "save+print" and fails a test expecting one word.
        std::vector<std::string> seen;
        auto ran = [&](const std::string& call) {
            return std::find(m_engine.calls.begin(), m_engine.calls.end(), call) !=
                   m_engine.calls.end();
        };
        if (ran("newRecord();"))
            seen.push_back("new");
        // The first file request tells open from save-as by its kind; a save that asked for a file
        // counts as save-as, so plain save counts only when the record was collected with no
        // dialog.
        if (!m_ui.fileRequests.empty()) {
            seen.push_back(m_ui.fileRequests[0].kind == FileDialogRequest::Kind::Open ? "open"
                                                                                      : "save-as");
        } else if (ran(kCollectRecord)) {
            seen.push_back("save");
        }
        if (ran("pdf"))
            seen.push_back("preview");
        if (ran("print"))
            seen.push_back("print");
        if (ran(kCollectDefaults))
            seen.push_back("defaults-save");
        if (ran("showToast('Civil surgeon defaults applied.');"))
            seen.push_back("defaults-apply");
        if (ran("fillTestData();"))
            seen.push_back("fake");
        if (m_ui.helpShown > 0)
            seen.push_back("help");
        if (m_ui.aboutBoxes > 0)
            seen.push_back("about");
        if (m_ui.closeRequests > 0)
            seen.push_back("exit");
        std::string effect;
        for (const auto& word : seen) {
            // The separator goes only between words: seen {"new", "help"} gives "new+help", and an
            // empty seen gives the empty string.
            effect += (effect.empty() ? "" : "+") + word;
        }
        return effect;
    }
};

// Runs once per entry of LinkForms, each a URL and the word its effect must read.
class CommandLinkDispatchTest : public CommandsTest,
                                public ::testing::WithParamInterface<LinkForm> {};

TEST_P(CommandLinkDispatchTest, RunsTheNamedOperationOrNothing) {
    // Every form must be taken by DeliverNavigation, and its effect must equal the form's word,
    // which is empty for URLs that must run nothing.
    EXPECT_TRUE(m_engine.DeliverNavigation(GetParam().url));
    EXPECT_EQ(Effect(), GetParam().word);
}

INSTANTIATE_TEST_SUITE_P(Urls, CommandLinkDispatchTest, ::testing::ValuesIn(LinkForms()),
                         NamedBy(&LinkForm::url));

TEST_F(CommandsTest, TheFormPageItselfIsRefusedAndRunsNothing) {
    // Only the host loads the page: its address dropped on the window would reload an
    // empty form under the record's name.
    EXPECT_TRUE(m_engine.DeliverNavigation(kFormPageUrl));
    // A query appended to the page's address is treated like the bare address, so neither runs
    // anything.
    EXPECT_TRUE(m_engine.DeliverNavigation(std::string(kFormPageUrl) + "?x=1"));
    EXPECT_EQ(Effect(), "");
}

// The menu item a user sees, by its label, runs its operation: the ids behind the items
// are the table's business and may change.
struct MenuCase {
    const char* label;
    const char* effect;
};

class MenuDispatchTest : public CommandsTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuDispatchTest, EachItemRunsItsOperationOnce) {
    const auto& table = CommandTable();
    // The row is found by its visible label, not its id, so the test keeps holding when ids
    // change; a missing label stops the test and names it.
    const auto row = std::find_if(table.begin(), table.end(), [](const CommandRow& r) {
        return std::string(r.label) == GetParam().label;
    });
    ASSERT_NE(row, table.end()) << "no menu item " << GetParam().label;
    // A menu row must carry a nonzero id, since 0 is the id that CommandForMenuId answers with
    // null.
    ASSERT_NE(row->menuId, 0);
    const Command* command = CommandForMenuId(row->menuId);
    ASSERT_NE(command, nullptr);
    // The command found by id is posted to the view, and Effect then reads what it ran.
    m_view.PostCommand(*command);
    EXPECT_EQ(Effect(), GetParam().effect);
    EXPECT_LE(m_ui.fileRequests.size(), 1u);
}

// Cases are named by their effect words, which must stay distinct because gtest refuses two
// instances with one name.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuDispatchTest,
    ::testing::Values(MenuCase{"&New Patient", "new"}, MenuCase{"&Open Patient...", "open"},
                      MenuCase{"&Save", "save"}, MenuCase{"Save &As...", "save-as"},
                      MenuCase{"Print Pre&view", "preview"}, MenuCase{"&Print...", "print"},
                      MenuCase{"Save Civil Surgeon Defaults", "defaults-save"},
                      MenuCase{"Apply Civil Surgeon Defaults", "defaults-apply"},
                      MenuCase{"Fill Test Data", "fake"}, MenuCase{"Praxora &Help", "help"},
                      MenuCase{"About Praxora", "about"}, MenuCase{"E&xit", "exit"}),
    NamedBy(&MenuCase::effect));

// Two rows with one word, id, label or key would leave one of them unreachable, or
// reachable by the other's name.
TEST(CommandTableTest, WordsIdsLabelsAndKeysAreUnique) {
    const auto& table = CommandTable();
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(CommandForWord(table[i].word), &table[i]) << table[i].word;
        if (table[i].menuId != 0) {
            EXPECT_EQ(CommandForMenuId(table[i].menuId), &table[i]) << table[i].word;
        }
        // Each pair is compared once, j after i; zero ids, empty labels and empty accelerators are
        // skipped, as page-only rows all share those blanks.
        for (size_t j = i + 1; j < table.size(); ++j) {
            EXPECT_STRNE(table[i].word, table[j].word);
            if (table[i].menuId != 0) {
                EXPECT_NE(table[i].menuId, table[j].menuId) << table[i].word;
            }
            if (*table[i].label != '\0') {
                EXPECT_STRNE(table[i].label, table[j].label);
            }
            if (*table[i].accelerator != '\0') {
                EXPECT_STRNE(table[i].accelerator, table[j].accelerator);
            }
        }
    }
    EXPECT_EQ(CommandForMenuId(57604), nullptr) << "the platform's own Save As";
    EXPECT_EQ(CommandForMenuId(0), nullptr) << "the page's own words have no menu item";
}

// A row has a menu item exactly when it has an id; a page-only word shows nowhere.
TEST(CommandTableTest, MenuItemsHaveIdLabelAndMenu) {
    for (const CommandRow& row : CommandTable()) {
        // The id decides the rest: a nonzero id needs a label and a menu, and a zero id needs
        // neither and no accelerator, so no shortcut belongs to a row without a menu item.
        const bool hasItem = row.menuId != 0;
        EXPECT_EQ(*row.label != '\0', hasItem) << row.word;
        EXPECT_EQ(row.menu != MenuName::None, hasItem) << row.word;
        if (!hasItem) {
            EXPECT_STREQ(row.accelerator, "") << row.word;
        }
    }
}

TEST(CommandTableTest, EveryLinkOfThePageIsAWordOfTheTable) {
    std::ifstream page(std::string(PRAXORA_SOURCE_DIR) + "/html/tolv.html");
    ASSERT_TRUE(page.good());
    std::stringstream text;
    text << page.rdbuf();
    const std::string html = text.str();
    // Every quoted address that starts with the scheme, in any case.
    const std::string lowered = LowerAscii(html);
    int links = 0;
    for (size_t at = lowered.find("tolv:"); at != std::string::npos;
         at = lowered.find("tolv:", at + 1)) {
        // Only a match right after a single or double quote is an address; one at the very start
        // or inside plain text is skipped.
        if (at == 0 || (html[at - 1] != '"' && html[at - 1] != '\'')) {
            continue;
        }
        // The address ends at the next copy of the quote that opened it; for "tolv:save" the word
        // is "save", taken after the scheme's five characters.
        const size_t end = html.find(html[at - 1], at);
        ASSERT_NE(end, std::string::npos);
        ++links;
        const std::string word = html.substr(at + 5, end - at - 5);
        EXPECT_NE(CommandForWord(word), nullptr) << "tolv:" << word;
    }
    EXPECT_GT(links, 0);
}

TEST(AboutTextTest, TenLinesWithTheVersionAndTheEdition) {
    const std::string text = AboutText();
    // Lines end as the system's do.
    const std::string lineBreak = texts::kLineBreak;
    std::vector<std::string> lines;
    // Splits at each line break and takes the last piece to the end of the text, so a trailing
    // break would add an empty eleventh line and fail the count.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(lineBreak, start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + lineBreak.size();
    }
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_NE(text.back(), '\n');
    EXPECT_EQ(lines[0], "Praxora");
    EXPECT_EQ(lines[1], std::string("Software Version ") + version::kAboutVersion);
    EXPECT_EQ(lines[2], std::string("USCIS Form Tolv Edition ") + version::kFormEdition);
    EXPECT_EQ(lines[3], "");
    EXPECT_EQ(lines[4], "Corvane");
    // "(555) 010-0123": area code in parentheses, a space, three digits, hyphen, four.
    ASSERT_EQ(lines[6].size(), 14u);
    for (size_t i = 0; i < lines[6].size(); ++i) {
        // Each character is checked against the pattern: where the pattern has '9' any digit
        // passes, and every other position must match exactly.
        const char expected = "(999) 999-9999"[i];
        if (expected == '9') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(lines[6][i]))) << lines[6];
        } else {
            EXPECT_EQ(lines[6][i], expected) << lines[6];
        }
    }
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[9], "Patient data stays on this computer or a location selected by the user.");
}

// The help page is the program's own: its topics are there, and it points nowhere but
// into itself, so nothing is ever fetched or opened from it.
TEST(HelpPageTest, CoversTheTopicsAndLinksOnlyWithinItself) {
    const std::string page = HelpPageHtml();
    for (const char* topic : {"Patient records", "Clinic defaults", "Unsaved forms", "Printing",
                              "Garcia-Maria-1988-03-14.tolv", "Shift+Ctrl+S", "Ctrl+Q", "F1"}) {
        // Each topic, file name and key name must appear literally, in its exact case.
        EXPECT_NE(page.find(topic), std::string::npos) << topic;
    }
    const std::string lowered = LowerAscii(page);
    // The page is lowered first, so none of these markers may appear in any case: no outside
    // address, embedded source, mail or file link, or command link.
    for (const char* outside : {"://", "www.", "src=", "mailto:", "file:", "tolv:"}) {
        EXPECT_EQ(lowered.find(outside), std::string::npos) << outside;
    }
    int links = 0;
    // Every href must start with '#' and have a matching name= anchor; href="#printing" needs
    // name="printing" somewhere in the page.
    for (size_t at = lowered.find("href=\""); at != std::string::npos;
         at = lowered.find("href=\"", at + 1)) {
        ++links;
        const size_t start = at + 6;
        const std::string target = page.substr(start, page.find('"', start) - start);
        ASSERT_EQ(target.rfind('#', 0), 0u) << target;
        EXPECT_NE(page.find("name=\"" + target.substr(1) + "\""), std::string::npos) << target;
    }
    EXPECT_GT(links, 0);
}

}  // namespace
}  // namespace praxora::testing
