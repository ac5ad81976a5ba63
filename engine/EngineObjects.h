// The engine's handle table and the three kinds of object behind the handles: sessions (kind 9), jobs
// (kind 2) and the results a run leaves. Wrong kinds and stale handles are refused with negative values.
#pragma once

#include "EngineSettings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qengine {

struct EngineMessage {
    int32_t type = 0;       // 1 error, 2 warning, 3 message, 4 comment
    int32_t line = 1;       // 1-based
    int32_t character = 0;  // 1-based, UTF-16 units of the line as sent; 0 = none
    int32_t length = 0;     // span to select
    int32_t flags = 0;      // where the message came from (kMessageFrom* bits)
    std::u16string text;
};

inline constexpr int32_t kMessageFromTidy = 0x1;
inline constexpr int32_t kMessageFromCss = 0x2;
inline constexpr int32_t kMessageFromScript = 0x4;
inline constexpr int32_t kMessageFromEngine = 0x8;

struct EngineResults {
    std::vector<EngineMessage> messages;
    int32_t errors = 0, warnings = 0, notes = 0, comments = 0;
    uint32_t flagWord = 0;   // kResultHasUncheckedPhp ...
    int32_t linkCount = -1;  // -1: no "links" part
    std::vector<std::u16string> links;
    bool hasBase = false;
    std::u16string baseHref;
    bool toolUnchanged = false;
    bool toolFailed = false;
    int32_t quotedCount = 0;
    std::vector<std::u16string> toolOutput;
    // When the message cap cut the list: how many it shows and how many were found; -1 otherwise.
    int32_t shownMessages = -1, foundMessages = -1;

    void recount();
};

struct EngineJob {
    int32_t kind = -1;
    int32_t level = -1;
    int32_t codePage = -1;
    uint32_t flags = 0;
    // The text as the program hands it over line by line, kept in one piece (lines joined by '\n') so
    // that a run works on it where it lies instead of joining a copy.
    std::u16string text;
    int32_t lineCount = 0;
    std::u16string name, address, charset, contentType;
    std::map<std::u16string, std::u16string> named;
    bool fileMode() const { return (flags & 0x800) != 0; }
    void clearLines()
    {
        text.clear();
        lineCount = 0;
    }
    void addLine(std::u16string_view line)
    {
        if (lineCount++)
            text.push_back(u'\n');
        text.append(line);
    }
};

struct EngineSession {
    EngineSettings settings;
};

enum class HandleKind { Session = 9, Job = 2, Results = 100 };

class HandleTable {
public:
    int32_t add(std::unique_ptr<EngineSession> s) { return insert(std::move(s)); }
    int32_t add(std::unique_ptr<EngineJob> j) { return insert(std::move(j)); }
    int32_t add(std::unique_ptr<EngineResults> r) { return insert(std::move(r)); }

    EngineSession* session(int32_t h) { return find<EngineSession>(h); }
    EngineJob* job(int32_t h) { return find<EngineJob>(h); }
    EngineResults* results(int32_t h) { return find<EngineResults>(h); }

    bool remove(int32_t h) { return objects_.erase(h) > 0; }
    int32_t count() const { return static_cast<int32_t>(objects_.size()); }
    int32_t sessionCount() const;
    // Any live session: engine-wide calls (help, options) use it for the settings.
    EngineSession* anySession();

private:
    using Object = std::variant<std::unique_ptr<EngineSession>, std::unique_ptr<EngineJob>,
                                std::unique_ptr<EngineResults>>;
    template <class T> int32_t insert(std::unique_ptr<T> p)
    {
        if (next_ >= INT32_MAX)
            return -1;
        const int32_t h = next_++;
        objects_.emplace(h, Object(std::move(p)));
        return h;
    }
    template <class T> T* find(int32_t h)
    {
        auto it = objects_.find(h);
        if (it == objects_.end())
            return nullptr;
        auto* p = std::get_if<std::unique_ptr<T>>(&it->second);
        return p ? p->get() : nullptr;
    }
    std::map<int32_t, Object> objects_;
    int32_t next_ = 1;  // handles are never reused, so a stale one never finds a newer object
};

}  // namespace qengine
