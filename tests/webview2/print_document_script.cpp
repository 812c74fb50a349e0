// Prints the buffer's document script for a token, for the check that runs it in a real
// Chromium page (check-document-script).
#include <cstdio>

#include "host/webview2/core/buffer_messages.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: print_document_script TOKEN\n", stderr);
        return 2;
    }
    std::fputs(praxora::webview2::BufferDocumentScript(argv[1]).c_str(), stdout);
    return 0;
}
