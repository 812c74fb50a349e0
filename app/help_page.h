#pragma once

namespace praxora {

// The short help page (app/help/help.html), built into the program: nothing to find or to
// fetch when it is shown, and it points nowhere but into itself.
const char* HelpPageHtml();

}  // namespace praxora
