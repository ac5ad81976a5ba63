#include "TidyArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qengine {

namespace {

// Each block's capacity stands in the 8 bytes in front of it, and blocks are 16-byte aligned, as malloc's
// are: a block and its capacity together take what malloc's block of that size takes (a header of 16 bytes
// added up to 16 bytes to each of libtidy's millions of small blocks, a tenth of the memory on a big page).
constexpr size_t kHeader = 8;
constexpr size_t kAlign = 16;
constexpr size_t kBigOffset = 16;             // a block with a chunk of its own starts this far into it
constexpr size_t kChunk = 4u << 20;           // the chunks small blocks are carved from
constexpr size_t kOwnChunk = 256u << 10;      // blocks above this get a chunk of their own
constexpr size_t kBigRound = 1u << 20;        // own chunks come in whole megabytes
constexpr size_t kPoolLimit = 256u << 20;     // what the pool keeps for later checks at most
constexpr size_t kPoolAlways = 16u << 20;     // and what it may keep whatever the last check used
constexpr size_t kHugePage = 2u << 20;        // chunks are aligned to it

size_t& headerOf(void* block) { return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kHeader); }

// A block and its header take a multiple of 16 bytes: small ones round up by 16, middle ones to a power of
// two, so blocks of one class can stand in for each other on the free lists. Own chunks come in whole
// megabytes.
size_t capacityFor(size_t bytes)
{
    bytes = std::max<size_t>(bytes, 1);
    if (bytes + kHeader <= 1024)
        return std::max<size_t>(32, (bytes + kHeader + kAlign - 1) & ~(kAlign - 1)) - kHeader;
    if (bytes + kHeader <= kOwnChunk)
        return std::bit_ceil(bytes + kHeader) - kHeader;
    return (bytes + kBigOffset + kBigRound - 1) / kBigRound * kBigRound - kBigOffset;
}

size_t classOf(size_t capacity)
{
    const size_t total = capacity + kHeader;
    if (total <= 1024)
        return total / kAlign - 2;
    return 64 + static_cast<size_t>(std::bit_width(total - 1)) - 11;
}

// Chunks between checks. Taken best fit. What is over what the pool keeps goes back to the system
// lazily (MADV_FREE): the system takes those pages when it needs memory, and until then a check that
// needs them again writes to them without a page fault, which on this kind of machine costs more than
// libtidy's work on the page (a big page after small ones mapped its tens of megabytes afresh).
// Beyond the limit, chunks are unmapped.
struct Pool {
    struct Held {
        char* data;
        size_t size;
        bool lazy;  // handed back to the system lazily: its pages may be gone (then they come back zeroed)
    };
    std::mutex lock;
    std::vector<Held> chunks;  // in the order they were given back
    size_t bytes = 0;          // held and not handed back
    size_t lazyBytes = 0;

