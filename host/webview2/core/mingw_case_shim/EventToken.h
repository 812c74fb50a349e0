// The SDK includes "EventToken.h"; mingw-w64 ships the same header in lower case, and
// file names are case-sensitive where we build.
#pragma once
#include <eventtoken.h>
