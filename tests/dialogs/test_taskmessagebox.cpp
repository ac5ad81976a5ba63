// TaskMessageBox with its extras record on the real task dialog: buttons, icons and Escape from the type
// word, the Save and Reload pairs, once-only texts, the verification box, the input box, the plain-box
// fallback and the error reports.
#include "KvexTDInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// Collects the offered button ids in the order the request lists them, so a whole button row can
// be checked against an expected vector in one assertion.
std::vector<int> ids(const DialogRequest& r) {
    std::vector<int> v;
    for (const auto& b : r.buttons)
        v.push_back(b.first);
    return v;
}
// Yields null when the request holds no TaskDialog; the callbacks dereference it directly, so each
// one relies on the request carrying a real task dialog.
TaskDialog* dialogOf(DialogRequest& r) { return qobject_cast<TaskDialog*>(r.dialog.data()); }
} // namespace

// Each case gives a type word and, optionally, display flags for the extras record. It then states
// the buttons, whether Escape is allowed, the icon, the default button and the flags the record
// must hold afterwards.
TEST(TaskMessageBox, TypeWordAndRecordShapeTheDialog) {
    struct Case {
        const char* what;
        uint32_t type;
        int32_t dispflags; // -1: no record
        std::vector<int> buttons;
        bool escape;
        int icon;
        int defaultButton;
        // Checked only when dispflags is non-negative, that is, when a record was passed.
        int32_t dispflagsAfter;
    };
    const Case cases[] = {
        {"yes/no question", 0x10024, -1, {IDYES, IDNO}, true, MB_ICONQUESTION, -1, 0},
        {"yes/no/cancel warning", 0x33, -1, {IDYES, IDNO, IDCANCEL}, true, MB_ICONWARNING, -1, 0},
        {"ok alone", 0x10040, -1, {IDOK}, true, MB_ICONINFORMATION, -1, 0},
        {"retry/cancel for 2 and 6", 0x2, -1, {IDRETRY, IDCANCEL}, true, 0, -1, 0},
        {"no common buttons: OK stands in", 0x7, -1, {IDOK}, true, 0, -1, 0},
        {"save pair on a warning", 0x30, 0x200, {100, 101, IDCANCEL}, true, MB_ICONWARNING, 100, 0x218},
        {"reload pair without cancel", 0x0, 0xC00, {100, 101}, false, 0, 101, 0xC10},
        {"add cancel, remove ok", 0x1, 0x18, {IDCANCEL}, true, 0, -1, 0x18},
    };
    // Every case builds a fresh record and a fresh script, so no flags or queued answers carry
    // over from one case to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvexTDInfo info;
        // A negative dispflags means no record: the call below then passes a null pointer and the
        // after-check is skipped.
        if (c.dispflags >= 0)
            info.dispflags = c.dispflags;
        ScriptedDialogs script;
        // The callback answers with the first expected button, and the call must return that same
        // id, so the answer is passed straight back to the caller.
        script.drive([&](DialogRequest& r) {
            EXPECT_EQ(ids(r), c.buttons);
            EXPECT_EQ(r.escapeAllowed, c.escape);
            EXPECT_EQ(r.icon, c.icon);
            EXPECT_EQ(r.defaultButton, c.defaultButton);
            EXPECT_EQ(r.source, "TaskMessageBox");
            // Every button offered is really on the dialog.
            for (int id : c.buttons)
                EXPECT_TRUE(dialogOf(r)->button(id)) << id;
            return DialogAnswer{c.buttons.front(), {}, {}};
        });
        EXPECT_EQ(TaskMessageBox(nullptr, u"text", u"Tagsmith: Test", c.type, nullptr, c.dispflags >= 0 ? &info : nullptr),
                  c.buttons.front());
        if (c.dispflags >= 0) {
            EXPECT_EQ(info.dispflags, c.dispflagsAfter);
        }
    }
}

// Drives the shown dialog with a real key press or button click and returns what the dialog itself
// recorded, so the result comes from the widget and not from the script.
TEST(TaskMessageBox, EscapeAndButtonsOnTheRealDialog) {
    struct Case {
        uint32_t type;
        bool pressEscape;
        int click;
        int expected;
    };
    // Escape yields IDCANCEL in both the two-button and the three-button case here.
    for (const Case& c : {Case{0x24, true, 0, IDCANCEL}, Case{0x24, false, IDNO, IDNO}, Case{0x24, false, IDYES, IDYES},
                          Case{0x3, true, 0, IDCANCEL}}) {
        ScriptedDialogs script;
        script.drive([&](DialogRequest& r) {
            TaskDialog* d = dialogOf(r);
            d->show();
            if (c.pressEscape)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->button(c.click)->click();
            // outcome() is read after the key or click, so it holds the id the dialog set in
            // response.
            return DialogAnswer{d->outcome().button, {}, {}};
        });
        EXPECT_EQ(TaskMessageBox(nullptr, u"Really?", u"Tagsmith: Question", c.type), c.expected);
    }
}

