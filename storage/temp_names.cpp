/*
 * Makes and checks the temporary names a save uses: each random byte becomes one character from a
 * 62-character alphabet, after kTempNamePrefix.
 */
#include "storage/temp_names.h"

#include "storage/platform_files.h"

namespace praxora::platform {

namespace {
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Minus one leaves out the closing NUL, giving 62 characters; byte 200 maps to 200 % 62 = 14,
// which is 'O'.
constexpr std::size_t kTempAlphabetSize = sizeof kTempAlphabet - 1;
constexpr std::size_t kPrefixLength = sizeof kTempNamePrefix - 1;
}  // namespace

std::string TempNameFromBytes(const unsigned char (&bytes)[kTempRandomLength]) {
    std::string name = kTempNamePrefix;
    for (const unsigned char byte : bytes) {
        name += kTempAlphabet[byte % kTempAlphabetSize];
    }
    return name;
}

void FillFromSeed(unsigned char (&bytes)[kTempRandomLength], std::uint64_t seed) {
    static std::uint64_t counter = 0;
    // The static counter changes the value on each call, so two calls with the same seed give
    // different names.
    std::uint64_t mixed = seed ^ (++counter * 0x9E3779B97F4A7C15ULL);
    for (unsigned char& byte : bytes) {
        byte = static_cast<unsigned char>(mixed);
        // Rotating right by eight hands each byte the next eight bits, so six bytes use the low 48
        // bits of mixed.
        mixed = (mixed >> 8) | (mixed << 56);
    }
}

bool IsTempName(const std::string& name) {
    return name.size() == kPrefixLength + kTempRandomLength &&
           name.compare(0, kPrefixLength, kTempNamePrefix) == 0 &&
           name.find_first_not_of(kTempAlphabet, kPrefixLength) == std::string::npos;
}

}  // namespace praxora::platform
