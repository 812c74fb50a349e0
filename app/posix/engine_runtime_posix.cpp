#include "app/engine_runtime.h"

namespace praxora {

// WebKitGTK is a dependency of the package: without it the program would not have
// started at all.
std::string MissingEngineRuntime() {
    return {};
}

}  // namespace praxora
