#pragma once

#include <cstddef>
#include <string>

// Path helpers for the host. Paths are UTF-8 texts; every call into the operating
// system lives in the per-OS implementation file beside this one.
namespace praxora {

// The character between a path's components; the per-OS file defines it.
extern const char kPathSeparator;

// How many characters at the start of the path are its root: "/" on POSIX systems;
// "C:\" (or "C:") and "\\server\share\" on Windows; 0 for a relative path. The per-OS
// file defines it.
std::size_t RootLength(const std::string& path);

// Full path of the running executable; empty when the system cannot tell.
std::string GetExecutablePath();

// The path without its last component; empty when there is no component to remove (a
// bare name, or a root such as "/", "C:\" or "\\server\share\"). A file in a root gives
// the root: "/praxora" gives "/", "C:\praxora.exe" gives "C:\" (not "C:", which would
// be drive C's current folder).
std::string RemoveLastComponent(const std::string& path);

// The last component of a path (a file's name with its extension).
std::string FileNameOf(const std::string& path);

// Joins a folder and a relative path with exactly one separator.
std::string JoinPath(const std::string& folder, const std::string& relative);

// The path without separators at its end, unless they are its root's.
std::string WithoutTrailingSeparators(std::string path);

// True when anything (file, folder, device...) exists under that name.
bool PathExists(const std::string& path);

// The absolute form of a path, relative ones taken from the current directory.
std::string MakeAbsolutePath(const std::string& path);

// file: URL of an absolute path, escaped by the system's own rules; empty on failure.
std::string FileUrlFromPath(const std::string& path);

// The local path a file: URL names; empty for any other URL or a remote host.
std::string PathFromFileUrl(const std::string& url);

// True when the path names a regular file that this user can open for reading.
// Never blocks, also when the path names a pipe or a device.
bool CanReadRegularFile(const std::string& path);

}  // namespace praxora
