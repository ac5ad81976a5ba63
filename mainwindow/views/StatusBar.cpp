// The status bar, the notices with their flag word and two-second hold, the main-window message box and
// the caption.
#include "QuorinQEForm.h"
#include "StatusBar.h"
#include "StatusBarState.h"
#include "ProgramState.h"

#include "KvexTDInfo.h"
#include "Options.h"
#include "StatusBarPopup.h"

#include <Clock.h>
#include <ReadableColor.h>
#include <StatusPanelHolder.h>
#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QStatusBar>
#include <QTabBar>

#include <algorithm>
#include <initializer_list>

namespace {

// How long, in milliseconds, a coloured notice keeps the bar against notices that may not replace
// it; both NoticeHold::Admit and HoldNotice measure from the last coloured notice against this.
constexpr int64_t kHoldMs = 2000;
// The shortest and longest times, in milliseconds, handed to the popup notifier's ShowMessage for
// a Popup notice.
constexpr int kPopupMinMs = 8000;
constexpr int kPopupMaxMs = 30000;

// The start of every caption; ComposeCaption returns it alone when there is no document name.
const char16_t* const kProduct = u"Tagsmith Lite v9.03";

// A Popup notice's text with its tags removed, so the status bar shows plain text while the popup
// gets the full text.
QString StripTags(const QString& text) {
    StrStoreW s(text);
    s.removeTags();
    return s.toQString();
}

// A panel of the status bar that keeps its width whatever the notice beside it holds: room for the widest
// of its texts, never less.
void KeepWidth(QLabel* label, std::initializer_list<const char*> widest, int atleast = 0) {
    // Each candidate text is measured in the label's own font, so the width follows the font the
    // bar gives it.
    int width = 0;
    for (const char* text : widest)
        width = std::max(width, label->fontMetrics().horizontalAdvance(QString::fromLatin1(text)));
    const QMargins margins = label->contentsMargins();
    // Text width plus the side margins and two pixels of slack, but never under `atleast`; for
    // {"INS", "OVR"} the wider of the two wins.
    label->setMinimumWidth(std::max(atleast, width + margins.left() + margins.right() + 2));
    // Minimum lets the panel grow but never shrink below the width just set, whatever the notice
    // panel beside it holds.
    label->setSizePolicy(QSizePolicy::Minimum, label->sizePolicy().verticalPolicy());
}

// A plain panel added with a stretch factor; unlike HeldStatusItem it reserves no width for its
// texts.
QLabel* StatusItem(QStatusBar* bar, const char* name, const QString& text, int stretch) {
    auto* label = new QLabel(text, bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(4, 0, 4, 0);
    bar->addWidget(label, stretch);
    return label;
}

// A panel whose texts change with the caret or the document: sized for its widest texts, then held, so
// a new text that fits asks nothing of the window's layout.
QLabel* HeldStatusItem(QStatusBar* bar, const char* name, const QString& text,
                       std::initializer_list<const char*> widest, int atleast = 0) {
    auto* label = new QLabel(text, bar);  // the bar's font, for the widths
    label->setObjectName(QString::fromLatin1(name));
    label->setContentsMargins(4, 0, 4, 0);
    KeepWidth(label, widest, atleast);
    platform::StatusPanelHolder::addTo(bar, label);
    return label;
}

void Separator(QStatusBar* bar) {
    auto* line = new QFrame(bar);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    bar->addWidget(line);
}

} // namespace

// Creates the record on first use, even from const callers, so every notice path can rely on a
// record existing.
StatusBarState& TQuorinQEForm::StatusBarRecord() const {
    if (!statusbarstate) statusbarstate = std::make_shared<StatusBarState>();
    return *statusbarstate;
}

NoticeHold& TQuorinQEForm::Notices() { return StatusBarRecord().noticehold; }

// Once a coloured notice has been shown, mayreplace stays false until more than kHoldMs pass, or
// until a green or navy notice comes after a notice that was not red. Red is always admitted.
// Example: red at t=0, plain notice at t=1500 is refused (1500 is not over 2000); the same notice
// at t=2001 is admitted.
bool NoticeHold::Admit(int flags, int64_t nowMs) {
    if (!mayreplace) {
        if (nowMs - lastcoloured > kHoldMs)
            mayreplace = true;
        else if ((flags & (noticeflag::Green | noticeflag::Navy)) && !(lastflags & noticeflag::Red))
            mayreplace = true;
    }
    return mayreplace || (flags & noticeflag::Red);
}

void NoticeHold::Shown(int flags, int64_t nowMs) {
    // Only coloured notices restart the hold; an uncoloured one leaves the hold time as it was.
    if (flags & noticeflag::Colours) {
        lastcoloured = nowMs;
        mayreplace = false;
    }
    // Recorded for every shown notice, so Admit can tell whether the notice in front is red.
    lastflags = flags;
}

// Texts without line breaks come back unchanged. Example: "a\r\n\r\nb" becomes "a\n\nb", then
// "a\nb", then "a b".
QString OneLineNotice(const QString& text) {
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return text;
    // Line breaks from Windows-made texts count as line feeds.
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (s.contains(QLatin1String("\n\n")))
        s.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

// Example: name "page.htm", modified and read-only gives the product, " - page.htm**" and " -
// [READ-ONLY]" in that order.
QString ComposeCaption(const QString* fullname, bool modified, bool readonly) {
    QString caption = QString::fromUtf16(kProduct);
    if (!fullname) return caption;
    caption += QLatin1String(" - ") + *fullname;
    if (modified) caption += QLatin1String("**");
    if (readonly) caption += QLatin1String(" - [READ-ONLY]");
    return caption;
}

// The panels are added in the order StatusLabel numbers them: location, insert mode, modified
// state, then the stretching notice text.
void TQuorinQEForm::BuildStatusBar() {
    TBXStatusBar = statusBar();
    TBXStatusBar->setObjectName(QStringLiteral("TBXStatusBar"));
    TBXStatusBar->setSizeGripEnabled(true);
    DocLocationStatusBarLabel =
        HeldStatusItem(TBXStatusBar, "DocLocationStatusBarLabel", QStringLiteral("1: 1"), {"00000: 000"}, 80);
    DocLocationStatusBarLabel->setCursor(Qt::PointingHandCursor);
    Separator(TBXStatusBar);
    EditorStatusBarInsOvrLabel =
        HeldStatusItem(TBXStatusBar, "EditorStatusBarInsOvrLabel", QStringLiteral("INS"), {"INS", "OVR"});
    EditorStatusBarInsOvrLabel->setCursor(Qt::PointingHandCursor);
    Separator(TBXStatusBar);
    DocModifiedStatusBarLabel = HeldStatusItem(TBXStatusBar, "DocModifiedStatusBarLabel", QStringLiteral("CHANGED"),
                                               {"CHANGED", "UNCHANGED", "READ ONLY"}, 80);
    Separator(TBXStatusBar);
    // Stretch 1 gives the notice panel all the room the fixed panels leave.
    StatusTextStatusBarLabel =
        StatusItem(TBXStatusBar, "StatusTextStatusBarLabel", QStringLiteral("Status bar text."), 1);
    StatusTextStatusBarLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusTextStatusBarLabel->setTextFormat(Qt::PlainText);
    // A long notice is cut at the window's edge; it never takes the room of the panels before it.
    StatusTextStatusBarLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusTextStatusBarLabel->setMinimumWidth(0);
}

// The caret position opens Go to Line; the insert/overwrite item switches the active view's mode.
void TQuorinQEForm::EditorStatusBarLabelClick(QWidget* item) {
    // Clicks before startup completes do nothing.
    if (!StartupComplete()) return;
    if (item == DocLocationStatusBarLabel) {
        EditGoToLineClick();
    } else if (item == EditorStatusBarInsOvrLabel) {
        platform::EditView* view = activeview.data();
        if (!view) return;
        view->setOverwriteMode(!view->overwriteMode());
        // Only the insert-mode panel is refreshed; the other two arguments matter only for
        // modified-state flags.
        UpdateStatusBar(statusflag::InsertMode, false, false);
        // Focus goes back to the editor so typing continues in the mode just chosen.
        view->setFocus();
    }
}

// Indexes follow the panel order of BuildStatusBar; any other index gives null.
QLabel* TQuorinQEForm::StatusLabel(int index) const {
    switch (index) {
    case 0:
        return DocLocationStatusBarLabel;
    case 1:
        return EditorStatusBarInsOvrLabel;
    case 2:
        return DocModifiedStatusBarLabel;
    case 3:
        return StatusTextStatusBarLabel;
    default:
        return nullptr;
    }
}

void TQuorinQEForm::ShowStatusMessage(const QString& text, int flags) {
    // The wide copy lives until the call returns, so the pointer passed on stays valid throughout.
    const std::u16string wide = text.toStdU16String();
    ShowStatusMessage(wide.c_str(), flags);
}

int TQuorinQEForm::ShowStatusMessage(const char16_t* text, int flags) {
    // An unowned notice, so no work or summary clean-up will ever remove it; returns kNoticeHeld
    // or kNoticeShown.
    return ShowOwnedNotice(text, flags, StatusBarState::Owner::None, 0);
}

// Owner and id tag the shown or held notice so EndWorkNotice and DropSummariesExcept remove only
// their own. Steps run in order: admission, clear, empty text, showing, update box, colour,
// repaint, beep, popup, hold bookkeeping.
int TQuorinQEForm::ShowOwnedNotice(const char16_t* text, int flags, StatusBarState::Owner owner, int64_t ownerid) {
    const int64_t now = platform::monotonicMs();
    StatusBarState& bar = StatusBarRecord();
    // 1.
    if (!bar.noticehold.Admit(flags, now)) {
        // There is one held slot: a newly refused notice replaces any notice already waiting.
        HoldNotice(text, flags, now);
        bar.heldowner = owner;
        bar.heldownerid = ownerid;
        return kNoticeHeld;
    }
    // A red notice only puts the held one off; any other takes its place.
    if (!(flags & noticeflag::Red)) bar.held = false;
    // 2.
    if (flags & noticeflag::Clear) {
        // A Clear notice empties the bar even if it carries text, and it does not start a hold.
        ClearShownNotice();
        return kNoticeShown;
    }
    // 3.
    if (!text || !*text) return kNoticeShown;
    const QString full = QString::fromUtf16(text);
    // 4. A notice takes the place of a hint shown over the one before.
    const QString plain = (flags & noticeflag::Popup) ? StripTags(full) : full;
    // Reset so a later empty hint does not restore the notice this one replaces.
    bar.hintshown = false;
    SetStatusText(plain);
    bar.showntext = plain;
    // Only lasting flags are kept, so restoring this notice after a hint reapplies its colour
    // without beeping, popping up or asking about updates again.
    bar.shownflags = flags & ~(noticeflag::Popup | noticeflag::Beep | noticeflag::UpdateNotice | noticeflag::UpdateBox);
    bar.shownowner = owner;
    bar.shownownerid = ownerid;
    // 5.
    if ((flags & noticeflag::UpdateNotice) && theprogram) {
        StrStoreW& last = theprogram->interfaceinfo->quickupdatechecklastmessage;
        // The update box opens only when the text differs from the last update message stored, so
        // a repeated notification asks once.
        if ((flags & noticeflag::UpdateBox) && last.toQString() != full) {
            const std::u16string body = plain.toStdU16String();
            TaskMessageBox(this, body.c_str(), u"Tagsmith: New Update Notification",
                           platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION,
                           u"A new update notification is available...");
        }
        // Stored even without UpdateBox, so a later boxed notice with the same text opens no box.
        last = StrStoreW(full);
    }
    // 6.
    ApplyNoticeColour(flags);
    // 7.
    TBXStatusBar->update();
    // 8.
    if ((flags & noticeflag::Beep) && (TBXStatusBar->isVisible() || (flags & noticeflag::Popup)))
        QApplication::beep();
    // 9.
    if ((flags & noticeflag::Popup) && !ProgramGone()) {
        // The notifier is made on the first Popup notice and reused afterwards.
        if (!bar.popupnotifier) bar.popupnotifier = new NoticePopup(this);
        bar.popupnotifier->ShowMessage(full, kPopupMinMs, kPopupMaxMs);
    }
    // 10.
    bar.noticehold.Shown(flags, now);
    return kNoticeShown;
}

// Resets every field of the shown notice along with the label, so owners and a pending hint
// restore no longer find it.
void TQuorinQEForm::ClearShownNotice() {
    StatusBarState& bar = StatusBarRecord();
    bar.showntext.clear();
    bar.shownflags = 0;
    bar.shownowner = StatusBarState::Owner::None;
    bar.shownownerid = 0;
    bar.hintshown = false;
    StatusTextStatusBarLabel->clear();
    TBXStatusBar->update();
}

void TQuorinQEForm::ApplyNoticeColour(int flags) {
    // Red outranks green, which outranks navy, when several colour flags are set.
    if (flags & noticeflag::Colours) {
        const char* meaning = (flags & noticeflag::Red)     ? "red"
                              : (flags & noticeflag::Green) ? "green"
                                                            : "navy";
        // The meaning's colour made readable on the status bar as the desktop's palette paints it (navy
        // on a dark bar would all but vanish).
        const QString colour = platform::readableOn(QColor(QLatin1String(meaning)),
                                                    StatusTextStatusBarLabel->palette().color(QPalette::Window))
                                   .name();
        // A style sheet set again makes the label re-style itself: a run of notices in one colour (each
        // document reopened says it was opened) sets it once.
        if (StatusTextStatusBarLabel->property("noticecolour").toString() != colour) {
            StatusTextStatusBarLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));
            StatusTextStatusBarLabel->setProperty("noticecolour", colour);
        }
    } else if (!StatusTextStatusBarLabel->property("noticecolour").toString().isEmpty()) {
        StatusTextStatusBarLabel->setStyleSheet(QString());
        StatusTextStatusBarLabel->setProperty("noticecolour", QString());
    }
}

