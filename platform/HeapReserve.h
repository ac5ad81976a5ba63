// The program's heap, made ready before anything large is allocated.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Grows the heap by `bytes` of address space in one step and asks the system to back it with huge
// pages (2 MB) as it is first touched, so the start's allocations take a few page faults instead of
// thousands (each first touch of a 4 KB page is a fault; on virtual machines one costs microseconds).
// The space stays at the top of the heap, not given back at the next free. Nothing is touched here:
// memory counts as used only once written. Call it first thing in main, before other threads start.
// Returns false where the system gives no huge pages to programs that ask, or the heap could not grow
// in one piece; the heap then works on small pages, as it would after the program's first large free.
bool ReserveHeapOnHugePages(std::size_t bytes);

// Whether the system's transparent huge page mode (the text of
// /sys/kernel/mm/transparent_hugepage/enabled, the chosen mode in brackets) gives huge pages to a
// region that asks for them.
bool HugePagesOnRequest(std::string_view mode);

}  // namespace platform
