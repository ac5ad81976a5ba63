// Memory for one libtidy document.
#pragma once

#include <tidy/tidy.h>

#include <cstddef>
#include <vector>

namespace qengine {

// libtidy makes millions of small blocks on a big page (nodes, attributes, their strings) and frees them
// all when the document goes. Through malloc on a pass's own thread that memory came fresh from the
// system every time (a thread's heaps are handed back once the tree is freed), and the page faults cost
// more than the parse. The arena carves blocks out of big chunks, reuses freed small blocks by size, and
// hands its chunks, once the document is released, to a pool the next check takes them from, so
// repeated checks work in memory that is already there. The pool keeps about what the last document
// used (at least 16 MB), so a small page checked after a big one hands the big one's memory back to the
// system; lazily, so that until the system needs it a big page checked again finds it without page
// faults. Held or handed back, the pool never has more than 256 MB.
// One arena serves one document, used by one thread at a time.
class TidyArena {
public:
    TidyArena();
    ~TidyArena();
    TidyArena(const TidyArena&) = delete;
    TidyArena& operator=(const TidyArena&) = delete;

    TidyAllocator* allocator() { return &base_; }

    // Gives the chunks back to the pool; the arena can serve a new document after.
    void reset();

    // Bytes the pool holds for later checks, not counting what it has handed back (for tests).
    static size_t pooledBytes();

private:
    struct Chunk {
        char* data = nullptr;
        size_t size = 0;
    };

    void* alloc(size_t bytes);
    void* grow(void* block, size_t bytes);
    void release(void* block);
    void newChunk(size_t atLeast);

    static void* TIDY_CALL allocThunk(TidyAllocator* self, size_t bytes);
    static void* TIDY_CALL reallocThunk(TidyAllocator* self, void* block, size_t bytes);
    static void TIDY_CALL freeThunk(TidyAllocator* self, void* block);
    static void TIDY_CALL panicThunk(TidyAllocator* self, ctmbstr message);

    TidyAllocator base_;  // first, so libtidy's pointer is the arena's
    std::vector<Chunk> chunks_;     // small blocks are carved from the last of these
    std::vector<Chunk> bigChunks_;  // each holding one block above the small size
    char* top_ = nullptr;  // next free byte of the last chunk
    char* end_ = nullptr;
    char* last_ = nullptr;  // the last block carved, which can grow or shrink in place
    // Free lists: blocks up to 1 KB by 16 bytes, then by powers of two up to 256 KB.
    static constexpr size_t kClasses = 72;
    void* freeLists_[kClasses] = {};
};

}  // namespace qengine
