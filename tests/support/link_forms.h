#pragma once

#include <ostream>
#include <string>
#include <vector>

// Every form of a command link that a page could hand the host, and the command word the
// host must run for it: "" for none. The view's tests, the dispatch tests and the engine's
// tests all read this one table.
namespace praxora::testing {

struct LinkForm {
    const char* url;
    const char* word;          // what the host runs when the URL reaches it as written
    const char* wordFromPage;  // the same, written as a link in a page; null: as word
    bool commandScheme;        // "tolv:" in any case: the engine reports it as a link
};

inline const std::vector<LinkForm>& LinkForms() {
    static const std::vector<LinkForm> forms = {
        {"tolv:new", "new", nullptr, true},
        {"tolv:open", "open", nullptr, true},
        {"tolv:save", "save", nullptr, true},
        {"tolv:save-as", "save-as", nullptr, true},
        {"tolv:preview", "preview", nullptr, true},
        {"tolv:print", "print", nullptr, true},
        {"tolv:defaults-save", "defaults-save", nullptr, true},
        {"tolv:defaults-apply", "defaults-apply", nullptr, true},
        {"tolv:fake", "fake", nullptr, true},
        {"tolv:help", "help", nullptr, true},
        {"tolv:about", "about", nullptr, true},
        {"tolv:exit", "exit", nullptr, true},
        // The scheme and the word match in any case of the ASCII letters.
        {"TOLV:SAVE-AS", "save-as", nullptr, true},
        {"Tolv:Open", "open", nullptr, true},
        {"TOLV:FAKE", "fake", nullptr, true},
        {"Tolv:Fake", "fake", nullptr, true},
        // Only the exact word counts: nothing is decoded, trimmed or cut off.
        {"tolv:", "", nullptr, true},
        {"tolv:save?x=1", "", nullptr, true},
        {"tolv:save/", "", nullptr, true},
        {"tolv:fake?x=1", "", nullptr, true},
        {"tolv:fake/", "", nullptr, true},
        {"tolv:%20save", "", nullptr, true},
        {"tolv:%66ake", "", nullptr, true},
        {"tolv://save", "", nullptr, true},
        {"tolv://fake", "", nullptr, true},
        {"tolv:sav", "", nullptr, true},
        // HTML trims the spaces around a link's address before the host sees it.
        {"tolv:save ", "", "save", true},
        {"tolv:fake ", "", "fake", true},
        // Not command links: the view never leaves the form page for them either.
        {"tolvx:save", "", nullptr, false},
        {"tolvx:fake", "", nullptr, false},
        {" tolv:save", "", nullptr, false},
        {" tolv:fake", "", nullptr, false},
        {"tolv", "", nullptr, false},
        {"http://example.org/tolv:save", "", nullptr, false},
    };
    return forms;
}

// Test names show the URL itself.
inline void PrintTo(const LinkForm& form, std::ostream* os) {
    *os << '"' << form.url << '"';
}

// The forms whose word is one of these.
inline std::vector<LinkForm> LinkFormsRunning(const std::vector<std::string>& words) {
    std::vector<LinkForm> chosen;
    for (const LinkForm& form : LinkForms()) {
        for (const std::string& word : words) {
            if (word == form.word) {
                chosen.push_back(form);
                break;
            }
        }
    }
    return chosen;
}

}  // namespace praxora::testing
