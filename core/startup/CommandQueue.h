// The deferred command queue: lines from the program's own command line, from later starts and from the
// program itself, carried out on the main window's idle time. A line's first token is a command, or, when
// it is none, every token of the line is a document to open. The queue reaches the window only through
// the window services, so the token table is tested without a window.
#pragma once

#include "StrStoreW.h"
#include "WindowFlags.h"

#include <QString>
#include <cstdint>

class QWidget;
class StringArrayStoreW;
class WindowServices;

// Queue tokens the program itself produces.
namespace queuetoken {
inline constexpr const char16_t* BringToFront = u"-BringToFront";
inline constexpr const char16_t* Quit = u"-Quit";
inline constexpr const char16_t* ShowStartupTips = u"-ShowStartupTips";
inline constexpr const char16_t* FullScreenTip = u"-IFACETIPFLAGFULLSCREEN";
inline constexpr const char16_t* CheckForUpdates = u"-CheckForUpdates";
inline constexpr const char16_t* CheckForFileTimeChange = u"-CheckForFileTimeChange";
} // namespace queuetoken

// The update-check flag words the queue's tokens start a check with; the server reads them.
namespace updatecheckflag {
inline constexpr int Agreed = 0x60;  // "-CheckForUpdates", after the user said yes
inline constexpr int Queued2 = 0x40; // "-CheckForUpdates2"
inline constexpr int Queued3 = 0x43; // "-CheckForUpdates3"
} // namespace updatecheckflag

// Bits of interfaceclass::tipflags the queue's notices use.
namespace tipflag {
inline constexpr uint32_t FullScreen = 0x20;
inline constexpr uint32_t BrowserModes = 0x40;
inline constexpr uint32_t BrowserDocking = 0x100;
inline constexpr uint32_t PhpSyntaxCheck = 0x4000;
} // namespace tipflag

// Flags the open of a queued document passes to the new-tab operation.
inline constexpr int kQueuedOpenFlags = openflag::DownloadHttp;

// Drains the queue of the program object. 0 without a program object, 1 when the queue is empty or a
// drain is already running (a command's modal box may reach the idle handler again), else 0.
int ProcessCommandQueue(StringArrayStoreW& queue, WindowServices& host);

// Adds a line to the program's queue: at the front (the program's own command line), or at the end,
// dropping an equal entry first when removeEqual is set.
// Documents of a queued line still wait to be opened, or lines wait in the queue: the idle time that
// drains it is wanted again.
bool CommandQueueHasWork();
// How long one idle time opens queued documents before the window's events come again.
inline constexpr qint64 kOpeningSliceMs = 250;
// The same, or what $QUORIN_TEST_OPENING_SLICE_MS says: a test that checks what one slice opened sets a
// slice no busy machine runs past.
qint64 OpeningSliceMs();

void QueueCommandLine(const QString& line, bool atFront, bool removeEqual = false);

// True while a drain runs (tests).
bool CommandQueueDraining();
