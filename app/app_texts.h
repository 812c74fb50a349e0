#pragma once

#include "host/host_texts.h"

// Texts of the application shell.
namespace praxora::texts {

inline constexpr const char* kSettingsVendor = "Corvane";
inline constexpr const char* kSettingsApplication = "Praxora";
inline constexpr int kRecentFileCount = 4;

// The help window's title.
inline constexpr const char* kHelpCaption = "Praxora Help";

// The busy bar once its Cancel was pressed, until the operation has ended.
inline constexpr const char* kBusyCancelling = "Cancelling...";

// What --help prints.
inline constexpr const char* kUsage =
    "Usage: praxora [--developer] [FILE]\n"
    "       praxora --version | --help\n"
    "\n"
    "Prepare the immigration medical examination report (Form Tolv).\n"
    "FILE, a patient record (.tolv or .json), opens in the form as with File > Open Patient.\n"
    "\n"
    "  --developer  turn on the web inspector and the web engine's context menu\n"
    "  --version    print the program's version and exit\n"
    "  -h, --help   print this help and exit\n";

// The About box. Each %s receives one text, the software version and then the edition
// (both set by the build, app/version.h).
inline constexpr const char* kAboutCaption = "About Praxora";
inline constexpr const char* kAboutFormat =
    "Praxora%n"
    "Software Version %s%n"
    "USCIS Form Tolv Edition %s%n"
    "%n"
    "Corvane%n"
    "corvane.example%n"
    "(555) 010-0123%n"
    "%n"
    "Praxora is a native C++ desktop application built on wxWidgets with a WebKit HTML view.%n"
    "Patient data stays on this computer or a location selected by the user.";

}  // namespace praxora::texts