int TQuorinQEForm::BeginWorkNotice(const QString& text, int flags) {
    StatusBarState& bar = StatusBarRecord();
    // Tokens start at 1 and only grow, so EndWorkNotice can treat zero or less as no notice.
    const int token = ++bar.lastworktoken;
    const std::u16string wide = text.toStdU16String();
    ShowOwnedNotice(wide.c_str(), flags, StatusBarState::Owner::Work, token);
    return token;
}

void TQuorinQEForm::EndWorkNotice(int token) {
    // Without a record no work notice can have been shown or held.
    if (token <= 0 || !statusbarstate) return;
    StatusBarState& bar = StatusBarRecord();
    // The work is over: its notice goes, also while a hold keeps other clears off, and also when it is
    // still waiting for the hold to end.
    if (bar.held && bar.heldowner == StatusBarState::Owner::Work && bar.heldownerid == token) bar.held = false;
    // Only when the work's notice is still the one shown; if a later notice replaced it, nothing
    // is cleared.
    if (bar.shownowner == StatusBarState::Owner::Work && bar.shownownerid == token) {
        if (bar.hintshown) {
            // Under a hint: the hint stays until its menu closes, and then the bar is empty.
            bar.showntext.clear();
            bar.shownflags = 0;
            bar.shownowner = StatusBarState::Owner::None;
            bar.shownownerid = 0;
        } else {
            ClearShownNotice();
        }
    }
}