// Three queued answers are consumed by three calls in order. The first two calls share one record
// so its once-only texts can lapse; the third uses an empty record and no argument.
TEST(TaskMessageBox, InstructionsAndOnceOnlyTexts) {
    KvexTDInfo info;
    info.instruction.setString(u"Once");
    info.dispflags |= KvexTDInfo::DispInstructionOnce;
    info.SetFooterInfo(u"Footer once", KvexTDInfo::TextOnce);
    info.SetExpandedText(u"Extra", 0);
    ScriptedDialogs script;
    QStringList seen;
    for (int i = 0; i < 2; ++i)
        script.drive([&](DialogRequest& r) {
            // Joining instruction, footer and expanded text with bars checks all three per call.
            // On the second call the once-only instruction and footer are gone and the argument
            // becomes the instruction, while the expanded text set with flags 0 stays.
            seen << r.instruction + "|" + r.footer + "|" + r.expandedText;
            return DialogAnswer{IDOK, {}, {}};
        });
    script.drive([&](DialogRequest& r) {
        seen << r.instruction;
        return DialogAnswer{IDOK, {}, {}};
    });
    TaskMessageBox(nullptr, u"t", u"Tagsmith: Caption", 0, u"Argument", &info);
    TaskMessageBox(nullptr, u"t", u"Tagsmith: Caption", 0, u"Argument", &info);
    KvexTDInfo empty;
    // With no argument and an empty record, the caption is shown as the instruction.
    TaskMessageBox(nullptr, u"t", u"Tagsmith: Caption", 0, nullptr, &empty);
    EXPECT_EQ(seen, QStringList({"Once|Footer once|Extra", "Argument||Extra", "Tagsmith: Caption"}));
    // After both calls the footer icon set by SetFooterInfo is still the information icon.
    EXPECT_EQ(info.footericon, KvexTDInfo::IconInformation);
}

// Custom buttons take ids from 100 in the order added; the null text adds no entry to the offered
// list.
TEST(TaskMessageBox, CustomButtonsAndVerification) {
    KvexTDInfo info;
    info.AddButton(u"&Open");
    info.AddButton(u"Open &Read-Only");
    info.AddButton(nullptr);
    info.SetVerification(u"Do not show this again", false);
    // Stays -1 if the callback never runs.
    int stateWhileOpen = -1;
    ScriptedDialogs script;
    script.drive([&](DialogRequest& r) {
        EXPECT_EQ(ids(r), (std::vector<int>{100, 101, IDOK})); // type 0 keeps OK unless the record removes it
        EXPECT_EQ(r.verificationText, "Do not show this again");
        TaskDialog* d = dialogOf(r);
        d->verificationBox()->click();
        // Read inside the callback: the checkbox click must reach the record's state while the
        // dialog is still open, with bit 1 set.
        stateWhileOpen = info.state;
        d->button(101)->click();
        return DialogAnswer{d->outcome().button, d->outcome().verificationChecked, {}};
    });
    EXPECT_EQ(TaskMessageBox(nullptr, u"Open how?", u"Tagsmith: Open", 0x10020, nullptr, &info), 101);
    EXPECT_EQ(stateWhileOpen & 1, 1);
    EXPECT_TRUE(info.dispflags & KvexTDInfo::DispVerifyChecked);
    // A later box starts checked and an answer that unchecks it clears the flag.
    script.answer(DialogAnswer{100, false, {}});
    EXPECT_EQ(TaskMessageBox(nullptr, u"Open how?", u"Tagsmith: Open", 0x10020, nullptr, &info), 100);
    EXPECT_FALSE(info.dispflags & KvexTDInfo::DispVerifyChecked);
    EXPECT_EQ(info.state & 1, 0);
}

// An edit input type switches the source to TaskInputBox, shows the record's input text, and puts
// OK and Cancel from MB_OKCANCEL after the custom button.
TEST(TaskMessageBox, InputBox) {
    KvexTDInfo info;
    info.inputtype = KvexTDInfo::InputEdit;
    info.inputtext.setString(u"old name");
    info.AddButton(u"&Rename");
    ScriptedDialogs script;
    script.drive([&](DialogRequest& r) {
        EXPECT_EQ(r.source, "TaskInputBox");
        EXPECT_EQ(r.inputText, "old name");
        EXPECT_EQ(ids(r), (std::vector<int>{100, IDOK, IDCANCEL}));
        TaskDialog* d = dialogOf(r);
        // The field is found by its object name "input"; the edited text must come back into the
        // record's inputtext after the call.
        d->findChild<QLineEdit*>("input")->setText("new name");
        d->button(100)->click();
        return DialogAnswer{d->outcome().button, {}, d->outcome().inputText};
    });
    EXPECT_EQ(TaskMessageBox(nullptr, u"Name:", u"Tagsmith: Rename", MB_OKCANCEL, nullptr, &info), 100);
    EXPECT_EQ(info.inputtext.toQString(), "new name");
}

