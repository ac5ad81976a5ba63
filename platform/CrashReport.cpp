// The crash-reporting layer.
#include "CrashReport.h"

namespace platform {

namespace {
CrashNotifyFilter& filterSlot()
{
    // A function-local static, so the filter slot exists from its first use on, whenever that
    // happens.
    static CrashNotifyFilter filter;
    return filter;
}
}  // namespace

void installCrashNotifyFilter(CrashNotifyFilter filter) { filterSlot() = std::move(filter); }

bool crashNotifyFilterInstalled() { return bool(filterSlot()); }

bool crashReporterActive() { return false; }

bool reportCrash(const CrashRecord& record)
{
    // handled starts as the reporter's state and the filter may clear it. Requiring the reporter
    // again keeps a filter that sets it true from making the exception count as taken.
    bool handled = crashReporterActive();
    if (const CrashNotifyFilter& filter = filterSlot())
        filter(record, handled);
    return handled && crashReporterActive();
}

}  // namespace platform
