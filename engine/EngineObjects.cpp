// Handle table and result bookkeeping of the engine.
#include "EngineObjects.h"

namespace qengine {

// Derives the four counters from messages alone, so it must run after the list changes; any type
// other than 1, 2 or 3, including 0, counts as a comment.
void EngineResults::recount()
{
    errors = warnings = notes = comments = 0;
    for (const auto& m : messages) {
        switch (m.type) {
        case 1: ++errors; break;
        case 2: ++warnings; break;
        case 3: ++notes; break;
        default: ++comments; break;
        }
    }
}

int32_t HandleTable::sessionCount() const
{
    int32_t n = 0;
    for (const auto& [h, o] : objects_)
        n += std::holds_alternative<std::unique_ptr<EngineSession>>(o) ? 1 : 0;
    return n;
}

// The map is ordered by handle, so this returns the live session with the lowest handle, or null
// when there is none.
EngineSession* HandleTable::anySession()
{
    for (auto& [h, o] : objects_)
        if (auto* p = std::get_if<std::unique_ptr<EngineSession>>(&o))
            return p->get();
    return nullptr;
}

}  // namespace qengine
