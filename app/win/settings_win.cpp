/*
 * Builds the settings store as a wxConfig named by the application and vendor texts.
 */
#include <wx/config.h>

#include "app/app_texts.h"
#include "app/settings.h"

namespace praxora {

std::unique_ptr<wxConfigBase> CreateSettingsStore() {
    // HKEY_CURRENT_USER\Software\Corvane\Praxora.
    return std::make_unique<wxConfig>(texts::kSettingsApplication, texts::kSettingsVendor);
}

}  // namespace praxora
