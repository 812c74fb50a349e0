/*
 * Builds a content-blocking rule list that blocks every address except the policy's allowed
 * schemes, and compiles it through a filter store kept in a temporary folder. The compile is
 * asynchronous: its callback fills a cancellable answer, while InstallLocalOnlyContentFilter pumps
 * the main loop until that answer arrives or the timeout passes. Only a compiled filter is added
 * to the view's user content manager. The store, the rule bytes and the folder are released on
 * every path after the folder has been made.
 */
#include "host/webkitgtk/webkit_content_filter.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "host/engine_policy.h"
#include "host/webkitgtk/main_loop_wait.h"

namespace praxora {

namespace {

// Everything is blocked, then each allowed scheme lifts the block with a rule of its
// own: the rule syntax has no alternation.
std::string LocalOnlyRules() {
    // Rules apply in order. With three allowed schemes the array holds four rules: a block on
    // everything, then one ignore-previous-rules per scheme, anchored with ^ at the start of the
    // address.
    std::string rules = R"([{"trigger": {"url-filter": ".*"}, "action": {"type": "block"}})";
    for (const std::string_view scheme : engine_policy::kAllowedSchemes) {
        rules += R"(, {"trigger": {"url-filter": "^)";
        rules += scheme;
        rules += R"("}, "action": {"type": "ignore-previous-rules"}})";
    }
    return rules + "]";
}

// This bounds the wait for the compile at 20 seconds. If it runs out, no filter is installed and
// the function returns false.
constexpr std::chrono::milliseconds kCompileTimeout{20000};

// Holds one reference to the compiled filter and drops it on destruction. Copying is deleted so
// that the reference is never dropped twice.
struct CompiledFilter : PendingAnswer {
    WebKitUserContentFilter* filter = nullptr;
    CompiledFilter() = default;
    CompiledFilter(const CompiledFilter&) = delete;
    CompiledFilter& operator=(const CompiledFilter&) = delete;
    ~CompiledFilter() override {
        if (filter != nullptr) {
            webkit_user_content_filter_unref(filter);
        }
    }
};
using Compilation = CancellableAnswer<CompiledFilter>;

// Removes only the folder's direct entries and then the folder itself. That is enough for the flat
// layout the store writes there.
void RemoveFolder(const char* path) {
    std::unique_ptr<GDir, decltype(&g_dir_close)> dir(g_dir_open(path, 0, nullptr), &g_dir_close);
    if (dir) {
        while (const char* name = g_dir_read_name(dir.get())) {
            std::unique_ptr<char, decltype(&g_free)> child(g_build_filename(path, name, nullptr),
                                                           &g_free);
            g_remove(child.get());
        }
    }
    g_rmdir(path);
}

}  // namespace

bool InstallLocalOnlyContentFilter(WebKitWebView* view) {
    // The store wants a folder; a private one that is gone again once the filter is
    // loaded (the engine keeps the compiled rules mapped).
    std::unique_ptr<char, decltype(&g_free)> folder(g_dir_make_tmp("praxora-rules-XXXXXX", nullptr),
                                                    &g_free);
    if (!folder) {
        return false;
    }
    WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(folder.get());
    const std::string text = LocalOnlyRules();
    GBytes* rules = g_bytes_new(text.data(), text.size());

    // The same object is both the callback's data and what AwaitAnswer waits on. Its cancellable
    // lets the pending save be cancelled.
    auto* compilation = new Compilation;
    webkit_user_content_filter_store_save(
        store, "local-only", rules, compilation->cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
                WEBKIT_USER_CONTENT_FILTER_STORE(source), result, nullptr);
            // When AnswerToFill gives no state, nobody will take the filter, so the callback drops
            // the reference it got back. Otherwise the filter would stay alive with no owner.
            if (auto* state = AnswerToFill(static_cast<Compilation*>(data))) {
                state->filter = filter;
            } else if (filter != nullptr) {
                webkit_user_content_filter_unref(filter);
            }
        },
        compilation);

    // The main loop must be pumped here, because the save's callback only runs from that loop.
    const auto compiled = AwaitAnswer(compilation, PumpMainLoopOnce, kCompileTimeout);
    // A failed compile yields a null filter from save_finish. So "installed" requires both an
    // answer and a filter.
    const bool installed = compiled.answer && compiled.answer->filter != nullptr;
    if (installed) {
        webkit_user_content_manager_add_filter(webkit_web_view_get_user_content_manager(view),
                                               compiled.answer->filter);
    }
    g_bytes_unref(rules);
    g_object_unref(store);
    RemoveFolder(folder.get());
    return installed;
}

}  // namespace praxora
