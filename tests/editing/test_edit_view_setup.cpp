// The edit views' setup from the settings, caret moves and flashed lines, on real views (offscreen):
// the flash list keeps one entry per view and offset, the timer takes the highlight off and the next
// search drops the entry; moving by line and column; precise scroll bars by document size; the gutter
// and special characters from the settings; the template list.
#include "EditDocument.h"
#include "EditView.h"
#include "EditViewSetup.h"
#include "FlashLines.h"
#include "Options.h"
#include "PointerArrayManagerW.h"
#include "StrStoreExW.h"
#include "WinColor.h"
#include "WindowServices.h"
#include "updatecheckform.h"
#include "../support/ShippedProgram.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <new>

namespace {
constexpr uint32_t kFlashOption = 0x400000;

// The notices a tool run gives, with their flags.
class NoticeLog : public WindowServices {
public:
    void ShowStatusMessage(const QString& text, int flags) override { notices.append({text, flags}); }
    QList<QPair<QString, int>> notices;
};

// The window's part of the setup, as the main window gives it to the core's windows.
class SetupWindow : public WindowServices {
public:
    void SetupEditView(platform::EditView* view, int32_t kind) override {
        kinds.append(kind);
        ::SetupEditView(view, kind);
    }
    QList<int32_t> kinds;
};

bool DeleteEntry(void* item)
{
    delete static_cast<StrStoreExW*>(item);
    return true;
}
} // namespace

class EditViewSetupTest : public QObject {
    Q_OBJECT
    std::unique_ptr<platform::EditDocument> document;
    std::unique_ptr<platform::EditView> view;

    int Entries() const { return int(FlashLineList.getCount()); }

private slots:
    void init() {
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->interfaceinfo->flags4 |= kFlashOption;
        theprogram->prgconfig->editorfocustime = 50;
        document = std::make_unique<platform::EditDocument>();
        document->setText(QStringLiteral("first line\r\nsecond\r\n\r\nlast"));
        view = std::make_unique<platform::EditView>();
        view->resize(400, 300);
        view->setEditDocument(document.get());
    }
    void cleanup() {
        FlashLineList.clear(true);
        view.reset();
        document.reset();
        delete theprogram;
        theprogram = nullptr;
    }

    void flashMoveWithoutTheOptionMakesNoEntry() {
        theprogram->interfaceinfo->flags4 &= ~kFlashOption;
        QVERIFY(GoToOffsetWithFlash(view.get(), 14, gotoflag::Flash));
        QCOMPARE(view->caretOffset(), int64_t(14));
        QCOMPARE(Entries(), 0);
        QCOMPARE(view->flashLine(), -1);
    }

    void flashEntriesPerViewAndOffset() {
        QVERIFY(GoToOffsetWithFlash(view.get(), 14, gotoflag::Flash));
        QVERIFY(GoToOffsetWithFlash(view.get(), 14, gotoflag::Flash));
        QCOMPARE(Entries(), 1);
        QVERIFY(GoToOffsetWithFlash(view.get(), 15, gotoflag::Flash));
        QCOMPARE(Entries(), 2);
        QCOMPARE(view->flashLine(), 1);
        QVERIFY(FindFlashLine(FlashLineList, view.get(), 15));
        QVERIFY(FindFlashLineAtLine(FlashLineList, view.get(), 1));
        QVERIFY(!FindFlashLineAtLine(FlashLineList, view.get(), 0));
        QVERIFY(!GoToOffsetWithFlash(view.get(), 1000, gotoflag::Flash));
        QVERIFY(!GoToOffsetWithFlash(nullptr, 0, gotoflag::Flash));
    }