void TQuorinQEForm::DropSummariesExcept(int64_t documentnumber) {
    StatusBarState& bar = StatusBarRecord();
    // The summary of the given document is kept; those of other documents go, held or shown.
    if (bar.held && bar.heldowner == StatusBarState::Owner::Summary && bar.heldownerid != documentnumber)
        bar.held = false;
    if (bar.shownowner == StatusBarState::Owner::Summary && bar.shownownerid != documentnumber) {
        if (bar.hintshown) {
            bar.showntext.clear();
            bar.shownflags = 0;
            bar.shownowner = StatusBarState::Owner::None;
        } else {
            ClearShownNotice();
        }
    }
}

int TQuorinQEForm::ShowSummaryNotice(const QString& text, int64_t documentnumber) {
    const std::u16string wide = text.toStdU16String();
    // Summaries are green, so Admit lets them replace another green or navy notice during its
    // hold, but not a red one.
    return ShowOwnedNotice(wide.c_str(), noticeflag::Green, StatusBarState::Owner::Summary, documentnumber);
}

void TQuorinQEForm::ShowHintNotice(const QString& hint) {
    StatusBarState& bar = StatusBarRecord();
    // An empty hint means restore: the stored notice and its colour return only if a hint is
    // actually over it.
    if (hint.isEmpty()) {
        // The menu closed or the pointer left the item: the notice under the hint comes back as it was.
        if (!bar.hintshown) return;
        bar.hintshown = false;
        SetStatusText(bar.showntext);
        ApplyNoticeColour(bar.shownflags);
        TBXStatusBar->update();
        return;
    }
    // A hint waits for no hold: one that cannot show now has nothing to say later.
    if (!bar.noticehold.Admit(0, platform::monotonicMs())) return;
    // Only the label changes; showntext still holds the notice the hint covers.
    bar.hintshown = true;
    SetStatusText(hint);
    // Hints are always shown uncoloured.
    ApplyNoticeColour(0);
    TBXStatusBar->update();
}

