#pragma once

#include <functional>
#include <string>

// What the files benchmark measures against, written with each system's own calls.
namespace praxora::bench {

// A fresh folder for the run: PRAXORA_BENCH_DIR if set, else a folder on a disk (not a
// memory file system), so that flushing costs what it costs for the user.
std::string MakeBenchFolder();

// Baselines: the file's bytes in one write, flushed; and read whole into a fresh buffer.
void RawWrite(const std::string& path, const std::string& bytes);
void RawRead(const std::string& path);

// Gives the file an access list that lets one more reader in (and, where the system
// has them, an extended attribute); false when the file system keeps no such list.
bool GiveSharedAccess(const std::string& path);

// The calls a save adds to carry the access list and attributes, for timing alone.
std::function<void()> AccessReadsOfASave(const std::string& path);

// The system's own UTF-8 validation, to compare the codec's with.
extern const char* const kSystemValidatorName;
bool SystemValidates(const std::string& text);

[[noreturn]] void Fail(const char* what);

}  // namespace praxora::bench
