// The task dialog on real widgets: what each part shows, which keys may close it, what it answers, and
// that texts stay plain with only the program's http, https and mailto links live.
#include "TaskDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

TEST(TaskDialogText, OnlyWellFormedSafeLinksBecomeLive) {
    struct Case {
        const char* plain;
        bool links;
        const char* rich;
    };
    // Only an anchor with a quoted http, https or mailto href, plain text inside and a closing tag
    // stays live, rewritten with double quotes and & as &amp;; anything else, every tag when links
    // is false included, is escaped, and newlines become <br> either way.
    const Case cases[] = {
        {"a < b & c", true, "a &lt; b &amp; c"},
        {"line1\nline2", false, "line1<br>line2"},
        {"<b>bold</b>", true, "&lt;b&gt;bold&lt;/b&gt;"},
        {"see <a href=\"https://example.org/x?a=1&b=2\">the page</a>.", true,
         "see <a href=\"https://example.org/x?a=1&amp;b=2\">the page</a>."},
        {"<a href='mailto:me@example.org'>mail</a>", true, "<a href=\"mailto:me@example.org\">mail</a>"},
        {"<a href=\"https://example.org\">x</a>", false, "&lt;a href=&quot;https://example.org&quot;&gt;x&lt;/a&gt;"},
        {"<a href=\"javascript:alert(1)\">x</a>", true, "&lt;a href=&quot;javascript:alert(1)&quot;&gt;x&lt;/a&gt;"},
        {"<a href=\"file:///etc/passwd\">x</a>", true, "&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt;"},
        {"<a href=\"http://h\"><img src=x>y</a>", true,
         "&lt;a href=&quot;http://h&quot;&gt;&lt;img src=x&gt;y&lt;/a&gt;"},
        {"<a href=\"http://h\">unclosed", true, "&lt;a href=&quot;http://h&quot;&gt;unclosed"},
        {"<a href=\"http://a\">1</a> and <a href=\"ftp://b\">2</a>", true,
         "<a href=\"http://a\">1</a> and &lt;a href=&quot;ftp://b&quot;&gt;2&lt;/a&gt;"},
    };
    // Each anchor is judged on its own: in the last case the http link stays live while the ftp
    // one beside it is escaped.
    for (const Case& c : cases)
        EXPECT_EQ(taskDialogRichText(QString::fromUtf8(c.plain), c.links), QString::fromUtf8(c.rich)) << c.plain;
}

namespace {
// A question with two custom buttons and a common Cancel given no caption of its own; allowCancel
// is on, which the Escape test turns off.
TaskDialogModel questionModel() {
    TaskDialogModel m;
    m.title = "Tagsmith: Question";
    m.instruction = "Save the document?";
    m.content = "It has changes.";
    m.mainIcon = MB_ICONQUESTION;
    m.customButtons = {{100, "&Save"}, {101, "Do&n't Save"}};
    m.commonButtons = {{IDCANCEL, {}}};
    m.allowCancel = true;
    return m;
}
} // namespace

TEST(TaskDialogWidget, ShowsItsPartsAndAnswersTheButtonClicked) {
    TaskDialogModel m = questionModel();
    m.footer = "Changes will be lost if not saved.";
    m.footerIcon = TD_ICON_WARNING;
    m.expandedText = "details";
    m.verificationText = "Do not ask again";
    // 101 is a custom button's ID, and the check below expects that push button to become the
    // dialog's default.
    m.defaultButton = 101;
    TaskDialog d(m);
    EXPECT_EQ(d.windowTitle(), "Tagsmith: Question");
    EXPECT_EQ(d.findChild<QLabel*>("instruction")->text(), "Save the document?");
    EXPECT_TRUE(d.findChild<QLabel*>("footerIcon"));
    ASSERT_TRUE(d.button(100) && d.button(101) && d.button(IDCANCEL));
    EXPECT_EQ(d.button(100)->text(), "&Save");
    EXPECT_TRUE(qobject_cast<QPushButton*>(d.button(101))->isDefault());
    // The extra text shows on demand, and the toggle's caption follows.
    QLabel* extra = d.findChild<QLabel*>("expandedText");
    // The dialog is shown first because isVisible stays false on a widget whose window is not
    // shown, which would hide what the toggle does.
    d.show();
    EXPECT_FALSE(extra->isVisible());
    EXPECT_EQ(d.expandButton()->text(), "More...");
    d.expandButton()->click();
    EXPECT_TRUE(extra->isVisible());
    EXPECT_EQ(d.expandButton()->text(), "Less...");
    // The spy counts one verificationToggled per click of the check box.
    QSignalSpy toggled(&d, &TaskDialog::verificationToggled);
    d.verificationBox()->click();
    EXPECT_EQ(toggled.count(), 1);
    d.button(101)->click();
    // The clicked button's ID becomes both the dialog's result code and the outcome's button, and
    // the outcome also keeps the check box state.
    EXPECT_EQ(d.result(), 101);
    EXPECT_EQ(d.outcome().button, 101);
    EXPECT_TRUE(d.outcome().verificationChecked);
}

