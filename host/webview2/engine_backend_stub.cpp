/*
 * Never makes an engine window backend: callers always get null.
 */
#include "host/form_engine_window.h"

namespace praxora {

std::unique_ptr<IEngineWindowBackend> CreateEngineWindowBackend(wxWindow* /*parent*/,
                                                                const EngineOptions& /*options*/) {
    return nullptr;
}

}  // namespace praxora