// The field has the keyboard when the box opens: what the user types lands there and Enter answers.
TEST(TaskMessageBox, InputBoxFieldTakesTheKeyboard) {
    KvexTDInfo info;
    info.inputtype = KvexTDInfo::InputEdit;
    info.inputtext.setString(u"span");
    ScriptedDialogs script;
    script.drive([&](DialogRequest& r) {
        TaskDialog* d = dialogOf(r);
        d->show();
        // Focus is checked only once the window is active, since focusWidget reports the focus of
        // the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        QWidget* focused = QApplication::focusWidget();
        EXPECT_EQ(focused, d->findChild<QLineEdit*>("input"));
        if (focused) {
            // The result must be "li", not "spanli", so the typed keys replace the initial text;
            // Return then answers IDOK without any click.
            QTest::keyClicks(focused, "li");
            QTest::keyClick(focused, Qt::Key_Return);
        }
        EXPECT_EQ(d->result(), IDOK);
        return DialogAnswer{d->outcome().button, {}, d->outcome().inputText};
    });
    EXPECT_EQ(TaskMessageBox(nullptr, u"Element:", u"Tagsmith: Specify Element Name", MB_OKCANCEL, nullptr, &info), IDOK);
    EXPECT_EQ(info.inputtext.toQString(), "li");
}

// With task dialogs turned off, an error box about the failed creation comes first and is answered
// by answerIf. After that, the request comes from the plain box.
TEST(TaskMessageBox, PlainFallbackWhenNoTaskDialog) {
    setTaskDialogAvailableForTesting(false);
    KvexTDInfo info;
    info.SetFooterWarning(u"The file is read-only.");
    ScriptedDialogs script;
    script.answerIf("Failed to create TAdvTaskDialog object.", IDOK);
    script.drive([](DialogRequest& r) {
        EXPECT_EQ(r.source, "PlainMessageBox");
        EXPECT_EQ(r.caption, "Tagsmith: Save");
        // The warning footer follows the text after a blank line with a WARNING! prefix, and the
        // argument is dropped because the plain box has no instruction.
        EXPECT_EQ(r.text, "Save failed.\n\nWARNING! The file is read-only.");
        EXPECT_TRUE(r.instruction.isEmpty());
        return DialogAnswer{IDRETRY, {}, {}};
    });
    EXPECT_EQ(TaskMessageBox(nullptr, u"Save failed.", u"Tagsmith: Save", MB_RETRYCANCEL, u"Not shown", &info), IDRETRY);
    // EXPECT failures do not return early, so availability is restored here before the last check
    // and later tests see task dialogs again.
    setTaskDialogAvailableForTesting(true);
    // The first request seen is the creation-error box, under its own error caption.
    EXPECT_EQ(script.seen().front().caption, "Tagsmith: Error");
}

// The drive callback checks the report for code -3 with index 1: caption, instruction, full text,
// type word and error icon.
TEST(ErrorReports, TextsCaptionAndCode) {
    ScriptedDialogs script;
    script.drive([](DialogRequest& r) {
        EXPECT_EQ(r.caption, "Tagsmith Error");
        EXPECT_EQ(r.instruction, "Error in function or function call.");
        EXPECT_EQ(r.text, "Tagsmith error in function or function call for LoadInserter(): NULL passed for needed parameter");
        EXPECT_EQ(r.type, 0x10010u);
        EXPECT_EQ(r.icon, MB_ICONERROR);
        return DialogAnswer{IDOK, {}, {}};
    });
    // Requests whose text contains these phrases get IDOK without the checks above.
    script.answerIf("QuorinError(): internal error in QuorinError(); an error generated another error", IDOK);
    script.answerIf("for Save(): disk full", IDOK);
    // Each report returns the code it was given unchanged, whichever box it showed.
    EXPECT_EQ(QuorinError(-3, u"LoadInserter", 1), -3);
    EXPECT_EQ(QuorinError(-1000000000, u"LoadInserter", 7), -1000000000);
    EXPECT_EQ(ReportFunctionError(-12, u"Save", u"disk full"), -12);
}

TEST(TaskMessageBox, RecordHelpers) {
    KvexTDInfo info;
    // Argument 1 sets the warning footer below; argument 2 leaves the footer empty.
    info.SetChangesLostFooter(1);
    EXPECT_EQ(info.footer.toQString(), "Changes will be lost if not saved.");
    EXPECT_EQ(info.footericon, KvexTDInfo::IconWarning);
    KvexTDInfo other;
    other.SetChangesLostFooter(2);
    EXPECT_TRUE(other.footer.isEmpty());
    other.dispflags = 0;
    // dispflags is zeroed first, so the check proves TextOnce and TextLinks map onto exactly
    // DispExpandedOnce and DispHyperlinks.
    other.SetExpandedText(u"x", KvexTDInfo::TextOnce | KvexTDInfo::TextLinks);
    EXPECT_EQ(other.dispflags, KvexTDInfo::DispExpandedOnce | KvexTDInfo::DispHyperlinks);
    QWidget owner, alternative;
    // The given owner wins until the record sets useownerwindow; a record's ownerwindow alone
    // changes nothing.
    EXPECT_EQ(GetDialogOwnerWindow(&owner, nullptr), &owner);
    other.ownerwindow = &alternative;
    EXPECT_EQ(GetDialogOwnerWindow(&owner, &other), &owner);
    other.useownerwindow = 1;
    EXPECT_EQ(GetDialogOwnerWindow(&owner, &other), &alternative);
}
