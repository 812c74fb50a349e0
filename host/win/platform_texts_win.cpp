#include "host/platform_texts.h"

namespace praxora::texts {

const char* const kLineBreak = "\r\n";

const char* const kMissingPageFormat =
    "The Tolv HTML interface could not be found:%n%n%s%n%nRebuild the project so the html folder "
    "is copied beside Praxora.exe.";

const char* const kEngineUnavailable =
    "Windows could not initialize the browser component required by Praxora.";

}  // namespace praxora::texts