void TQuorinQEForm::HoldNotice(const char16_t* text, int flags, int64_t nowMs) {
    StatusBarState& bar = StatusBarRecord();
    // Marking held lets a later notice, EndWorkNotice or DropSummariesExcept cancel it before the
    // timer fires.
    bar.held = true;
    bar.heldtext = text ? QString::fromUtf16(text) : QString();
    // Shown later, it neither beeps nor asks again.
    bar.heldflags = flags & ~(noticeflag::Beep | noticeflag::UpdateBox);
    // One single-shot timer is made and reused; starting it again reschedules it for the latest
    // held notice.
    if (!bar.heldtimer) {
        bar.heldtimer = new QTimer(this);
        bar.heldtimer->setSingleShot(true);
        connect(bar.heldtimer, &QTimer::timeout, this, [this] {
            StatusBarState& b = StatusBarRecord();
            // Nothing happens if the held notice was cancelled meanwhile or the program is
            // closing.
            if (!b.held || ProgramGone()) return;
            b.held = false;
            const std::u16string wide = b.heldtext.toStdU16String();
            // Still held (a newer red came meanwhile): this notice waits on, as the latest dropped one.
            ShowOwnedNotice(wide.c_str(), b.heldflags, b.heldowner, b.heldownerid);
        });
    }
    // Time until the hold ends, one millisecond past it. Example: coloured at 1000, now 1500: 2000
    // - 500 + 1 = 1501, so it fires at 3001, when Admit sees 2001 > 2000.
    const int64_t left = std::max<int64_t>(1, kHoldMs - (nowMs - bar.noticehold.lastcoloured) + 1);
    // Capped at kHoldMs + 1, so the delay stays within 1 to 2001 milliseconds.
    bar.heldtimer->start(int(std::min<int64_t>(left, kHoldMs + 1)));
}

