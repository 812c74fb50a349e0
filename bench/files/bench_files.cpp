// Cost of writing and reading record files against the same bytes moved with plain
// system calls. The folder is PRAXORA_BENCH_DIR, else one on a disk (see
// bench_files_platform.h).
#include "bench/bench_timing.h"
#include "storage/file_identity.h"
#include "storage/platform_files.h"
#include "storage/utf8_codec.h"
#include "storage/utf8_text_file.h"

#include "bench/files/bench_files_platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using praxora::bench::Fail;
using praxora::bench::RawRead;
using praxora::bench::RawWrite;

constexpr int kRuns = 11;
constexpr std::size_t kSmall = std::size_t{30} * 1024;
const std::string kMark = "\xEF\xBB\xBF";

double MedianMilliseconds(const std::function<void()>& run) {
    return praxora::bench::MedianMilliseconds(run, kRuns);
}

std::string Join(const std::string& folder, const std::string& name) {
    return (std::filesystem::u8path(folder) / std::filesystem::u8path(name)).u8string();
}

// Text of about size bytes (whole characters only) that mixes the scripts a record holds.
std::string NonAsciiText(std::size_t size) {
    static const std::string kPieces[] = {"Jos\xC3\xA9 M\xC3\xBCller, ",
                                          "\xE7\x97\x85\xE6\xAD\xB4 ", "\xF0\x9F\x91\x8D ",
                                          "line\r\n"};
    std::string text;
    for (std::size_t i = 0;; ++i) {
        const std::string& piece = kPieces[i % 4];
        if (text.size() + piece.size() > size) {
            break;
        }
        text += piece;
    }
    return text;
}

struct Case {
    const char* name;
    std::string text;
};

}  // namespace

