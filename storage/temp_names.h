#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The short names of the temporary files a save writes beside its target: the same on
// every system, so that a sweep recognises only names of its own making.
namespace praxora::platform {

inline constexpr std::size_t kTempRandomLength = 6;

// kTempNamePrefix and one character for each of the random bytes.
std::string TempNameFromBytes(const unsigned char (&bytes)[kTempRandomLength]);

// Fills the bytes from a seed (time, process id) when the system gave no random bytes:
// weak, but every name is taken exclusively, so a collision only costs another attempt.
void FillFromSeed(unsigned char (&bytes)[kTempRandomLength], std::uint64_t seed);

// True for a name that TempNameFromBytes can make.
bool IsTempName(const std::string& name);

}  // namespace praxora::platform