void TQuorinQEForm::SetStatusText(const QString& text) {
    StatusTextStatusBarLabel->setText(OneLineNotice(text));
}

int TQuorinQEForm::UpdateStatusBar(int flags, bool unchanged, bool readonly) {
    // Returns 1 when nothing was updated, 0 otherwise.
    if (ProgramGone() || !StartupComplete()) return 1;
    // The last modified-state text shown, so the label is set only when the state actually
    // changes.
    int& shown = StatusBarRecord().statusbartag;
    auto modified = [this, &shown](int bit, const char* text) {
        if (shown != bit) {
            DocModifiedStatusBarLabel->setText(QString::fromLatin1(text));
            shown = bit;
        }
    };
    if (flags & statusflag::Changed) modified(statustag::Changed, "CHANGED");
    if (flags & statusflag::Unchanged) modified(statustag::Unchanged, "UNCHANGED");
    if (flags & statusflag::ReadOnly) modified(statustag::ReadOnly, "READ ONLY");
    // Picks one of the three states, read-only first, and applies it through the same function.
    if (flags & statusflag::ModifiedState)
        UpdateStatusBar(readonly    ? statusflag::ReadOnly
                        : unchanged ? statusflag::Unchanged
                                    : statusflag::Changed,
                        unchanged, readonly);
    if (flags & statusflag::InsertMode)
        EditorStatusBarInsOvrLabel->setText(
            activeview && activeview->overwriteMode() ? QStringLiteral("OVR") : QStringLiteral("INS"));
    if (flags & statusflag::Position) {
        platform::EditDocument* doc = activeview ? activeview->editDocument() : nullptr;
        if (!doc) {
            DocLocationStatusBarLabel->clear();
        } else {
            const platform::LineCharacter at =
                doc->positions().lineCharacterFromOffset(activeview->caretOffset());
            DocLocationStatusBarLabel->setText(
                QStringLiteral("%1: %2").arg(at.line + 1).arg(at.character + 1));
        }
    }
    if (flags & statusflag::CurrentDocument) {
        // A current document with no edit document counts as unchanged and not read-only.
        if (platform::EditDocument* doc = CurrentEditDocument(); doc || GetCurrentDocument())
            UpdateStatusBar(statusflag::ModifiedState, doc ? !doc->isModified() : true,
                            doc && doc->isReadOnly());
        else
            UpdateStatusBar(statusflag::NoDocument, unchanged, readonly);
    }
    // Resetting the tag makes the next Changed, Unchanged or ReadOnly set its text again.
    if (flags & statusflag::NoDocument) {
        DocModifiedStatusBarLabel->clear();
        shown = 0;
    }
    return 0;
}

