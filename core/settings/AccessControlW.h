// The update-check state of quorin: the day of the last check that got a reply, the configuration version
// sent with a check and the one-time notice flags; building and starting the check, and acting on the
// server's reply (a short text of KEY=value commands that show boxes, shape them or open a page).
#pragma once

#include "StrStoreW.h"

#include <Http.h>

#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <functional>

class NetworkConfigClassW;
class QWidget;

// The longest update-check reply read; the server's replies are a few lines.
inline constexpr qint64 kUpdateReplyLimit = 64 * 1024;

// The update-check client of the running check and the request it sends.
struct UpdateCheckClientHolder {
    platform::HttpTransferPtr client;
    platform::HttpRequestOptions request;
};

// Flags of the update-check request (sent to the server as its "flags").
namespace updaterequestflag {
inline constexpr int FromMenu = 0x4;
inline constexpr int FromAbout = 0x8;
inline constexpr int NoConnectionNotice = 0x40;
inline constexpr int Command = 0x1000;
} // namespace updaterequestflag

// The request address on the update server for a configuration version and flag word; invalid when the
// server address is unusable (see UpdateServerAddress).
QUrl UpdateCheckAddress(const QString& server, const StrStoreW& configversion, int flags);

// What one update-check reply may ask of the user: this many boxes of each kind (information, error,
// question) and this many pages opened. Lines beyond are ignored, and the status bar says how many.
inline constexpr int kUpdateReplyBoxesPerKind = 2;
inline constexpr int kUpdateReplyPages = 1;

class AccessControlW {
public:
    // `today`: the day number the last check starts at when none is stored.
    explicit AccessControlW(int32_t today);

    // Flag of LoadLastUpdateCheck: read the stored day (else the day in memory is answered).
    static constexpr int ReadStored = 0x1;
    // Flag of SaveLastUpdateCheck: today becomes the last check (else nothing is written).
    static constexpr int StoreToday = 0x10;

    // ReadStored: reads "LastUpdateCheck" of the Control key (a missing value is written back). Returns the
    // day number, or -1 when the key could not be opened.
    int32_t LoadLastUpdateCheck(int flags);
    // StoreToday: sets the last check to `today` and stores it. Returns 1, 0 when the key cannot be opened.
    int SaveLastUpdateCheck(int flags, int32_t today);

    // Frees the client in the holder and makes a new one for the request (`flags` is the word sent).
    // False when no request can be made (an unusable server address or proxy): nothing to start then.
    bool BuildUpdateCheckRequest(UpdateCheckClientHolder& holder, int flags);
    // Shows the one-time connection notice (unless NoConnectionNotice) and starts the request; false
    // when it could not start, after the failure box.
    bool StartUpdateCheck(QWidget* owner, UpdateCheckClientHolder& holder, int flags);
    // Takes the client's body (the client keeps none), reads it as UTF-8 lines and acts on them.
    void ReadUpdateCheckReply(QWidget* owner, platform::HttpTransfer* client, int flags);
    // The reply's commands, line by line.
    void ProcessUpdateCheckReply(QWidget* owner, const QStringList& lines, int flags);
    static void FreeUpdateCheckClient(UpdateCheckClientHolder& holder);
    // Opens a page a reply asks for (only http and https reach it). Default: the engine's address opener.
    std::function<void(QWidget* owner, const QString& address)> openaddress;

    StrStoreW configversion;
    NetworkConfigClassW* networkconfig = nullptr; // the run-time state's, not owned
    int32_t lastupdatecheck = 0;
};

// The program-wide tip-flag word of the update check ("ACTipFlags" of the settings key); both return 0.
int ReadACTipFlags(uint32_t& flags);
int WriteACTipFlags(uint32_t flags);
