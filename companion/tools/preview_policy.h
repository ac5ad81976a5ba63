// What a previewed page may load. A page under preview may come from anywhere (a download, a mail, a
// copied site), so a page shown from a file is held to its own folder: it shows its pictures, styles,
// scripts and frames from its folder tree, reads no file by script, and opens no connection of any
// kind (web requests, WebSockets, beacons, pings, forms, navigation away). Only a page the program
// itself loads from a web address (the local-server preview the user's settings ask for) has the
// network. Pure rules without browser types, so the browser module and the tests share them.
#pragma once

#include <QString>
#include <QUrl>

namespace mirex {

struct TPreviewRequest {
    enum class Kind {
        Navigation,  // the page itself (the top frame) is to be replaced
        Resource,    // a picture, style, script, font, media, frame, worker or any other part of a page
        ScriptRead,  // XMLHttpRequest, fetch, beacons, pings, reports: what a script sends or reads
        WebSocket,
    };
    Kind kind = Kind::Resource;
    QUrl url;
    QUrl topPage; // the address of the page the request is for (its top frame)
};

class TPreviewPolicy {
public:
    // The program is about to load this address into the preview (a file, an address, a blank page).
    void Requested(const QUrl &url);
    // The local server's document folder: a page inside it has the whole folder as its tree.
    void SetSiteFolder(const QString &folder);
    bool Allows(const TPreviewRequest &request) const;

    // Schemes that never reach the network or the disk (inline data, the page's own blobs, blank pages).
    static bool IsInlineScheme(const QUrl &url);
    // A web page (http, https): its parts come over the network.
    static bool IsWebPage(const QUrl &url);

private:
    bool InTree(const QUrl &file, const QUrl &topPage) const;

    QUrl requested_;
    QString siteFolder_;
};

} // namespace mirex
