// The crash-reporting layer: a notify filter that may decline an exception before any report is made,
// and a truthful answer to "is a crash reporter active". This system has no report sender, so the
// reporter is never active: exceptions take the program's ordinary handling, and the filter is still
// asked, so its rules run the same wherever a sender is added.
#pragma once

#include <QString>

#include <functional>

namespace platform {

// What the filter sees of an exception that reached the top of the program.
struct CrashRecord {
    bool hasexception = false;  // an exception object with a message came with the record
    QString message;
};

// handled is true when the reporter would take the exception (send a report); the filter sets it to false
// to leave the exception to the ordinary handling.
using CrashNotifyFilter = std::function<void(const CrashRecord& record, bool& handled)>;

// Installs the filter (an empty one removes it).
void installCrashNotifyFilter(CrashNotifyFilter filter);
bool crashNotifyFilterInstalled();

// Whether a crash reporter is installed that sends reports. Always false here: there is none.
bool crashReporterActive();

// An exception reached the top: true when the reporter took it (never, while none is active), false when
// the caller must handle it the ordinary way. The filter is asked in both cases.
bool reportCrash(const CrashRecord& record);

}  // namespace platform
