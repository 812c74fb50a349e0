#pragma once

#include <memory>
#include <string>

#include "host/engine_backend.h"
#include "host/form_engine_core.h"
#include "storage/paths.h"

class wxWindow;

namespace praxora {

struct EngineOptions {
    // Web inspector and the engine's own context menu; off unless asked for.
    bool developerTools = false;
    // The program's folder, where an engine finds what is installed beside the
    // executable (WebKitGTK: its web-process extension). Empty: the running
    // executable's folder.
    std::string programFolder;
};

// A backend whose engine shows the page in a window of its own.
class IEngineWindowBackend : public IEngineBackend {
public:
    virtual wxWindow* GetWindow() = 0;
    // Gives the engine's own widget the keyboard (the toolkit's window around it may not
    // pass the focus on).
    virtual void FocusPage() = 0;
};

// Made by the platform's backend folder (webkitgtk/, ...) inside parent. Null when the
// engine cannot be made.
std::unique_ptr<IEngineWindowBackend> CreateEngineWindowBackend(wxWindow* parent,
                                                                const EngineOptions& options);

namespace detail {
// Owns the backend, so that it is made before the engine over it and outlives it.
struct EngineBackendOwner {
    std::unique_ptr<IEngineWindowBackend> backend;
};
}  // namespace detail

// The view's engine together with the window that shows its page.
class CFormEngineWindow : private detail::EngineBackendOwner, public CFormEngine {
public:
    explicit CFormEngineWindow(std::unique_ptr<IEngineWindowBackend> windowBackend)
        : EngineBackendOwner{std::move(windowBackend)}, CFormEngine(*backend) {}

    wxWindow* GetWindow() { return backend->GetWindow(); }
    void FocusPage() { backend->FocusPage(); }
};

// The platform's engine inside parent. Null when the engine cannot be made.
inline std::unique_ptr<CFormEngineWindow> CreateFormEngineWindow(wxWindow* parent,
                                                                 const EngineOptions& options) {
    EngineOptions resolved = options;
    if (resolved.programFolder.empty()) {
        resolved.programFolder = RemoveLastComponent(GetExecutablePath());
    }
    auto windowBackend = CreateEngineWindowBackend(parent, resolved);
    if (!windowBackend) {
        return nullptr;
    }
    return std::make_unique<CFormEngineWindow>(std::move(windowBackend));
}

}  // namespace praxora
