// What the status bar and the caption keep between two notices: the hold of coloured notices, the pop-up
// note, which modified-state text is shown and the caption last built. Only the status bar's own files
// (and their tests) include it, so a change here rebuilds them alone.
#pragma once

#include "StrStoreW.h"

#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>

class NoticePopup;

enum class NoticeOwner : int {
    None,     // an event's notice: it stays until another replaces it
    Work,     // work under way ("Validating ..."): it goes when that work ends
    Summary,  // a document's results summary: it goes when another document is shown
};

// The notice hold: a coloured notice stays at least two seconds before an uncoloured one may replace it
// (a green or navy one may replace anything but red at once). Times are monotonic milliseconds.
class NoticeHold {
public:
    // Whether a notice may be shown now: false when it must be dropped.
    bool Admit(int flags, int64_t nowMs);
    // A notice whose text was shown (its colour starts a new hold).
    void Shown(int flags, int64_t nowMs);

    bool mayreplace = true;
    int64_t lastcoloured = 0;
    int lastflags = 0;
};

struct StatusBarState {
    NoticeHold noticehold;
    QPointer<NoticePopup> popupnotifier;
    // Which modified-state text is shown (statustag bits).
    int statusbartag = 0;
    StrStoreW captiontext;
    // The last notice the hold dropped: shown when the hold ends unless another notice came first, so
    // a red notice never stays for good over the one that followed it (a results summary, a clear).
    bool held = false;
    QString heldtext;
    int heldflags = 0;
    QPointer<QTimer> heldtimer;
    // The notice the bar shows now and its flags (empty after a clear), so that a notice which turns out
    // to have nothing to say can give the bar back to the one it replaced.
    QString showntext;
    int shownflags = 0;
    // Whom the notice shown (and the held one) belongs to: each goes when its owner is done with it,
    // whatever the hold says and whichever document is current.
    using Owner = NoticeOwner;
    Owner shownowner = Owner::None;
    int64_t shownownerid = 0;  // the work's token, or the document's number
    Owner heldowner = Owner::None;
    int64_t heldownerid = 0;
    int lastworktoken = 0;
    // A menu item's or button's hint shown over the notice: when the menu closes or the pointer leaves,
    // the bar shows the notice again.
    bool hintshown = false;
};
