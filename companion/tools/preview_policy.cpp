// What a previewed page may load; see the header.
#include "preview_policy.h"

#include <QDir>
#include <QFileInfo>

namespace mirex {

namespace {

// A file's path with every link and "..", when it exists (a link inside the folder may point out of
// it); a missing file cannot be read, its cleaned path is enough.
QString RealPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool Inside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool SameAddress(const QUrl &a, const QUrl &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    if (a.isLocalFile() || b.isLocalFile())
        return a.isLocalFile() && b.isLocalFile() &&
               QDir::cleanPath(a.toLocalFile()) == QDir::cleanPath(b.toLocalFile());
    const auto form = QUrl::RemoveFragment | QUrl::NormalizePathSegments;
    return a.adjusted(form) == b.adjusted(form);
}

} // namespace

bool TPreviewPolicy::IsInlineScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("about") || scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

bool TPreviewPolicy::IsWebPage(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void TPreviewPolicy::Requested(const QUrl &url)
{
    requested_ = url;
}

void TPreviewPolicy::SetSiteFolder(const QString &folder)
{
    siteFolder_ = folder.trimmed().isEmpty() || !QFileInfo(folder).isDir() ? QString() : RealPath(folder);
}

bool TPreviewPolicy::InTree(const QUrl &file, const QUrl &topPage) const
{
    if (!topPage.isLocalFile())
        return false;
    const QString page = RealPath(topPage.toLocalFile());
    QString root = QFileInfo(page).path();
    if (Inside(page, siteFolder_))
        root = siteFolder_;
    return Inside(RealPath(file.toLocalFile()), root);
}

bool TPreviewPolicy::Allows(const TPreviewRequest &request) const
{
    const QUrl &url = request.url;
    if (request.kind == TPreviewRequest::Kind::Navigation) {
        // What the program loads, another local page (a link the user follows), a blank page; web
        // pages only while the program itself shows one (the local server's site).
        if (IsInlineScheme(url) || url.isLocalFile() || SameAddress(url, requested_))
            return true;
        return IsWebPage(url) && IsWebPage(requested_);
    }
    // A page the program loaded from the web has the network it came over.
    if (IsWebPage(request.topPage))
        return true;
    if (request.kind == TPreviewRequest::Kind::WebSocket)
        return false;
    if (IsInlineScheme(url))
        return true;
    // A page from a file reads no file by script, and reaches nothing outside its folder tree.
    if (request.kind == TPreviewRequest::Kind::ScriptRead)
        return false;
    return url.isLocalFile() && InTree(url, request.topPage);
}

} // namespace mirex