    char* take(size_t size, size_t& got)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            // A chunk still held before one handed back; among those, the best fit given back last: a
            // small page checked after another then works in memory still in the processor's caches.
            auto best = chunks.end();
            const auto better = [&](const Held& c) {
                if (best == chunks.end())
                    return true;
                if (c.lazy != best->lazy)
                    return !c.lazy;
                return c.size < best->size;
            };
            for (auto it = chunks.end(); it != chunks.begin();) {
                --it;
                if (it->size >= size && better(*it))
                    best = it;
            }
            if (best != chunks.end()) {
                char* data = best->data;
                got = best->size;
                (best->lazy ? lazyBytes : bytes) -= got;
                chunks.erase(best);  // the others keep their order
                return data;
            }
        }
        got = size;
        return mapChunk(size);
    }

    // New chunks start on a huge-page boundary and ask for huge pages: a page fault costs some 13 us on
    // this kind of virtual machine, and libtidy's tens of megabytes on a big page took a quarter of a
    // second in faults of 4 KB pages where 2 MB pages take a few milliseconds.
    static char* mapChunk(size_t size)
    {
        const size_t mapped = size + kHugePage;
        void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) {
            std::fputs("validator: out of memory\n", stderr);
            std::abort();  // libtidy cannot go on without the block, as with a failed malloc
        }
        char* const begin = static_cast<char*>(raw);
        char* const data = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(begin) + kHugePage - 1) &
                                                   ~uintptr_t(kHugePage - 1));
        if (data > begin)
            munmap(begin, static_cast<size_t>(data - begin));
        if (char* const tail = data + size; tail < begin + mapped)
            munmap(tail, static_cast<size_t>(begin + mapped - tail));
        if (size >= kHugePage)
            madvise(data, size, MADV_HUGEPAGE);  // a hint: without huge pages the chunk works all the same
        return data;
    }

    // Takes back the chunks of a released document. The pool keeps about what that document used, so
    // checking the same page again finds its memory warm, while a small page after a big one hands the
    // big one's memory back (lazily); never more than the limit, handed back or not.
    // A block freed while its document lives (a grown buffer's old chunk) only counts against the limit.
    void give(const std::vector<std::pair<char*, size_t>>& released, bool documentDone)
    {
        size_t used = 0;
        for (const auto& c : released)
            used += c.second;
        const size_t keep = documentDone ? std::min(kPoolLimit, std::max(kPoolAlways, 2 * used)) : kPoolLimit;
        std::vector<Held> handBack, unmap;
        {
            std::lock_guard<std::mutex> g(lock);
            for (const auto& c : released)
                chunks.push_back({c.first, c.second, false});
            bytes += used;
            // The biggest held chunks go first; the pool stays in the order the chunks came back.
            while (bytes > keep) {
                auto biggest = chunks.end();
                for (auto it = chunks.begin(); it != chunks.end(); ++it)
                    if (!it->lazy && (biggest == chunks.end() || it->size > biggest->size))
                        biggest = it;
                if (biggest == chunks.end())
                    break;
                handBack.push_back(*biggest);
                bytes -= biggest->size;
                chunks.erase(biggest);
            }
            size_t handing = 0;
            for (const Held& c : handBack)
                handing += c.size;
            while (bytes + lazyBytes + handing > kPoolLimit && lazyBytes > 0) {
                const auto oldest = std::find_if(chunks.begin(), chunks.end(), [](const Held& c) { return c.lazy; });
                unmap.push_back(*oldest);
                lazyBytes -= oldest->size;
                chunks.erase(oldest);
            }
            while (bytes + handing > kPoolLimit && !handBack.empty()) {
                unmap.push_back(handBack.back());
                handing -= handBack.back().size;
                handBack.pop_back();
            }
        }
        for (const Held& c : unmap)
            munmap(c.data, c.size);
        std::vector<Held> lazy;
        for (const Held& c : handBack) {
            if (madvise(c.data, c.size, MADV_FREE) == 0)
                lazy.push_back({c.data, c.size, true});
            else
                munmap(c.data, c.size);
        }
        if (!lazy.empty()) {
            std::lock_guard<std::mutex> g(lock);
            for (const Held& c : lazy) {
                chunks.push_back(c);
                lazyBytes += c.size;
            }
        }
    }
};

Pool& pool()
{
    static Pool* p = new Pool;  // never destroyed: checks may run while the library unloads its statics
    return *p;
}

}  // namespace

TidyArena::TidyArena()
{
    static const TidyAllocatorVtbl table = {allocThunk, reallocThunk, freeThunk, panicThunk};
    base_.vtbl = &table;
}

TidyArena::~TidyArena() { reset(); }

void TidyArena::reset()
{
    std::vector<std::pair<char*, size_t>> released;
    for (const auto* list : {&chunks_, &bigChunks_})
        for (const Chunk& c : *list)
            released.emplace_back(c.data, c.size);
    if (!released.empty())
        pool().give(released, true);
    chunks_.clear();
    bigChunks_.clear();
    top_ = end_ = last_ = nullptr;
    std::fill(std::begin(freeLists_), std::end(freeLists_), nullptr);
}

size_t TidyArena::pooledBytes()
{
    std::lock_guard<std::mutex> g(pool().lock);
    return pool().bytes;
}

