#include "HeapReserve.h"

#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

bool HugePagesOnRequest(std::string_view mode)
{
    return mode.find("[always]") != std::string_view::npos || mode.find("[madvise]") != std::string_view::npos;
}

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
// glibc raises its threshold for mapping a block on its own (rather than from the heap) to the size of
// a freed mapped block, up to this much; the reserve relies on that and stays under it.
constexpr std::size_t kDynamicThresholdLimit = std::size_t(32) << 20;

// The block that keeps the first allocations off the small-page piece of the heap (held, so that leak
// checkers see it reachable).
void* g_filler = nullptr;

bool SystemHugePagesOnRequest()
{
    const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n > 0 && HugePagesOnRequest(std::string_view(text, std::size_t(n)));
}

}  // namespace

bool ReserveHeapOnHugePages(std::size_t bytes)
{
    const std::size_t extra = std::size_t(64) << 10;
    if (bytes < kHugePage * 2 || bytes + extra * 2 > kDynamicThresholdLimit || !SystemHugePagesOnRequest())
        return false;
    // A block just over the reserve's size is mapped on its own; freeing it raises the allocator's
    // threshold for doing so above the reserve, as a program's first large free does anyway (and its
    // limit for giving the heap's top back to twice that). The allocator sets these itself this way;
    // setting them by hand would stop it adjusting them later.
    void* mapped = std::malloc(bytes + extra);
    // (The compiler may drop a malloc that is freed unused; this one is wanted for its side effect.)
    asm volatile("" : "+r"(mapped) : : "memory");
    std::free(mapped);
    auto* const before = static_cast<char*>(::sbrk(0));
    // Now a block of the reserve's size comes from the heap, which grows by it at once.
    void* block = std::malloc(bytes);
    asm volatile("" : "+r"(block) : : "memory");
    auto* const after = static_cast<char*>(::sbrk(0));
    if (!block || before == reinterpret_cast<char*>(-1) || after - before < std::ptrdiff_t(bytes)) {
        std::free(block);
        return false;
    }
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = (at + kHugePage - 1) & ~(kHugePage - 1);
    // The allocator wrote the new top's header right after the block: the 2 MB piece holding it already
    // has small pages, so the advice covers the whole pieces before it.
    const std::uintptr_t end = (at + bytes) & ~(kHugePage - 1);
    if (end <= start || ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE) != 0) {
        std::free(block);
        return false;
    }
    // Back to the top of the heap, which keeps it: it is under the limit for giving the top back.
    std::free(block);
    // The heap's top now starts where the block did, below the first huge piece. A block over the
    // rest of that small-page piece, never freed and never written, makes the allocations go on from
    // the first huge piece: those pages stay untouched (address space only, no memory).
    const std::size_t header = 2 * sizeof(std::size_t);
    if (start - at > header * 4) {
        g_filler = std::malloc(start - at - header);
        asm volatile("" : : "r"(g_filler) : "memory");
    }
    return true;
}

#else

bool ReserveHeapOnHugePages(std::size_t) { return false; }

#endif

}  // namespace platform
