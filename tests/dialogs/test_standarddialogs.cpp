// The standard boxes on real Qt dialogs: each is offered to the seam with what it shows and the real
// dialog, set up as the caller asked, and the scripted answer becomes the caller's result.
#include "StandardDialogs.h"
#include "OpenOrNewFileDialog.h"
#include "TaskDialog.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QScreen>
#include <QGuiApplication>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {
// Builds an accepting answer; a null text leaves inputText unset, which the colour and text boxes
// read as keeping the initial value, while an empty non-null text, as in ok(""), is set and makes
// an open dialog return no choice.
DialogAnswer ok(const QString& text = QString()) {
    DialogAnswer a;
    if (!text.isNull())
        a.inputText = text;
    return a;
}
const DialogAnswer kCancel{IDCANCEL, {}, {}};
} // namespace

TEST(StandardDialogs, FileDialogsShowTheSetUpAndReturnTheChoice) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString filter = QStringLiteral("Pages (*.htm *.html);;Scripts (*.js);;All (*)");
    struct Case {
        const char* what;
        FileDialogSetup::Mode mode;
        QString fileName; // preselected
        int filterIndex;  // preselected
        bool confirm;
        int pick; // the filter the user selects on the dialog (from 1), 0 none
        DialogAnswer answer;
        std::optional<QStringList> files; // no value: cancelled
        // The 1-based filter index the caller gets back: the one picked on the dialog if any, else
        // the preselected one.
        int filterAfter;
    };
    // Relative names from the answer are joined to the folder and absolute ones kept as typed;
    // several names come one a line, with the trailing empty line dropped.
    const Case cases[] = {
        {"save: relative name inside the folder, filter chosen", FileDialogSetup::Mode::Save, "page.htm", 1, false, 2,
         ok("other.js"), QStringList{folder + "/other.js"}, 2},
        {"save: the preselected filter stays when none is chosen", FileDialogSetup::Mode::Save, "", 3, true, 0,
         ok("/elsewhere/x.txt"), QStringList{"/elsewhere/x.txt"}, 3},
        {"open many: one name a line", FileDialogSetup::Mode::OpenMany, "", 1, true, 0, ok("a.htm\nb.js\n"),
         QStringList{folder + "/a.htm", folder + "/b.js"}, 1},
        {"open: Cancel", FileDialogSetup::Mode::Open, "a.htm", 1, true, 2, kCancel, std::nullopt, 1},
        {"open: OK without a name is no choice", FileDialogSetup::Mode::Open, "", 1, true, 0, ok(""), std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileDialogSetup setup;
        setup.mode = c.mode;
        setup.caption = QStringLiteral("Pick");
        setup.folder = folder;
        setup.fileName = c.fileName;
        setup.filter = filter;
        setup.filterIndex = c.filterIndex;
        setup.confirmOverwrite = c.confirm;
        ScriptedDialogs script;
        // The driver both checks how the real QFileDialog was set up and acts on it before
        // answering, so a filter picked here shows up in the choice's filterIndex.
        script.drive([&](DialogRequest& r) {
            EXPECT_EQ(r.source, c.mode == FileDialogSetup::Mode::Save ? "SaveDialog" : "OpenDialog");
            EXPECT_EQ(r.caption, "Pick");
            // With no preselected name the text offered to the seam is the folder itself.
            EXPECT_EQ(r.text, c.fileName.isEmpty() ? folder : c.fileName);
            // Every ;;-separated part of the filter is offered as one input item, in order, which
            // is why pick counts from 1 into them.
            EXPECT_EQ(r.inputItems, filter.split(";;"));
            auto* d = qobject_cast<QFileDialog*>(r.dialog.data());
            EXPECT_TRUE(d);
            if (d) {
                EXPECT_EQ(d->acceptMode(), c.mode == FileDialogSetup::Mode::Save ? QFileDialog::AcceptSave
                                                                                 : QFileDialog::AcceptOpen);
                EXPECT_EQ(d->fileMode(), c.mode == FileDialogSetup::Mode::Save       ? QFileDialog::AnyFile
                                         : c.mode == FileDialogSetup::Mode::OpenMany ? QFileDialog::ExistingFiles
                                                                                     : QFileDialog::ExistingFile);
                // filterIndex counts from 1, so index 3 selects the third entry, All (*).
                EXPECT_EQ(d->selectedNameFilter(), filter.split(";;").at(c.filterIndex - 1));
                EXPECT_EQ(d->testOption(QFileDialog::DontConfirmOverwrite), !c.confirm);
                EXPECT_EQ(QDir(d->directory()).absolutePath(), QDir(folder).absolutePath());
                if (c.pick)
                    d->selectNameFilter(r.inputItems.at(c.pick - 1));
            }
            return c.answer;
        });
        const std::optional<FileDialogChoice> choice = runFileDialog(nullptr, setup);
        ASSERT_EQ(choice.has_value(), c.files.has_value());
        if (choice) {
            EXPECT_EQ(choice->files, *c.files);
            EXPECT_EQ(choice->filterIndex, c.filterAfter);
        }
    }
}