int main() {
    const std::string folder = praxora::bench::MakeBenchFolder();
    const std::string ours = Join(folder, "record.tolv");
    const std::string raw = Join(folder, "raw.tolv");

    const std::size_t large = praxora::kMaxUtf8TextFileSize - kMark.size();
    const Case cases[] = {{"30 KB ASCII", std::string(kSmall, 'a')},
                          {"30 KB non-ASCII", NonAsciiText(kSmall)},
                          {"16 MiB ASCII", std::string(large, 'a')},
                          {"16 MiB non-ASCII", NonAsciiText(large)}};

    std::printf("folder %s, median of %d runs, milliseconds\n", folder.c_str(), kRuns);
    std::printf("%-18s %-6s %10s %10s %7s\n", "file", "op", "ours", "raw", "ratio");
    for (const Case& c : cases) {
        const std::string bytes = kMark + c.text;
        const double write_ours = MedianMilliseconds([&] {
            if (!praxora::WriteUtf8TextFile(ours, c.text)) {
                Fail("WriteUtf8TextFile");
            }
        });
        const double write_raw = MedianMilliseconds([&] { RawWrite(raw, bytes); });
        const double read_ours = MedianMilliseconds([&] {
            std::string text;
            if (!praxora::ReadUtf8TextFile(ours, text) || text.size() != c.text.size()) {
                Fail("ReadUtf8TextFile");
            }
        });
        const double read_raw = MedianMilliseconds([&] { RawRead(raw); });
        std::printf("%-18s %-6s %10.3f %10.3f %6.2fx\n", c.name, "write", write_ours, write_raw,
                    write_ours / write_raw);
        std::printf("%-18s %-6s %10.3f %10.3f %6.2fx\n", c.name, "read", read_ours, read_raw,
                    read_ours / read_raw);
    }

    // A save looks through its folder for what killed saves left, carries the record's
    // access list and attributes, and, from the record commands, checks first that the
    // record is still the one they read and captures the new one's identity after. All
    // of that beside many records, as in a clinic's Patients folder after years of use.
    constexpr int kNeighbours = 5000;
    constexpr int kSaveRuns = 31;
    const std::string crowded = Join(folder, "crowded");
    std::filesystem::create_directory(std::filesystem::u8path(crowded));
    for (int i = 0; i < kNeighbours; ++i) {
        std::ofstream(
            std::filesystem::u8path(Join(crowded, "patient-" + std::to_string(i) + ".tolv")))
            << kMark;
    }
    const std::string small_text(kSmall, 'a');
    const std::string large_text(large, 'a');
    const std::string plain_record = Join(crowded, "record.tolv");
    const std::string shared_record = Join(crowded, "shared.tolv");
    praxora::WriteUtf8TextFile(shared_record, small_text);
    const bool has_list = praxora::bench::GiveSharedAccess(shared_record);

    struct SaveCase {
        const char* name;
        std::string path;
        const std::string* text;
    };
    const SaveCase saves[] = {{"30 KB", plain_record, &small_text},
                              {"30 KB, access list", shared_record, &small_text},
                              {"16 MiB", plain_record, &large_text}};
    std::printf("\nSave beside %d records, median of %d runs, milliseconds%s\n", kNeighbours,
                kSaveRuns, has_list ? "" : " (no access lists on this file system)");
    std::printf("%-20s %10s %10s %10s\n", "record", "plain", "checked", "added");
    for (const SaveCase& save : saves) {
        // Alternating, so a busy disk weighs on both alike. The checked save is the one
        // the record commands run: check, write, keep the new identity for the next check.
        std::vector<double> plain_times;
        std::vector<double> checked_times;
        for (int i = 0; i < kSaveRuns; ++i) {
            auto start = praxora::bench::Clock::now();
            if (!praxora::WriteUtf8TextFile(save.path, *save.text)) {
                Fail("WriteUtf8TextFile");
            }
            plain_times.push_back(
                praxora::bench::Milliseconds(praxora::bench::Clock::now() - start));
            praxora::FileIdentity identity;
            praxora::platform::IdentifyPath(save.path, identity);
            start = praxora::bench::Clock::now();
            if (praxora::CheckFileIdentity(save.path, identity) != praxora::FileChange::Unchanged ||
                praxora::WriteUtf8TextFileWithCause(save.path, *save.text, &identity) !=
                    praxora::FileCause::None) {
                Fail("checked save");
            }
            checked_times.push_back(
                praxora::bench::Milliseconds(praxora::bench::Clock::now() - start));
        }
        const double plain_ms = praxora::bench::Median(plain_times);
        const double checked_ms = praxora::bench::Median(checked_times);
        std::printf("%-20s %10.3f %10.3f %10.3f\n", save.name, plain_ms, checked_ms,
                    checked_ms - plain_ms);
    }

    // Without the disk's noise: the identity check alone, and the calls a save added to
    // carry the access list and attributes (read both, clear an inherited list, fstat).
    constexpr int kCallRuns = 2000;
    praxora::FileIdentity identity;
    std::string ignored_text;
    praxora::ReadUtf8TextFileWithCause(shared_record, ignored_text, &identity);
    const double check_ms = praxora::bench::MedianMilliseconds(
        [&] { praxora::CheckFileIdentity(shared_record, identity); }, kCallRuns);
    const double attribute_ms = praxora::bench::MedianMilliseconds(
        praxora::bench::AccessReadsOfASave(shared_record), kCallRuns);
    std::printf("\nIdentity check, microseconds: %10.1f\n", check_ms * 1000);
    std::printf("Attribute reads and stats a save added, microseconds: %10.1f\n",
                attribute_ms * 1000);

    // Where file times are whole seconds (FAT sticks), the identity needs a hash.
    const double hash_ms = MedianMilliseconds([&] {
        praxora::ContentHasher hasher;
        hasher.Add(large_text.data(), large_text.size());
        if (hasher.Value() == 0) {
            Fail("hash");
        }
    });
    std::printf("Content hash of 16 MiB (whole-second file systems only), milliseconds: %10.3f\n",
                hash_ms);

    // Why the codec is our own: its validation against the system's on the same 16 MiB.
    std::printf("\nUTF-8 validation of 16 MiB, milliseconds: %10s %10s\n", "ours",
                praxora::bench::kSystemValidatorName);
    for (const Case& c : {cases[2], cases[3]}) {
        const double own = MedianMilliseconds([&] {
            if (praxora::utf8::ValidPrefixLength(c.text.data(), c.text.size()) != c.text.size()) {
                Fail("ValidPrefixLength");
            }
        });
        const double system = MedianMilliseconds([&] {
            if (!praxora::bench::SystemValidates(c.text)) {
                Fail("the system's validation");
            }
        });
        std::printf("%-42s %10.3f %10.3f\n", c.name, own, system);
    }

    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(folder), ignored);
    return 0;
}
