#pragma once

// Our one include of the WebView2 SDK's header, which setup restores from NuGet into the
// dependencies' cache (it is never part of the repository). Only
// its interfaces and their IID_ constants are used: the loader is the toolkit's, loaded
// at run time, and WebView2EnvironmentOptions.h (which needs WRL) is not included.
// winsock2.h comes before windows.h, as the toolkit's own headers have it.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <objbase.h>
// clang-format on

#include <WebView2.h>
