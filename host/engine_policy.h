#pragma once

#include <array>
#include <string>
#include <string_view>

#include "host/host_texts.h"

// What the host wants of any engine that shows the form page, decided once here; each
// backend maps these intents onto its engine's own settings and events.
namespace praxora::engine_policy {

// The form is laid out for US Letter, portrait, with the engine's default margins.
struct PaperSize {
    const char* name;  // PWG name, as print systems know it
    double widthInches;
    double heightInches;
};
inline constexpr PaperSize kPaper{"na_letter", 8.5, 11.0};

// The print dialog starts with the choices (printer, copies, ...) of the last print of
// this run; a print to a file without a name of its own is called this.
inline constexpr bool kRememberLastPrintSettings = true;
inline constexpr const char* kFallbackPrintFileName = "output";

// The only schemes any load of the page may use: the page and its files, inline data,
// and command links. Everything else (web addresses above all) is blocked before a
// request leaves the engine. Each ends with its colon.
inline constexpr std::array<std::string_view, 3> kAllowedSchemes{
    "file:", "data:", texts::kCommandLinkScheme};
// True when url starts with an allowed scheme (in any ASCII case).
bool IsAllowedScheme(std::string_view url);

// What the engine must not do with the page's data, whatever the page asks for.
enum class PrivacyIntent {
    NoConsoleEcho,          // console messages may hold patient text
    NoLocalStorage,         // nothing of the form outlives the page
    NoPageCache,            // no copy of a left page kept in memory
    NoFileAccessFromFiles,  // the page cannot read other local files
    NoUniversalAccessFromFiles,
    NoScriptOpenedWindows,  // window.open does nothing by itself
    SandboxedPageProcess,   // the page's process runs in the engine's sandbox
    NoDiskCache,            // a document viewer: nothing cached on disk
};
inline constexpr std::array<PrivacyIntent, 8> kPrivacyIntents{
    PrivacyIntent::NoConsoleEcho,
    PrivacyIntent::NoLocalStorage,
    PrivacyIntent::NoPageCache,
    PrivacyIntent::NoFileAccessFromFiles,
    PrivacyIntent::NoUniversalAccessFromFiles,
    PrivacyIntent::NoScriptOpenedWindows,
    PrivacyIntent::SandboxedPageProcess,
    PrivacyIntent::NoDiskCache,
};

// A link or script that asks for a new window is judged as a navigation of the view
// itself (a command link still runs its command); no second window is ever opened.
inline constexpr bool kNewWindowIsNavigation = true;

// The web inspector and the engine's own context menu come only with --developer.
struct DeveloperSwitch {
    bool inspector;
    bool contextMenu;
};
constexpr DeveloperSwitch DeveloperTools(bool developer) {
    return {developer, developer};
}

// An engine may show this before the first navigation of ours; it is no document of ours.
inline constexpr const char* kStartPage = "about:blank";
bool IsStartPage(std::string_view url);

// The preview's PDF, inside its private folder.
inline constexpr const char* kPreviewPdfName = "preview.pdf";

}  // namespace praxora::engine_policy
