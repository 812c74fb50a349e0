/*
 * Turns the policy's list of privacy intents into WebKit settings. Each intent belongs either to
 * the web view's settings or to the web context. ApplyToView and ApplyToContext each skip the
 * other's intents, so both loops can walk the same kPrivacyIntents list. ConfigureEngineSettings
 * also sets developer extras from its flag.
 */
#include "host/webkitgtk/webkit_engine_settings.h"

#include <webkit2/webkit2.h>

#include "host/engine_policy.h"

namespace praxora {

namespace {

using engine_policy::PrivacyIntent;

// Each view intent sets its one setting to FALSE, so applying the list a second time leaves the
// same state.
void ApplyToView(WebKitSettings* settings, PrivacyIntent intent) {
    switch (intent) {
        case PrivacyIntent::NoConsoleEcho:
            webkit_settings_set_enable_write_console_messages_to_stdout(settings, FALSE);
            break;
        case PrivacyIntent::NoLocalStorage:
            webkit_settings_set_enable_html5_local_storage(settings, FALSE);
            break;
        case PrivacyIntent::NoPageCache:
            webkit_settings_set_enable_page_cache(settings, FALSE);
            break;
        case PrivacyIntent::NoFileAccessFromFiles:
            webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
            break;
        case PrivacyIntent::NoUniversalAccessFromFiles:
            webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
            break;
        case PrivacyIntent::NoScriptOpenedWindows:
            webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
            break;
        case PrivacyIntent::SandboxedPageProcess:
        case PrivacyIntent::NoDiskCache:
            break;  // the context's (below)
    }
}

void ApplyToContext(WebKitWebContext* context, PrivacyIntent intent) {
    switch (intent) {
        case PrivacyIntent::SandboxedPageProcess:
            // Must be set before the context starts its first web process.
            if (!webkit_web_context_get_sandbox_enabled(context)) {
                webkit_web_context_set_sandbox_enabled(context, TRUE);
            }
            break;
        case PrivacyIntent::NoDiskCache:
            // WebKit's document-viewer model turns off caching completely.
            webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
            break;
        default:
            break;  // the view's (above)
    }
}

}  // namespace

void ConfigureEngineSettings(WebKitWebView* view, bool developerTools) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    // This is set both ways on purpose, so a false flag turns off developer extras rather than
    // leaving their current value.
    webkit_settings_set_enable_developer_extras(settings, developerTools ? TRUE : FALSE);
    for (const PrivacyIntent intent : engine_policy::kPrivacyIntents) {
        ApplyToView(settings, intent);
    }
}

void ConfigureEngineContext(WebKitWebContext* context) {
    for (const PrivacyIntent intent : engine_policy::kPrivacyIntents) {
        ApplyToContext(context, intent);
    }
}

}  // namespace praxora
