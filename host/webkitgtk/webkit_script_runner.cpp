/*
 * Starts a script in a WebKitGTK view and fills a heap-allocated pending answer when the engine
 * completes it. StartScriptInView allocates the pending call, picks the named world for Isolated
 * or the default world otherwise, and hands the engine the call's cancellable along with the call
 * itself. OnEvaluated later records whether the script ran and its text for a string result, then
 * releases the value and the error.
 */
#include "host/webkitgtk/webkit_script_runner.h"

#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "host/buffer_protocol.h"
#include "host/webkitgtk/main_loop_wait.h"

namespace praxora {

namespace {

using PendingScript = CancellableAnswer<ScriptAnswer>;

void OnEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (auto* call = AnswerToFill(static_cast<PendingScript*>(data))) {
        // ran is true only when the engine gave back a value and reported no error.
        call->ran = value != nullptr && error == nullptr;
        if (call->ran && jsc_value_is_string(value)) {
            // The string from jsc_value_to_string is freed by g_free when text goes; answeredText
            // marks a string result apart from any other kind.
            std::unique_ptr<char, decltype(&g_free)> text(jsc_value_to_string(value), &g_free);
            call->text.assign(text.get());
            call->answeredText = true;
        }
    }
    // The value and the error are released whether or not an answer was filled, so a call that was
    // given up still frees them.
    if (value != nullptr) {
        g_object_unref(value);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
}

}  // namespace

ScriptAnswer* StartScriptInView(WebKitWebView* view, const std::string& script, ScriptWorld world) {
    auto* call = new PendingScript;
    const char* worldName =
        world == ScriptWorld::Isolated ? buffer_protocol::kScriptWorldName : nullptr;
    webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                        worldName, nullptr, call->cancellable, OnEvaluated, call);
    return call;
}

}  // namespace praxora
