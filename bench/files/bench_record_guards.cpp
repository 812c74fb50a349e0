// What the guards around a record cost: the second look at the file right before a save
// replaces it (the save passes the identity it last knew), and the record lock file's
// check and write at Open. Each in every folder of PRAXORA_BENCH_DIRS (separated by
// ';'), else the current folder and the system's temporary folder.
#include "bench/bench_timing.h"
#include "storage/record_lock.h"
#include "storage/utf8_text_file.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using praxora::bench::Clock;
using praxora::bench::Median;
using praxora::bench::Milliseconds;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_record_guards: %s failed\n", what);
    std::exit(1);
}

// Saves with and without the expected identity, taking turns so that the disk's own
// drift falls on both alike; the median of each and their difference.
void SecondIdentityCheck(const std::string& folder, int saves) {
    const std::string path = (fs::u8path(folder) / "guarded.tolv").u8string();
    const std::string text(std::size_t{30} * 1024, 'x');
    praxora::FileIdentity known;
    if (praxora::WriteUtf8TextFileWithCause(path, text, &known) != praxora::FileCause::None) {
        Fail("first save");
    }
    std::vector<double> plain;
    std::vector<double> guarded;
    for (int i = 0; i < saves; ++i) {
        auto start = Clock::now();
        if (praxora::WriteUtf8TextFileWithCause(path, text, &known) != praxora::FileCause::None) {
            Fail("save");
        }
        plain.push_back(Milliseconds(Clock::now() - start));
        start = Clock::now();
        if (praxora::WriteUtf8TextFileWithCause(path, text, &known, &known) !=
            praxora::FileCause::None) {
            Fail("guarded save");
        }
        guarded.push_back(Milliseconds(Clock::now() - start));
    }
    const double without = Median(plain);
    const double with = Median(guarded);
    std::printf(
        "  save of 30 KB: %.3f ms; passing the identity: %.3f ms; second check %.4f ms "
        "(target under 0.05)\n",
        without, with, with - without);
    fs::remove(fs::u8path(path));
}

// What Open adds: is another holder there, then our lock file; Close's release apart.
void LockAtOpen(const std::string& folder, int opens) {
    const std::string record = (fs::u8path(folder) / "Garcia-Maria-1988-03-14.tolv").u8string();
    std::vector<double> at_open;
    std::vector<double> at_close;
    for (int i = 0; i < opens; ++i) {
        praxora::RecordLock lock;
        const auto start = Clock::now();
        if (praxora::FindOtherHolder(record).has_value()) {
            Fail("FindOtherHolder");
        }
        if (!lock.Take(record)) {
            Fail("Take");
        }
        const auto taken = Clock::now();
        lock.Release();
        at_open.push_back(Milliseconds(taken - start));
        at_close.push_back(Milliseconds(Clock::now() - taken));
    }
    std::printf("  FindOtherHolder + Take at Open: %.3f ms (target under 1); Release: %.3f ms\n",
                Median(at_open), Median(at_close));
}

}  // namespace

int main() {
    std::vector<std::string> folders;
    if (const char* list = std::getenv("PRAXORA_BENCH_DIRS")) {
        std::stringstream in(list);
        for (std::string folder; std::getline(in, folder, ';');) {
            if (!folder.empty()) {
                folders.push_back(folder);
            }
        }
    } else {
        folders = {fs::current_path().u8string(), fs::temp_directory_path().u8string()};
    }
    for (const std::string& base : folders) {
        const fs::path folder = fs::u8path(base) / "praxora-bench-guards";
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            continue;
        }
        std::printf("%s\n", base.c_str());
        SecondIdentityCheck(folder.u8string(), 300);
        LockAtOpen(folder.u8string(), 300);
        fs::remove_all(folder, error);
    }
    return 0;
}