void TidyArena::newChunk(size_t atLeast)
{
    size_t got = 0;
    char* data = pool().take(std::max(kChunk, atLeast), got);
    chunks_.push_back({data, got});
    top_ = data + kAlign - kHeader;  // the first block on a 16-byte boundary, its header before it
    end_ = data + got;
    last_ = nullptr;
}

void* TidyArena::alloc(size_t bytes)
{
    const size_t capacity = capacityFor(bytes);
    if (capacity > kOwnChunk) {
        size_t got = 0;
        char* data = pool().take(capacity + kBigOffset, got);
        bigChunks_.push_back({data, got});
        void* block = data + kBigOffset;
        headerOf(block) = got - kBigOffset;
        return block;
    }
    const size_t cls = classOf(capacity);
    if (void* block = freeLists_[cls]) {
        freeLists_[cls] = *static_cast<void**>(block);
        return block;
    }
    if (!top_ || static_cast<size_t>(end_ - top_) < capacity + kHeader)
        newChunk(capacity + kHeader);
    void* block = top_ + kHeader;
    headerOf(block) = capacity;
    top_ += capacity + kHeader;
    last_ = static_cast<char*>(block);
    return block;
}

void TidyArena::release(void* block)
{
    if (!block)
        return;
    const size_t capacity = headerOf(block);
    if (capacity > kOwnChunk) {
        char* data = static_cast<char*>(block) - kBigOffset;
        auto it = std::find_if(bigChunks_.begin(), bigChunks_.end(), [&](const Chunk& c) { return c.data == data; });
        if (it != bigChunks_.end()) {
            pool().give({{it->data, it->size}}, false);
            *it = bigChunks_.back();
            bigChunks_.pop_back();
        }
        return;
    }
    if (block == last_) {
        top_ = last_ - kHeader;
        last_ = nullptr;
        return;
    }
    const size_t cls = classOf(capacity);
    *static_cast<void**>(block) = freeLists_[cls];
    freeLists_[cls] = block;
}

void* TidyArena::grow(void* block, size_t bytes)
{
    if (!block)
        return alloc(bytes);
    const size_t capacity = headerOf(block);
    if (bytes <= capacity)
        return block;
    const size_t wanted = capacityFor(bytes);
    if (capacity > kOwnChunk) {
        // A block with a chunk of its own grows where it lies, or moves by the page tables: no copy, and
        // no old chunk left behind. The lexer's buffer doubles up to the size of the page's text, and
        // each old chunk it left, its pages touched, stayed in memory beside the new one.
        char* data = static_cast<char*>(block) - kBigOffset;
        const auto it = std::find_if(bigChunks_.begin(), bigChunks_.end(),
                                     [&](const Chunk& c) { return c.data == data; });
        if (it != bigChunks_.end()) {
            const size_t size = wanted + kBigOffset;
            void* moved = mremap(it->data, it->size, size, MREMAP_MAYMOVE);
            if (moved != MAP_FAILED) {
                it->data = static_cast<char*>(moved);
                it->size = size;
                void* grown = it->data + kBigOffset;
                headerOf(grown) = wanted;
                return grown;
            }
        }
    }
    if (block == last_ && wanted <= kOwnChunk && static_cast<size_t>(end_ - last_) >= wanted) {
        headerOf(block) = wanted;
        top_ = last_ + wanted;
        return block;
    }
    void* moved = alloc(bytes);
    std::memcpy(moved, block, capacity);
    release(block);
    return moved;
}

void* TIDY_CALL TidyArena::allocThunk(TidyAllocator* self, size_t bytes)
{
    return reinterpret_cast<TidyArena*>(self)->alloc(bytes);
}

void* TIDY_CALL TidyArena::reallocThunk(TidyAllocator* self, void* block, size_t bytes)
{
    return reinterpret_cast<TidyArena*>(self)->grow(block, bytes);
}

void TIDY_CALL TidyArena::freeThunk(TidyAllocator* self, void* block)
{
    reinterpret_cast<TidyArena*>(self)->release(block);
}

void TIDY_CALL TidyArena::panicThunk(TidyAllocator*, ctmbstr message)
{
    std::fprintf(stderr, "validator: %s\n", message ? message : "libtidy stopped");
    std::abort();
}

}  // namespace qengine