int TQuorinQEForm::ShowMessageBox(const QString& text, const QString& caption, int flags,
                                  const QString& instruction, const QString& footer) {
    KvexTDInfo info;
    // A footer is attached only when given, with its text treated as links.
    if (!footer.isEmpty()) {
        const std::u16string f = footer.toStdU16String();
        info.SetFooterInfo(f.c_str(), KvexTDInfo::TextLinks);
    }
    const std::u16string i = instruction.toStdU16String();
    // An empty instruction becomes null; the converted buffer lives until the call returns.
    return ShowMessageBox(StrStoreW(text), StrStoreW(caption), &info,
                          instruction.isEmpty() ? nullptr : i.c_str(), flags);
}

int TQuorinQEForm::ShowMessageBox(const StrStoreW& text, const StrStoreW& caption, KvexTDInfo* extras,
                                  const char16_t* instruction, int flags) {
    // 1.
    const StrStoreW title = caption.getStringLength() > 0 ? caption : StrStoreW(u"Tagsmith Lite");
    // 2.
    if (!(flags & boxflag::NoStatusEcho))
        ShowStatusMessage(text.getString(), (flags & boxflag::Error) ? noticeflag::Red : 0);
    // 3.
    if (flags & boxflag::NoDialog) return 0;
    // 4.
    if (flags & boxflag::Question)
        return TaskMessageBox(this, text, title.getString(),
                              platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
                              instruction, extras);
    // 5.
    const uint32_t type = (flags & boxflag::Information)
                              ? platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION
                          : (flags & boxflag::Error) ? platform::MB_SETFOREGROUND | platform::MB_ICONERROR
                                                     : 0x10000;
    const int button = TaskMessageBox(this, text, title.getString(), type, instruction, extras);
    // Other boxes return the button only when ReturnButton asks for it, else 0.
    return (flags & boxflag::ReturnButton) ? button : 0;
}

void TQuorinQEForm::ShowNotice(int flags) {
    // Both flags may be set; the boxes then show one after the other.
    if (flags & noticebox::NoMessages)
        ShowMessageBox(StrStoreW(u"There are no messages available."), StrStoreW(u"Tagsmith: No Messages"),
                       nullptr, u"No messages available.", boxflag::Information);
    if (flags & noticebox::NotAvailable)
        ShowMessageBox(StrStoreW(u"This feature is not yet implemented."),
                       StrStoreW(u"Tagsmith: Feature Not Available"), nullptr, u"Feature not yet available.",
                       boxflag::Information);
}

int TQuorinQEForm::SearchNotFound(const QString& searchtext, int kind) {
    // Only kind 1 shows a box; the result is 0 either way.
    if (kind == 1)
        ShowMessageBox(
            StrStoreW(QStringLiteral("Search string '") + searchtext + QStringLiteral("' not found")),
            StrStoreW(u"Tagsmith: Not Found"), nullptr, u"Search string not found.", boxflag::Information);
    return 0;
}

int TQuorinQEForm::RefreshCaption(int flags) {
    // Flag bit 2 skips the caption update; the result is 1 either way.
    if (!(flags & 2)) UpdateCaption(nullptr, nullptr);
    return 1;
}

int TQuorinQEForm::UpdateCaption(QTabBar* tabcontrol, fileinfoclass* document) {
    const char16_t* text = BuildCaption(tabcontrol, document);
    // With no caption built the title stays as it was and 0 is returned.
    if (!text) return 0;
    setWindowTitle(QString::fromUtf16(text));
    return 1;
}

NoticePopup* TQuorinQEForm::PopupNotifier() const {
    // Null until the first Popup notice has made the notifier.
    return StatusBarRecord().popupnotifier.data();
}