// An open dialog asked to hand on new names takes a typed name that does not exist (so the caller can
// offer to create it), while a typed folder name still opens that folder.
TEST(StandardDialogs, OpenDialogHandsOnANameThatDoesNotExistYet) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    FileDialogSetup setup;
    setup.mode = FileDialogSetup::Mode::OpenMany;
    setup.folder = dir.path();
    setup.filter = QStringLiteral("All (*)");
    const auto typeAndAccept = [](DialogRequest& r, const QString& typed) -> QFileDialog* {
        auto* d = qobject_cast<QFileDialog*>(r.dialog.data());
        // Typing goes into the dialog's own name box, found by its object name, so the text passes
        // the same acceptance checks as a user's.
        auto* name = d ? d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        EXPECT_TRUE(name);
        if (!name) return nullptr;
        name->setText(typed);
        // Calling the accept slot lets QFileDialog decide: a missing file name is accepted here,
        // while a folder name makes it change directory and stay open, leaving the result
        // Rejected.
        QMetaObject::invokeMethod(d, "accept");
        return d;
    };
    ScriptedDialogs script;
    script
        .drive([&](DialogRequest& r) {
            QFileDialog* d = typeAndAccept(r, "fresh.htm");
            EXPECT_TRUE(d && d->result() == QDialog::Accepted);
            // The answer hands back the files the dialog actually selected, so the test checks how
            // runOpenOrNewFileDialog reads them rather than a made-up name.
            return d ? ok(d->selectedFiles().join('\n')) : kCancel;
        })
        .drive([&](DialogRequest& r) {
            QFileDialog* d = typeAndAccept(r, "sub");
            EXPECT_TRUE(d && d->result() == QDialog::Rejected);
            EXPECT_TRUE(d && QDir(d->directory()).absolutePath() == QDir(dir.filePath("sub")).absolutePath());
            return kCancel;
        });
    const std::optional<FileDialogChoice> choice = runOpenOrNewFileDialog(nullptr, setup);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->files.join('|').toStdString(), dir.filePath("fresh.htm").toStdString());
    // The second scripted step answered Cancel after entering sub, so the second call returns no
    // choice.
    EXPECT_FALSE(runOpenOrNewFileDialog(nullptr, setup));
}

TEST(StandardDialogs, ChoosersSplitTheStartIntoFolderAndName) {
    QTemporaryDir dir;
    const QString filter = QStringLiteral("Text (*.txt);;All (*)");
    ScriptedDialogs script;
    script
        .drive([&](DialogRequest& r) {
            auto* d = qobject_cast<QFileDialog*>(r.dialog.data());
            EXPECT_TRUE(d && QDir(d->directory()).absolutePath() == QDir(dir.path()).absolutePath());
            // Wide enough to read its columns.
            EXPECT_TRUE(d && d->width() >= std::min(900, QGuiApplication::primaryScreen()->availableGeometry().width() * 9 / 10));
            // The start path names notes.txt: the folder becomes the dialog's directory and the
            // full path is the text shown to the seam.
            EXPECT_EQ(r.text, dir.filePath("notes.txt"));
            if (d)
                d->selectNameFilter("All (*)");
            return ok("saved.txt");
        })
        .drive([&](DialogRequest& r) {
            EXPECT_EQ(r.text, dir.path()); // a folder alone preselects no name
            return ok("one.txt\ntwo.txt");
        })
        .answer(kCancel);
    int index = 1;
    // index goes in as 1 and comes back 2 because the driver picked All (*), the second filter.
    EXPECT_EQ(chooseSaveFile(nullptr, "Save", dir.filePath("notes.txt"), filter, &index), dir.filePath("saved.txt"));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(chooseOpenFiles(nullptr, "Open", dir.path(), filter),
              (QStringList{dir.filePath("one.txt"), dir.filePath("two.txt")}));
    EXPECT_EQ(chooseOpenFile(nullptr, "Open", dir.path(), filter, &index), QString());
    EXPECT_EQ(index, 2); // left as it was on Cancel
}

