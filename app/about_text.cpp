/*
 * Fills the About format's two %s slots with the build's software version and then its edition.
 */
#include "app/about_box.h"
#include "app/app_texts.h"
#include "app/version.h"
#include "host/message_format.h"

namespace praxora {

std::string AboutText() {
    return FormatMessageText(texts::kAboutFormat, {version::kAboutVersion, version::kFormEdition});
}

}  // namespace praxora
