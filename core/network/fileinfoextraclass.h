// One page requested from the web (fileinfoextraclass): what to fetch and how, what came back and where the
// body was written. After the transfer the record travels with the document opened from it, which uses its
// address, charset and content type again. The record's transfer (OpenFromWeb and its events) runs on the
// HTTP layer and logs into a progress window.
#pragma once

#include "StrStoreW.h"

#include <Http.h>
#include <TextFileLimit.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class AddNewFileTabParmClass;
class TUpdateCheckForm;
class QFile;

// Bits of fileinfoextraclass::flags.
namespace webflag {
inline constexpr int32_t SendLogin = 0x1;   // send username and password
inline constexpr int32_t Redirected = 0x2;  // the request was redirected
}  // namespace webflag

// Bits of fileinfoextraclass::requestflags.
namespace webrequest {
inline constexpr int32_t OpenAsDocument = 0x1;   // open the downloaded file as a new, writable document
inline constexpr int32_t OpenThroughTab = 0x2;   // open it through tabparams
inline constexpr int32_t Synchronous = 0x4;      // the caller waits; nothing is handed over at the end
inline constexpr int32_t Done = 0x8;
inline constexpr int32_t Aborted = 0x10;
}  // namespace webrequest

// Results of OpenFromWeb (and the record's result).
namespace webresult {
inline constexpr int32_t Ok = 0;
inline constexpr int32_t Failed = -1;
inline constexpr int32_t HttpsRefused = -3;
inline constexpr int32_t StillRunning = -4;
inline constexpr int32_t NoProgressWindow = -5;
}  // namespace webresult

// GetText selectors.
namespace webtext {
inline constexpr int32_t UserName = 0x4;
inline constexpr int32_t Password = 0x8;
inline constexpr int32_t Url = 0x10;
inline constexpr int32_t UserAgent = 0x20;
inline constexpr int32_t FinalAddress = 0x40;
inline constexpr int32_t MimeType = 0x80;
inline constexpr int32_t AcceptLanguage = 0x100;
}  // namespace webtext

class fileinfoextraclass {
public:
    fileinfoextraclass();
    ~fileinfoextraclass();
    fileinfoextraclass(const fileinfoextraclass&) = delete;
    fileinfoextraclass& operator=(const fileinfoextraclass&) = delete;

    // Copies the request and response texts and numbers (not charset, not tabparams); drops this record's
    // own client and progress window.
    void Assign(const fileinfoextraclass& other);
    // The text of a selector (webtext); null for any other selector. The password is for the request only:
    // never show it or write it to a log.
    const char16_t* GetText(int32_t selector) const;
    // The Windows code page of `charset`, or `fallback` when it is empty or unknown.
    int32_t GetCharsetCodePage(int32_t fallback) const;
    // Before a request: forget what the previous response said.
    void ClearResponse();
    // kind 1: Content-Type (also sets mimetype); kind 2: the charset parameter of a header value. 0.
    int ParseHeaderValue(int kind, const StrStoreW& value);
    // The response's charset and content type for a validation job. 0.
    int PassHeadersToEngine(int32_t job) const;

    // Starts the transfer of `url` into `localfile` (a synchronous request waits for its end). The result.
    int32_t OpenFromWeb();
    // Cancels a running transfer; its end is reported as cancelled (a failed result, no document).
    void Abort();
    // The transfer ended because the user cancelled it.
    bool Cancelled() const;
    // The downloaded file is done with (opened, or not to be opened): it goes, and its name is free for
    // another transfer. Until then a finished download keeps its name, so that a transfer started while
    // it waits to be opened never writes over it.
    void DiscardLocalFile();
    // The window takes the downloaded file over to open it: its name (localfile), which stays kept from
    // other transfers until the window gives it up with ReleaseDownloadName.
    QString HandOverLocalFile();
    static void ReleaseDownloadName(const QString& file);
    // The end of a transfer that was started: headers taken, file closed, notice, hand-over. The result.
    int32_t FinishRequest();
    // True while the record's transfer runs.
    bool IsTransferRunning() const;
    // The address as it may be shown (no password in it).
    QString DisplayAddress() const;
    TUpdateCheckForm* ProgressForm() const;

    StrStoreW url;
    StrStoreW useragent;
    StrStoreW acceptlanguage;
    StrStoreW username;
    StrStoreW password;
    StrStoreW localfile;
    StrStoreW requesturl;
    StrStoreW location;
    int32_t flags = 0;
    StrStoreW charset;
    int32_t requestflags = 0;
    int32_t result = 0;
    AddNewFileTabParmClass* tabparams = nullptr;  // not owned
    StrStoreW contenttype;
    StrStoreW mimetype;
    QPointer<QWidget> progresswindow;
    // The largest body kept: a page that could not be opened as a document is not downloaded either. The
    // transfer stops as soon as the announced length or the bytes received pass it.
    int64_t downloadlimit = platform::kMaxTextFileBytes;
    // The client of the last request; owned (freed later when it goes while reporting).
    platform::HttpTransferPtr httpclient;

private:
    void HttpHeaderData(const QString& line);
    void HttpLocationChange(const QString& location);
    void HttpCommand(const QString& line);
    void HttpCookie(const QString& cookie);
    void HttpRequestDone();
    void Log(const QString& line);
    // The failure box's text for a transfer that ended with an error of its own (not the server's status).
    QString FailureText(const platform::HttpTransfer& client, bool* networkhint) const;
    std::unique_ptr<QFile> receivefile;
    // The name of the finished download, still kept from other transfers; empty once discarded.
    QString reservedfile;
public:
    // The token of the "Opening ..." notice while the transfer runs (WindowServices::BeginWorkNotice).
    int openingnotice = 0;
};

// True while a synchronous transfer waits: idle processing then leaves the command queue and the
// deferred frees alone, so nothing is freed under the waiting caller.
bool WebTransferWaiting();

// The delete callback of lists of records.
bool DeleteFileInfoExtraItem(void* item);
// The file type of an address (the address form of GetFileTypeOfName).
int32_t GetFileTypeOfUrl(const char16_t* address);
