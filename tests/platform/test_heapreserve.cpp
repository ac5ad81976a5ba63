// The heap reserve at start: the allocations after it land in memory advised for huge pages, and freeing
// them gives nothing back. Each case runs in a child process, whose heap is as fresh as a program's.
#include "HeapReserve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(HeapReserve, ReadsTheSystemsHugePageMode)
{
    const struct {
        const char* text;
        bool onrequest;
    } cases[] = {
        {"always [madvise] never\n", true},
        {"[always] madvise never\n", true},
        {"always madvise [never]\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::HugePagesOnRequest(c.text), c.onrequest) << c.text;
}

bool SystemGivesHugePages()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::stringstream text;
    text << f.rdbuf();
    return platform::HugePagesOnRequest(text.str());
}

// The process's mappings that may take huge pages, from its own map.
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> HugePageMappings()
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> out;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    std::uintptr_t from = 0, to = 0;
    while (std::getline(smaps, line)) {
        std::uintptr_t a = 0, b = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> a >> dash >> b && dash == '-') {
            from = a;
            to = b;
        } else if (line.rfind("THPeligible:", 0) == 0 && line.find('1') != std::string::npos) {
            out.emplace_back(from, to);
        }
    }
    return out;
}

// Runs `child` in a forked process; its exit code is the result (77: not testable here).
int InChild(int (*child)())
{
    const pid_t pid = fork();
    if (pid == 0) _exit(child());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(HeapReserve, StartAllocationsLandOnHugePagesAndStay)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer serves malloc itself: the C library's heap the reserve fills is not used";
#endif
    const int result = InChild([]() -> int {
        if (!SystemGivesHugePages()) return platform::ReserveHeapOnHugePages(8u << 20) ? 1 : 77;
        if (!platform::ReserveHeapOnHugePages(8u << 20)) return 2;
        auto* const grown = static_cast<char*>(sbrk(0));
        // What a start allocates: many small and middle-sized blocks, all written.
        std::vector<char*> blocks;
        std::size_t total = 0;
        for (int i = 0; total < (std::size_t(4) << 20); ++i) {
            const std::size_t size = std::size_t(64) << (i % 10);
            auto* p = static_cast<char*>(std::malloc(size));
            if (!p) return 3;
            std::memset(p, 1, size);
            blocks.push_back(p);
            total += size;
        }
        if (static_cast<char*>(sbrk(0)) != grown) return 4;  // served from the reserve: the heap did not grow
        // Small blocks may reuse what the process freed before; nearly all the bytes are on huge pages.
        const auto mappings = HugePageMappings();
        std::size_t onhuge = 0;
        for (int i = 0; i < int(blocks.size()); ++i) {
            const auto at = reinterpret_cast<std::uintptr_t>(blocks[i]);
            for (const auto& [from, to] : mappings)
                if (at >= from && at < to) onhuge += std::size_t(64) << (i % 10);
        }
        if (onhuge < total * 9 / 10) return 5;
        for (char* p : blocks) std::free(p);
        if (static_cast<char*>(sbrk(0)) != grown) return 7;  // nothing given back
        // A block larger than the reserve still works (mapped on its own).
        auto* big = static_cast<char*>(std::malloc(std::size_t(40) << 20));
        if (!big) return 8;
        big[0] = 1;
        std::free(big);
        return 0;
    });
    if (result == 77) GTEST_SKIP() << "the system gives no huge pages on request";
    EXPECT_EQ(result, 0);
}

TEST(HeapReserve, RefusesWhatItCannotKeep)
{
    // Over the allocator's limit for a heap block the reserve would be given back: refused, heap as before.
    const int result = InChild([]() -> int {
        auto* const before = static_cast<char*>(sbrk(0));
        if (platform::ReserveHeapOnHugePages(std::size_t(64) << 20)) return 1;
        if (static_cast<char*>(sbrk(0)) != before) return 2;
        return 0;
    });
    EXPECT_EQ(result, 0);
}

}  // namespace
