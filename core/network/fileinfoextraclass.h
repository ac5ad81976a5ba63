// One page requested from the web (fileinfoextraclass): what to fetch and how, what came back and where the
// body was written. After the transfer the record travels with the document opened from it, which uses its
// address, charset and content type again. The transfer itself is not here; this is the record and the
// small operations on it that need no network.
#pragma once

#include "StrStoreW.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>

class AddNewFileTabParmClass;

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
    std::unique_ptr<QObject> httpclient;  // the client of the last request; owned
};

// The delete callback of lists of records.
bool DeleteFileInfoExtraItem(void* item);
// The file type of an address (the address form of GetFileTypeOfName).
int32_t GetFileTypeOfUrl(const char16_t* address);
