#include "host/platform_texts.h"

namespace praxora::texts {

const char* const kLineBreak = "\n";

// The program file is named as it runs (praxora, or whatever a developer renamed it to).
const char* const kMissingPageFormat =
    "The Tolv HTML interface could not be found:%n%n%s%n%nRebuild the project so the html folder "
    "is copied beside %s.";

const char* const kEngineUnavailable =
    "The system could not initialize the web engine required by Praxora.";

}  // namespace praxora::texts