TEST(StandardDialogs, ColourFontAndTextComeFromTheAnswerOrTheRealDialog) {
    ScriptedDialogs script;
    script
        .drive([](DialogRequest& r) {
            EXPECT_EQ(r.source, "ColorDialog");
            EXPECT_EQ(r.caption, "Colour");
            auto* d = qobject_cast<QColorDialog*>(r.dialog.data());
            EXPECT_TRUE(d && d->currentColor() == QColor(Qt::white));
            // The initial colour is offered as its #rrggbb name; an answer text in the same form
            // becomes the chosen colour, so #123456 returns red 0x12, green 0x34, blue 0x56.
            EXPECT_EQ(r.inputText, "#ffffff");
            return ok("#123456");
        })
        .answer(ok()) // OK without a colour: the initial one
        .answer(kCancel)
        .drive([](DialogRequest& r) {
            EXPECT_EQ(r.source, "FontDialog");
            EXPECT_TRUE(qobject_cast<QFontDialog*>(r.dialog.data()));
            QFont f(QStringLiteral("Monospace"), 13);
            // The font travels as QFont::toString text and is read back as family Monospace, size
            // 13.
            return ok(f.toString());
        })
        .answer(kCancel)
        .drive([](DialogRequest& r) {
            EXPECT_EQ(r.source, "InputBox");
            EXPECT_EQ(r.text, "Name:");
            EXPECT_EQ(r.inputText, "preset");
            // The OK and Cancel captions come from the TextQuestion rather than fixed texts.
            EXPECT_EQ(r.buttons, (std::vector<std::pair<int, QString>>{{IDOK, "Dobrze"}, {IDCANCEL, "Anuluj"}}));
            // Typed into the real dialog, then accepted.
            auto* d = qobject_cast<QInputDialog*>(r.dialog.data());
            EXPECT_TRUE(d && d->labelText() == "Name:" && d->okButtonText() == "Dobrze");
            if (d)
                d->setTextValue(QStringLiteral("typed"));
            // The answer reads the text back from the real dialog, so what was typed there is what
            // askText returns.
            return ok(d ? d->textValue() : QString());
        })
        .answer(ok()) // OK without a text: the preset
        .answer(kCancel);
    EXPECT_EQ(chooseColor(nullptr, Qt::white, "Colour"), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(chooseColor(nullptr, Qt::red, "Colour"), QColor(Qt::red));
    // Cancel gives no value at all, distinct from keeping the initial colour.
    EXPECT_EQ(chooseColor(nullptr, Qt::red, "Colour"), std::nullopt);
    const std::optional<QFont> font = chooseFont(nullptr, QFont(), "Font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->family(), "Monospace");
    EXPECT_EQ(font->pointSize(), 13);
    EXPECT_EQ(chooseFont(nullptr, QFont(), "Font"), std::nullopt);
    TextQuestion q;
    q.caption = "Ask";
    q.prompt = "Name:";
    q.preset = "preset";
    q.okCaption = "Dobrze";
    q.cancelCaption = "Anuluj";
    EXPECT_EQ(askText(nullptr, q), QString("typed"));
    EXPECT_EQ(askText(nullptr, q), QString("preset"));
    EXPECT_EQ(askText(nullptr, q), std::nullopt);
}

TEST(StandardDialogs, MessageBoxButtonsOnTheRealDialog) {
    MessageBoxSetup box;
    box.caption = "Engine";
    box.text = "Go on?";
    box.icon = 0x20;
    // 100 is a button of the caller's own beside the standard IDs; each button is created with the
    // given caption.
    box.buttons = {{IDYES, "Tak"}, {IDNO, "Nie"}, {100, "Check"}};
    box.defaultButton = IDNO;
    box.escapeResult = IDNO;
    // Each run clicks one button on the real TaskDialog and answers with the dialog's own outcome,
    // so messageBox must return the clicked ID, custom ones included.
    for (int click : {IDYES, IDNO, 100}) {
        SCOPED_TRACE(click);
        ScriptedDialogs script;
        script.drive([&](DialogRequest& r) {
            EXPECT_EQ(r.source, "MessageBox");
            // Icon, default button and Escape settings reach the seam unchanged from the
            // MessageBoxSetup.
            EXPECT_EQ(r.icon, 0x20);
            EXPECT_EQ(r.defaultButton, IDNO);
            EXPECT_TRUE(r.escapeAllowed);
            EXPECT_EQ(r.escapeResult, IDNO);
            auto* d = qobject_cast<TaskDialog*>(r.dialog.data());
            EXPECT_TRUE(d);
            if (!d)
                return kCancel;
            EXPECT_EQ(d->button(IDYES)->text(), "Tak");
            EXPECT_EQ(d->button(100)->text(), "Check");
            d->button(click)->click();
            return DialogAnswer{d->outcome().button, {}, {}};
        });
        EXPECT_EQ(messageBox(nullptr, box), click);
    }
}

TEST(StandardDialogs, ModalDialogsAcceptOnOk) {
    QDialog dialog;
    dialog.setWindowTitle("Options");
    ScriptedDialogs script;
    script
        .drive([&](DialogRequest& r) {
            EXPECT_EQ(r.source, "TestDialog");
            EXPECT_EQ(r.caption, "Options");
            EXPECT_EQ(r.dialog.data(), &dialog);
            // IDOK makes runModalDialog return true; the Cancel that follows makes the second run
            // of the same dialog return false.
            return DialogAnswer{IDOK, {}, {}};
        })
        .answer(kCancel);
    EXPECT_TRUE(runModalDialog(&dialog, "TestDialog"));
    EXPECT_FALSE(runModalDialog(&dialog, "TestDialog"));
}

// Qt's print dialog fills in its printer row only when it is shown, after the title's width was set:
// it opened narrower than its rows and cut the printer's name ("Print to Fil"). Both programs' print
// and printer set-up run through here.
TEST(StandardDialogs, ModalDialogsOpenLargeEnoughForWhatTheyHold) {
    for (const char* title : {"Print", "Printer Setup"}) {
        SCOPED_TRACE(title);
        QPrinter printer;
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle(title);
        ScriptedDialogs script;
        script.drive([&](DialogRequest& r) {
            // Showing happens inside the driver because the print dialog fills in its printer row
            // only on show; sizes are compared after that.
            r.dialog->show();
            EXPECT_GE(dialog.width(), dialog.sizeHint().width());
            EXPECT_GE(dialog.height(), dialog.sizeHint().height());
            const QList<QComboBox*> combos = dialog.findChildren<QComboBox*>();
            EXPECT_FALSE(combos.isEmpty());
            // Only visible combo boxes are checked, each against its own size hint, so a cut
            // printer name fails with that name in the message.
            for (QComboBox* combo : combos)
                if (combo->isVisible())
                    EXPECT_GE(combo->width(), combo->sizeHint().width()) << combo->currentText().toStdString();
            r.dialog->hide();
            return kCancel;
        });
        EXPECT_FALSE(runModalDialog(&dialog, "QPrintDialog"));
    }
    // A size the program gave its dialog stays as it was.
    QDialog sized;
    sized.setWindowTitle("Go");
    auto* layout = new QVBoxLayout(&sized);
    layout->addWidget(new QPlainTextEdit);
    // The given size is at least as wide as the title needs but, as the assertion checks, narrower
    // than the size hint, so a dialog grown to its hint on show would fail the equality below.
    sized.resize(sized.minimumSizeHint().expandedTo(QSize(titleWidthNeeded(&sized), 0)));
    const QSize given = sized.size();
    ASSERT_LT(given.width(), sized.sizeHint().width());
    ScriptedDialogs script;
    script.drive([&](DialogRequest& r) {
        r.dialog->show();
        EXPECT_EQ(sized.size(), given);
        r.dialog->hide();
        return kCancel;
    });
    EXPECT_FALSE(runModalDialog(&sized, "TestDialog"));
}