// The whole title fits the window (it was cut to "Tagsm... nges?"), and a long title never makes the
// box wider than the screen.
TEST(TaskDialogWidget, WideEnoughForItsTitle) {
    TaskDialogModel m = questionModel();
    m.title = "Tagsmith: Save Changes to Every Document Before Closing?";
    TaskDialog d(m);
    d.show();
    QFont bold = d.font();
    bold.setBold(true);
    // Measured in the dialog's font made bold, the title must fit strictly inside the window
    // width.
    EXPECT_GT(d.width(), QFontMetrics(bold).horizontalAdvance(m.title));
    m.title = QString(2000, QLatin1Char('W'));
    TaskDialog wide(m);
    wide.show();
    // A 2000-character title is capped at the primary screen's available width rather than
    // widening the box past it.
    EXPECT_LE(wide.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
}

TEST(TaskDialogWidget, EscapeClosesOnlyWhereAllowed) {
    for (bool allowed : {true, false}) {
        TaskDialogModel m = questionModel();
        m.allowCancel = allowed;
        TaskDialog d(m);
        d.show();
        QTest::keyClick(&d, Qt::Key_Escape);
        // Without allowCancel, Escape leaves the dialog open and the outcome's button stays -1,
        // meaning no button has been chosen yet.
        EXPECT_EQ(d.isVisible(), !allowed);
        EXPECT_EQ(d.outcome().button, allowed ? IDCANCEL : -1);
    }
}

TEST(TaskDialogWidget, InputAndRadiosAreRead) {
    TaskDialogModel m;
    m.title = "Input";
    m.commonButtons = {{IDOK, {}}, {IDCANCEL, {}}};
    m.inputType = TD_INPUT_EDIT;
    m.inputText = "first";
    m.radioButtons = {{200, "one"}, {201, "two"}};
    TaskDialog d(m);
    EXPECT_EQ(d.outcome().radio, 200); // the first radio is chosen unless another is asked for
    auto* edit = d.findChild<QLineEdit*>("input");
    ASSERT_TRUE(edit);
    edit->setText("typed");
    // Radio buttons are named radio_ followed by their ID, so clicking radio_201 chooses ID 201.
    d.findChild<QAbstractButton*>("radio_201")->click();
    // The outcome reflects the line edit and radios as they stand when asked, so changes made
    // after construction are seen.
    EXPECT_EQ(d.outcome().inputText, "typed");
    EXPECT_EQ(d.outcome().radio, 201);
}

TEST(TaskDialogWidget, LinksOpenOnlyForAllowedSchemes) {
    TaskDialogModel m;
    m.title = "Links";
    m.content = "<a href=\"https://example.org/\">site</a>";
    m.hyperlinks = true;
    m.commonButtons = {{IDOK, {}}};
    TaskDialog d(m);
    QSignalSpy clicked(&d, &TaskDialog::linkClicked);
    QLabel* content = d.findChild<QLabel*>("content");
    // The link signal is emitted by hand, as a click would, with one https and one file URL; only
    // the https one is passed on as linkClicked.
    emit content->linkActivated("https://example.org/");
    emit content->linkActivated("file:///etc/passwd");
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toString(), "https://example.org/");
}

TEST(PlainMessageBox, ButtonsAndEscapeFollowTheTypeWord) {
    struct Case {
        uint32_t type;
        std::vector<int> buttons;
        bool escape;
        int escapeResult;
        int icon;
    };
    // The low hex digit of the type picks the button set and the next digit passes through as the
    // icon; Escape is refused for the Abort/Retry/Ignore and Yes/No sets, and an OK-only box
    // answers Escape with IDOK.
    const Case cases[] = {
        {0x0, {IDOK}, true, IDOK, 0},
        {0x11, {IDOK, IDCANCEL}, true, IDCANCEL, 0x10},
        {0x22, {IDABORT, IDRETRY, IDIGNORE}, false, IDCANCEL, 0x20},
        {0x33, {IDYES, IDNO, IDCANCEL}, true, IDCANCEL, 0x30},
        {0x44, {IDYES, IDNO}, false, IDCANCEL, 0x40},
        {0x5, {IDRETRY, IDCANCEL}, true, IDCANCEL, 0},
    };
    for (const Case& c : cases) {
        ScriptedDialogs script;
        script.drive([&](DialogRequest& r) {
            std::vector<int> ids;
            for (const auto& b : r.buttons)
                ids.push_back(b.first);
            EXPECT_EQ(ids, c.buttons) << std::hex << c.type;
            EXPECT_EQ(r.escapeAllowed, c.escape) << std::hex << c.type;
            // escapeResult is compared only where Escape is allowed, so the IDCANCEL listed for
            // the other cases goes unchecked.
            if (r.escapeAllowed) {
                EXPECT_EQ(r.escapeResult, c.escapeResult) << std::hex << c.type;
            }
            EXPECT_EQ(r.icon, c.icon) << std::hex << c.type;
            EXPECT_EQ(r.source, "PlainMessageBox");
            // Answer by clicking the real dialog's last button.
            auto* d = qobject_cast<TaskDialog*>(r.dialog.data());
            // Clicking the last button on the real dialog means runPlainMessageBox must return
            // that button's ID.
            d->button(c.buttons.back())->click();
            return DialogAnswer{d->outcome().button, {}, {}};
        });
        EXPECT_EQ(runPlainMessageBox(nullptr, "text", "caption", c.type), c.buttons.back());
    }
}

TEST(PlainMessageBox, DefaultButtonFromTheTypeWord) {
    ScriptedDialogs script;
    script.drive([](DialogRequest& r) {
        EXPECT_EQ(r.defaultButton, IDNO);
        auto* d = qobject_cast<TaskDialog*>(r.dialog.data());
        EXPECT_TRUE(qobject_cast<QPushButton*>(d->button(IDNO))->isDefault());
        return DialogAnswer{IDNO, {}, {}};
    });
    // 0x124 is Yes/No (4) with icon 0x20 and 0x100 above them, which makes the second button, No,
    // the default.
    EXPECT_EQ(runPlainMessageBox(nullptr, "Overwrite?", "Tagsmith: Question", 0x124), IDNO);
}