    // The timer starts on the first paint; when it fires the mark goes and the next search drops the entry.
    void timerTakesTheFlashOff() {
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        QVERIFY(GoToOffsetWithFlash(view.get(), 3, gotoflag::Flash));
        QCOMPARE(view->flashLine(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(view->flashLine(), -1, 10000);
        QCOMPARE(Entries(), 1);
        QVERIFY(!FindFlashLine(FlashLineList, view.get(), 3));
        QCOMPARE(Entries(), 0);
    }

    // A view that shows another document when the timer fires keeps its look; the entry still goes.
    void timerLeavesAnotherDocumentAlone() {
        QVERIFY(GoToOffsetWithFlash(view.get(), 3, gotoflag::Flash));
        platform::EditDocument other;
        other.setText(QStringLiteral("x\r\ny"));
        view->setEditDocument(&other);
        view->setFlashLine(1); // stands for a highlight of the other document's own
        QTRY_VERIFY_WITH_TIMEOUT(FlashLineList.item<FlashLineClass>(0)->done, 10000);
        QCOMPARE(view->flashLine(), 1);
        QVERIFY(!FindFlashLineAtLine(FlashLineList, view.get(), 0));
        QCOMPARE(Entries(), 0);
        view->setEditDocument(document.get());
    }

    void removingByDocumentOrView() {
        QVERIFY(GoToOffsetWithFlash(view.get(), 3, gotoflag::Flash));
        QVERIFY(RemoveFlashLinesOfDocument(FlashLineList, document.get()));
        QCOMPARE(view->flashLine(), -1);
        QVERIFY(!RemoveFlashLinesOfDocument(FlashLineList, document.get()));
        QVERIFY(GoToOffsetWithFlash(view.get(), 3, gotoflag::Flash));
        QVERIFY(RemoveFlashLinesOfView(FlashLineList, view.get()));
        QCOMPARE(Entries(), 0);
    }

    void goToLineColumn_data() {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("caret");
        QTest::newRow("inside") << 1 << 3 << 15;
        QTest::newRow("past the line's end") << 1 << 99 << 18;
        QTest::newRow("no column") << 3 << -1 << 22;
        QTest::newRow("past the last line") << 9 << 0 << 5;
        QTest::newRow("caret's line") << -1 << 0 << 0;
    }
    void goToLineColumn() {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, caret);
        view->setCaretOffset(5);
        QCOMPARE(GoToLineColumn(view.get(), line, column, 0), 0);
        QCOMPARE(view->caretOffset(), int64_t(caret));
        QCOMPARE(GetCaretLineColumn(view.get()),
                 QPoint(int(view->caretLineCharacter().character), view->caretLineCharacter().line));
        QCOMPARE(GoToLineColumn(nullptr, 0, 0, 0), -1);
    }

    // An offset inside a line break moves to the next line's start.
    void adjustCaretOffset() {
        int64_t offset = 11; // between CR and LF of the first line
        QVERIFY(!AdjustCaretOffset(document.get(), offset));
        QCOMPARE(offset, int64_t(12));
        offset = 10;
        QVERIFY(AdjustCaretOffset(document.get(), offset));
        QCOMPARE(offset, int64_t(10));
        QCOMPARE(GetLineStartOffset(document.get(), 3), int64_t(22));
        QCOMPARE(GetLineStartOffset(document.get(), 4), int64_t(-1));
    }

    void preciseScrollBarsByDocumentSize() {
        theprogram->interfaceinfo->editorprecisescrollbarsmaxsize = 10;
        AttachDocumentToView(view.get(), document.get());
        QVERIFY(!view->preciseScrollBars());
        platform::EditDocument small;
        small.setText(QStringLiteral("tiny"));
        AttachDocumentToView(view.get(), &small);
        QVERIFY(view->preciseScrollBars());
        QCOMPARE(view->editDocument(), &small);
        AttachDocumentToView(view.get(), document.get());
    }

    void gutterAndSpecialCharactersFollowTheSettings_data() {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void gutterAndSpecialCharactersFollowTheSettings() {
        QFETCH(bool, on);
        interfaceclass& ui = *theprogram->interfaceinfo;
        const auto set = [on](uint32_t& word, uint32_t bit) { word = on ? word | bit : word & ~bit; };
        set(ui.interfaceflags40, editviewbit::LineNumbers);
        set(ui.flags4, editviewbit::FoldBar);
        set(ui.flags4, editviewbit::BookmarkBar);
        set(ui.flags3, editviewbit::WrapSigns);
        theprogram->prgconfig->tabwidth = on ? 8 : 0; // 0 is refused: back to 4 and 1
        theprogram->prgconfig->indentwidth = 2;
        QCOMPARE(ApplyEditViewOptions(view.get(), editviewpart::All), 0);
        QCOMPARE(view->lineNumbersVisible(), on);
        QCOMPARE(view->foldMarginVisible(), on);
        QCOMPARE(view->bookmarkMarginVisible(), on);
        QCOMPARE(view->wrapSymbolInMargin(), on);
        QCOMPARE(view->tabWidth(), on ? 8 : 4);
        QCOMPARE(view->indentationWidth(), on ? 2 : 1);
        QCOMPARE(theprogram->prgconfig->tabwidth, on ? 8 : 4);
        QCOMPARE(ApplyEditViewOptions(nullptr, editviewpart::All), -1);
    }

    // The transfer progress window's log takes the tab width and colours every view has, and stays
    // read-only.
    void progressViewGetsTheCommonSetup() {
        theprogram->prgconfig->tabwidth = 6;
        theprogram->prgconfig->indentwidth = 3;
        theprogram->prgconfig->editorbackgroundcolor = 0x00302010;
        SetupWindow window;
        SetWindowServices(&window);
        {
            TUpdateCheckForm form(nullptr);
            form.show();
            QCOMPARE(window.kinds, QList<int32_t>{editviewkind::Progress});
            QCOMPARE(form.ProgressEdit->tabWidth(), 6);
            QCOMPARE(form.ProgressEdit->baseBackground(), platform::colorFromWin(0x00302010));
            QVERIFY(form.ProgressEditDocument->isReadOnly());
        }
        SetWindowServices(nullptr);
    }

    void readOnlyViewKind() {
        SetupEditView(view.get(), editviewkind::ReadOnly);
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->wrap(), platform::EditWrap::Word);
    }

    // A tool that runs out of room leaves the text as it was and says so in red; a tool on a selection
    // replaces it as one step and keeps it selected.
    void textToolOnTheView() {
        NoticeLog log;
        SetWindowServices(&log);
        view->setSelectionOffsets(12, 18);
        QVERIFY(RunTextToolOnView(view.get(), texttools::toUppercase));
        QCOMPARE(document->text(), QStringLiteral("first line\r\nSECOND\r\n\r\nlast"));
        QCOMPARE(view->selectedText(), QStringLiteral("SECOND"));
        QVERIFY(RunTextToolOnView(view.get(), [](const QString&) -> texttools::Result { throw std::bad_alloc(); }));
        QCOMPARE(document->text(), QStringLiteral("first line\r\nSECOND\r\n\r\nlast"));
        view->setSelectionOffsets(3, 3);
        QVERIFY(!RunTextToolOnView(view.get(), texttools::toUppercase));
        SetWindowServices(nullptr);
        QCOMPARE(log.notices.size(), 2);
        QCOMPARE(log.notices[0].second, noticeflag::Green);
        QCOMPARE(log.notices[1].second, noticeflag::Red | noticeflag::Beep);
        QVERIFY(log.notices[1].first.startsWith(QStringLiteral("Not enough memory")));
        document->undo();
        QCOMPARE(document->text(), QStringLiteral("first line\r\nsecond\r\n\r\nlast"));
    }

    void templatesList() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"b.TXT", "A.txt", "c.html"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("x.txt")));
        PointerArrayManagerW list(DeleteEntry);
        QCOMPARE(ListDocumentTemplates(list, StrStoreW(dir.path() + QStringLiteral("/*.txt"))), 0);
        QCOMPARE(int(list.getCount()), 2);
        QCOMPARE(list.item<StrStoreExW>(0)->toQString(), QStringLiteral("A"));
        QCOMPARE(list.item<StrStoreExW>(1)->toQString(), QStringLiteral("b"));
    }
};

QTEST_MAIN(EditViewSetupTest)
#include "test_edit_view_setup.moc"
