// What saves killed at random moments leave in the record's folder: a child saves in a
// loop, the parent kills it after a random delay, then counts the files beside the
// record and checks that the record is one whole version. Counts, not timings. Each
// kill's leftovers are counted twice: right after the kill, then after one more save in
// the folder (which removes what no running save holds); what is left then is removed
// before the next kill, so each kill is counted on its own. The folders are PRAXORA_BENCH_DIRS
// (separated by ':'), else /tmp, /dev/shm (a memory file system) and /var/tmp; PRAXORA_BENCH_KILLS
// sets the kills per size (default 1000).
#include "storage/utf8_text_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kMark = "\xEF\xBB\xBF";

void Fail(const char* what) {
    std::fprintf(stderr, "bench_killed_saves: %s failed\n", what);
    std::exit(1);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Leftovers {
    int files = 0;
    int whole = 0;     // holding a complete record
    int readable = 0;  // by users other than the owner
    std::uintmax_t bytes = 0;
};

// Adds what lies beside the record to found; removes it when asked to.
void CountLeftovers(const std::string& folder, const std::string& record_name,
                    std::uintmax_t whole_size, Leftovers& found, bool remove) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename() == record_name) {
            continue;
        }
        struct stat info {};
        if (lstat(entry.path().c_str(), &info) != 0) {
            continue;
        }
        ++found.files;
        found.bytes += static_cast<std::uintmax_t>(info.st_size);
        found.whole += static_cast<std::uintmax_t>(info.st_size) == whole_size ? 1 : 0;
        found.readable += (info.st_mode & 0044) != 0 ? 1 : 0;
        if (remove) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

std::string FileSystemOf(const std::string& folder) {
    struct statfs info {};
    if (statfs(folder.c_str(), &info) != 0) {
        return "?";
    }
    switch (info.f_type) {
        case 0xEF53:
            return "ext4";
        case 0x01021994:
            return "tmpfs";
        case 0x9123683E:
            return "btrfs";
        case 0x58465342:
            return "xfs";
        case 0x794C7630:
            return "overlay";
        default:
            return "other";
    }
}

void RunSize(const std::string& base, const char* label, std::size_t size, int kills,
             std::mt19937& random) {
    if (access(base.c_str(), W_OK) != 0) {
        return;
    }
    std::string pattern = base + "/praxora-kills-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    const std::string folder = pattern;
    const std::string record = folder + "/record.tolv";
    const std::string versions[] = {std::string(size, 'a'), std::string(size, 'b')};
    if (!praxora::WriteUtf8TextFile(record, versions[0])) {
        Fail("first save");
    }
    // A record others may read, as a shared clinic folder would hold.
    chmod(record.c_str(), 0644);

    const auto start = std::chrono::steady_clock::now();
    praxora::WriteUtf8TextFile(record, versions[1]);
    const auto one_save = std::chrono::steady_clock::now() - start;
    // Kills land anywhere in the first two saves of the child, start-up included.
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(one_save).count() * 2 + 500);

    int broken = 0;
    Leftovers left;
    Leftovers stayed;
    for (int kill_number = 0; kill_number < kills; ++kill_number) {
        const pid_t child = fork();
        if (child < 0) {
            Fail("fork");
        }
        if (child == 0) {
            for (unsigned turn = 0;; ++turn) {
                praxora::WriteUtf8TextFile(record, versions[turn % 2]);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string now = ReadWhole(record);
        broken += (now == kMark + versions[0] || now == kMark + versions[1]) ? 0 : 1;
        CountLeftovers(folder, "record.tolv", kMark.size() + size, left, false);
        praxora::WriteUtf8TextFile(record, versions[kill_number % 2]);
        CountLeftovers(folder, "record.tolv", kMark.size() + size, stayed, true);
    }
    std::printf("%-16s %-7s %-8s %6d %9d %8d %9d %12.1f %10d %11.1f %11.1f\n", base.c_str(),
                FileSystemOf(base).c_str(), label, kills, left.files, left.whole, left.readable,
                static_cast<double>(left.bytes) / 1e6, broken, 1000.0 * left.files / kills,
                1000.0 * stayed.files / kills);

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main() {
    const char* bases = std::getenv("PRAXORA_BENCH_DIRS");
    const char* kills_text = std::getenv("PRAXORA_BENCH_KILLS");
    const int kills = kills_text != nullptr ? std::atoi(kills_text) : 1000;
    if (kills <= 0) {
        Fail("PRAXORA_BENCH_KILLS");
    }
    std::mt19937 random(12);
    std::vector<std::string> folders;
    std::stringstream list(bases != nullptr ? bases : "/tmp:/dev/shm:/var/tmp");
    for (std::string folder; std::getline(list, folder, ':');) {
        if (!folder.empty()) {
            folders.push_back(folder);
        }
    }
    std::printf(
        "SIGKILL at random moments of saving; leftovers counted after each kill, and\n"
        "per 1000 kills: named right after the kill / left once the next save ran\n");
    std::printf("%-16s %-7s %-8s %6s %9s %8s %9s %12s %10s %11s %11s\n", "folder", "fs", "record",
                "kills", "leftovers", "whole", "readable", "leftover MB", "not whole", "at kill",
                "after save");
    for (const std::string& folder : folders) {
        RunSize(folder, "30 KB", std::size_t{30} * 1024, kills, random);
        RunSize(folder, "2 MB", std::size_t{2} * 1024 * 1024, kills / 4, random);
    }
    return 0;
}
