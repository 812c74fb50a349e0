#include "host/webkitgtk/webkit_buffer_channel.h"

#include <webkit2/webkit2.h>

#include <string>

#include "host/webkitgtk/buffer_messages.h"
#include "host/webkitgtk/main_loop_wait.h"
#include "storage/paths.h"

namespace praxora {

namespace {

// Beside the executable; the build puts the module there (CMakeLists.txt beside this file).
constexpr const char* kExtensionFolder = PRAXORA_EXTENSION_FOLDER;
constexpr const char* kConfiguredKey = "praxora-buffer-extension";

struct PendingMessage : CancellableAnswer<BufferAnswer> {
    bool isRead = false;
};

// Fills the answer from the reply: the status from its name and, for a read that was
// done, the value's bytes (which the extension ends at the value's first NUL).
void OnReplied(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    WebKitUserMessage* reply =
        webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (auto* pending = AnswerToFill(static_cast<PendingMessage*>(data))) {
        pending->status = buffer_messages::StatusOfReplyName(
            reply != nullptr ? webkit_user_message_get_name(reply) : nullptr);
        const bool textDue = pending->isRead && pending->status == BufferAccess::Done;
        GBytes* bytes =
            textDue ? buffer_messages::BytesOf(webkit_user_message_get_parameters(reply)) : nullptr;
        if (bytes != nullptr) {
            gsize size = 0;
            const auto* text = static_cast<const char*>(g_bytes_get_data(bytes, &size));
            pending->text.assign(text != nullptr ? text : "", size);
            g_bytes_unref(bytes);
        } else if (textDue) {
            pending->status = BufferAccess::Failed;  // a read that carries no bytes
        }
    }
    if (reply != nullptr) {
        g_object_unref(reply);
    }
    if (error != nullptr) {
        g_error_free(error);
    }
}

// Sends the request (taking its floating parameters); the reply fills the answer. A
// missing extension replies with an error: Failed.
BufferAnswer* Send(WebKitWebView* view, const char* name, GVariant* parameters, bool isRead) {
    auto* pending = new PendingMessage;
    pending->isRead = isRead;
    webkit_web_view_send_message_to_page(view, webkit_user_message_new(name, parameters),
                                         pending->cancellable, OnReplied, pending);
    return pending;
}

}  // namespace

void LoadBufferExtension(WebKitWebContext* context, const std::string& programFolder) {
    if (g_object_get_data(G_OBJECT(context), kConfiguredKey) != nullptr) {
        return;
    }
    g_object_set_data(G_OBJECT(context), kConfiguredKey, GINT_TO_POINTER(1));
    if (!programFolder.empty()) {
        const std::string folder = JoinPath(programFolder, kExtensionFolder);
        webkit_web_context_set_web_extensions_directory(context, folder.c_str());
    }
}

BufferAnswer* StartBufferReadInView(WebKitWebView* view) {
    return Send(view, buffer_protocol::kReadMessage, nullptr, true);
}

BufferAnswer* StartBufferWriteInView(WebKitWebView* view, std::string_view text) {
    GBytes* bytes = g_bytes_new(text.data(), text.size());
    GVariant* parameters = g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE);
    g_bytes_unref(bytes);
    return Send(view, buffer_protocol::kWriteMessage, parameters, false);
}

}  // namespace praxora
