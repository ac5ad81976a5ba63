// Validation and tool jobs: one engine job each. ValidateDocument validates an open document (or the
// file `jobfile`) and leaves the results with the document; RunDocumentTool runs one of the engine's
// processing tools on the current document (or a file) and can make the tool's output a new version of
// the document. Also the revalidation of the last file and the captions of the results placeholders.
// The engine's spell-check callback is in SpellCheck.h.
#pragma once

#include "SpellCheck.h"

#include <cstdint>

class QLabel;
class QObject;
class fileinfoclass;

// Flags of ValidateDocument.
namespace validateflag {
inline constexpr int32_t Quiet = 0x2;       // no status texts and no summary
inline constexpr int32_t JobFile = 0x4;     // validate the file `jobfile` instead of a document
inline constexpr int32_t NoSummary = 0x8;   // no results summary
inline constexpr int32_t Clear40000 = 0x20; // clear job bit 0x40000
}  // namespace validateflag

// Levels of ValidateDocument besides 0 and more (passed on as the job's level).
inline constexpr int32_t kValidateNoLevel = -1;
inline constexpr int32_t kValidateQuick = -2;  // job kind 8

// Flags of RunDocumentTool.
namespace toolflag {
inline constexpr int32_t Apply = 0x1;    // the output becomes a new version of the document
inline constexpr int32_t Quiet = 0x2;
inline constexpr int32_t JobFile = 0x4;  // work on the file `jobfile`
}  // namespace toolflag

// Tool types the main window uses.
namespace tooltype {
inline constexpr int32_t LowerCase = 1;
inline constexpr int32_t UpperCase = 2;
inline constexpr int32_t Strip = 3;
inline constexpr int32_t Template = 4;
inline constexpr int32_t ConvertFile = 5;
inline constexpr int32_t QuoteValues = 11;
inline constexpr int32_t RemoveComments = 12;    // the engine asks the user first
inline constexpr int32_t RemoveBlankLines = 13;  // the engine asks the user first
}  // namespace tooltype

// 0; -1 no job handle, -2 kind or level refused, -3 the job failed (or the document was closed before
// it finished), -6 another parameter refused, -7 no document (and no flag 4), -8 another validation is
// still running (refused with a notice).
// A document's validation runs in the engine on a thread of its own while the window goes on answering;
// the call returns once the results are in (file mode stays on the calling thread: the engine shows its
// report window).
int ValidateDocument(fileinfoclass* document, int32_t level, int32_t flags);

// True while a validation is under way; commands that would start another refuse.
bool IsValidationRunning();
// Asks the validation under way (if any) to stop: its run ends soon after, without results. Shutdown
// asks it, so that closing the window during a long check ends the program at once.
void StopRunningValidation();
// How long a validation runs before its busy notice (with Cancel; Escape cancels too) shows.
inline constexpr int kValidationNoticeDelayMs = 500;
// Whether the last validation ended because the user cancelled it (Escape, the notice's Cancel): a pass
// over several documents ends there.
bool LastValidationCancelled();
// When a validation is under way: the notice that another has to wait (unless `quiet`), and true.
bool RefuseWhileValidating(bool quiet);

// Tells whether a document is still there after work that let events run (a validation lets the user
// close documents, or the program, meanwhile). Every document reports its end through DocumentGone.
class DocumentWatch {
public:
    explicit DocumentWatch(fileinfoclass* document);
    ~DocumentWatch();
    DocumentWatch(const DocumentWatch&) = delete;
    DocumentWatch& operator=(const DocumentWatch&) = delete;
    bool alive() const { return document_ != nullptr; }

private:
    friend void DocumentGone(fileinfoclass* document);
    fileinfoclass* document_;
};
void DocumentGone(fileinfoclass* document);

// 0; 1 the user declined; -1 no job handle, -2 type refused, -3 the job failed, -4 no memory for the new
// version, -5 no current document, -6 another parameter refused, -7 the tool reported an error (or its
// output could not be read: the document then stays as it was).
int RunDocumentTool(int32_t type, int32_t flags);

// Validates the last file validated again (file mode): 0. Without one, the information box: 1.
int RevalidatePreviousDocument(QObject* sender, void* ignored);

// Flags of SetResultsPlaceholderCaption.
namespace placeholderflag {
inline constexpr int32_t AllPanels = 0x1;  // every placeholder panel of the main window
inline constexpr int32_t Problem = 0x2;    // "A problem occurred." instead of "Validating..."
}  // namespace placeholderflag

// AllPanels: every placeholder panel of the main window (Problem passed on), 0. Otherwise the panel shows
// its caption at once: 1; -1 for a null panel.
int SetResultsPlaceholderCaption(QLabel* panel, int32_t flags);
