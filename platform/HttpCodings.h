// The content codings of a web reply that the HTTP layer hands on unpacked: the network library asks for
// them and unpacks them itself. A reply in any other coding would reach the caller packed, so the layer
// ends such a transfer as a failure (NetworkFailure, with the coding named) and its callers can tell why.
#pragma once

#include <QByteArray>

namespace platform {

inline bool IsDecodedCoding(const QByteArray& contentEncoding) {
    const QByteArray coding = contentEncoding.trimmed().toLower();
    return coding.isEmpty() || coding == "identity" || coding == "gzip" || coding == "x-gzip" ||
           coding == "deflate" || coding == "br" || coding == "zstd";
}

} // namespace platform
