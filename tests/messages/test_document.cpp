// A document's validator messages end to end against the fake engine: loading with its result codes and
// the once-per-run notices (through the dialog seam and the command queue), the results list's rows and
// placeholder, sorting by column clicks, line marks by the editor options, lines that move with edits
// (and the engine told), going to a message, clearing, refreshing and the clipboard export.
#include "EditDocument.h"
#include "EditView.h"
#include "Htmlquick.h"
#include "WindowServices.h"
#include "Options.h"
#include "ResultsListModel.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"

#include "DialogSeam.h"
#include "../support/TestEngine.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLibrary>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

constexpr uint32_t kAllLineMarks = linemarkflag::MarkLines | linemarkflag::Errors | linemarkflag::Warnings |
                                   linemarkflag::Comments;

// What the document asks of the main window, recorded.
class TestWindow : public WindowServices {
public:
    platform::EditView* view = nullptr;
    int editorpage = 0;
    int summaries = 0;
    std::vector<std::pair<msginfoclass*, int>> gotos;
    std::vector<std::pair<QString, int>> boxes;

    int ShowMessageBox(const QString&, const QString& caption, int flags, const QString&, const QString&) override
    {
        boxes.emplace_back(caption, flags);
        return platform::IDOK;
    }
    void ShowStatusMessage(const QString&, int) override {}
    platform::EditView* ActiveEditView() override { return view; }
    void ShowEditorPage() override { ++editorpage; }
    void ShowResultsSummary(int) override { ++summaries; }
    int GoToMessage(msginfoclass* message, int flags) override
    {
        gotos.emplace_back(message, flags);
        return 0;
    }
};

QStringList column(const ResultsListModel& model, int c)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, c).data().toString();
    return out;
}

const char* const kFive = "message=2|12|5|Attribute not quoted\n"
                          "messagex=1|3|5|4|0|Missing end tag\n"
                          "message=4|0|0|Document checked\n"
                          "message=3|7|0|Just so you know\n"
                          "message=1|3|1|Second error on line 3\n";

QString numberedLines(int n)
{
    QStringList lines;
    for (int i = 1; i <= n; ++i)
        lines << QStringLiteral("line %1 <p>text</p>").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace

class DocumentMessagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        program_ = std::make_unique<prgclass>();
        theprogram = program_.get();
        QVERIFY(validator_.loadFake());
    }
    void cleanupTestCase()
    {
        validator_.unload();
        theprogram = nullptr;
        program_.reset();
    }
    void init()
    {
        messagerunflags() = MessageRunFlags();
        SetWindowServices(nullptr);
        theprogram->prgconfig->configflags40 = kAllLineMarks;
        theprogram->interfaceinfo->flags2v45 = 0;
        theprogram->interfaceinfo->flags4 = 0;
        theprogram->interfaceinfo->tipflags = 0;
        theprogram->volatileinfo->commandqueue.clear(true);
        theprogram->volatileinfo->shuttingdown = 0;
        model_ = std::make_unique<ResultsListModel>();
        view_ = std::make_unique<QTreeView>();
        view_->setModel(model_.get());
        pages_ = std::make_unique<QTabWidget>();
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("MessagesSheet"));
        pages_->addTab(sheet, QStringLiteral("Messages"));
        doc_ = std::make_unique<fileinfoclass>(nullptr);
        doc_->filename = StrStoreW(u"/work/site/index.html");
        doc_->hasfilename = 1;
        doc_->resultslist = model_.get();
        doc_->resultspages = pages_.get();
        doc_->editdocument->setText(numberedLines(20));
    }
    void cleanup()
    {
        SetWindowServices(nullptr);  // a test's window has gone by now
        doc_.reset();  // frees its results while the engine still knows them
    }

    void loadResultCodes()
    {
        // No results yet: loaded as empty, 4.
        QCOMPARE(doc_->LoadMessages(8), 4);
        QCOMPARE(doc_->LoadMessages(8), 3);
        validate(*doc_, kFive);
        QCOMPARE(doc_->LoadMessages(8), 0);
        QCOMPARE(doc_->LoadMessages(8), 3);
        QCOMPARE(doc_->messages->getCount(), 5u);
        QCOMPARE((*doc_->messages->extra)[messageextra::Errors], 2);
        QCOMPARE((*doc_->messages->extra)[messageextra::Sum], 5);
        // Bookmarks and line marks were placed at once.
        QCOMPARE(doc_->messages->item<msginfoclass>(1)->bookmark, 1);
        QCOMPARE(doc_->messages->item<msginfoclass>(2)->bookmark, -1);  // line 0
        QCOMPARE(doc_->GetLineMarkKind(2), platform::kLineMarkError);
        QCOMPARE(doc_->GetLineMarkKind(11), platform::kLineMarkWarning);
        QCOMPARE(doc_->GetLineMarkKind(6), platform::kLineMarkNone);  // a type-3 message
        QCOMPARE(doc_->FindMark(doc_->editdocument.get(), 0, 0), 12);

        // Flag 0x40 looks at the doctype whether or not the messages load.
        doc_->editdocument->setText(QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\">"));
        QCOMPARE(doc_->LoadMessages(0x40), 0);
        QCOMPARE(doc_->docflags & docflag::XhtmlDoctype, docflag::XhtmlDoctype);
        QCOMPARE(doc_->LoadMessages(0x48), 3);
        doc_->editdocument->setText(QStringLiteral("<!DOCTYPE html>"));
        QCOMPARE(doc_->LoadMessages(0x48), 3);
        QCOMPARE(doc_->docflags & docflag::XhtmlDoctype, 0u);
    }

    void phpTipQueuedOncePerRun_data()
    {
        QTest::addColumn<uint>("tipflags");
        QTest::addColumn<int>("resultflags");
        QTest::addColumn<int>("queued");
        QTest::newRow("unchecked PHP, tip wanted") << uint(0x4000) << 0x20 << 1;
        QTest::newRow("tip already seen") << uint(0) << 0x20 << 0;
        QTest::newRow("no unchecked PHP") << uint(0x4000) << 0x10 << 0;
    }
    void phpTipQueuedOncePerRun()
    {
        QFETCH(uint, tipflags);
        QFETCH(int, resultflags);
        QFETCH(int, queued);
        theprogram->interfaceinfo->tipflags = tipflags;
        StringArrayStoreW& queue = theprogram->volatileinfo->commandqueue;
        queue.addString(u"-BringToFront", nullptr, StringArrayStoreW::AddAtEnd);
        const QByteArray config = "resultflags=" + QByteArray::number(resultflags) + "\nmessage=1|1|1|x\n";
        for (int run = 0; run < 2; ++run) {
            validate(*doc_, config.constData());
            QCOMPARE(doc_->LoadMessages(8), 0);
            QCOMPARE(doc_->resultflags, uint32_t(resultflags));
        }
        QStringList entries;
        queue.copyToStrings(entries);
        QStringList expected{QStringLiteral("-BringToFront")};
        if (queued)
            expected << QStringLiteral("-IFACETIPFLAGPHPSYNTAXCHECK");
        QCOMPARE(entries, expected);
    }

    void bookmarkNoticeOnceThroughTheDialogSeam()
    {
        doc_->editdocument->setText(QStringLiteral("<p>one line</p>"));
        QByteArray many;
        for (int i = 0; i < kBookmarkNoticeAfter + 2; ++i)
            many += "message=2|1|1|w\n";
        {
            platform::ScriptedDialogs seam;
            seam.answer(platform::IDOK);
            validate(*doc_, many.constData());
            QCOMPARE(doc_->LoadMessages(8), 0);
            QCOMPARE(seam.seen().size(), size_t(1));
            QCOMPARE(seam.seen().front().caption, QStringLiteral("Tagsmith: Maximum Number of Bookmarks Exceeded"));
            QCOMPARE(seam.seen().front().instruction, QStringLiteral("Too many bookmarks."));
            QVERIFY(seam.seen().front().text.endsWith(QStringLiteral("only displayed once per session.")));
        }
        // A second validation in the same run shows nothing (an unexpected box would fail here).
        platform::ScriptedDialogs none;
        validate(*doc_, many.constData());
        QCOMPARE(doc_->LoadMessages(8), 0);
        QCOMPARE(doc_->editdocument->marks().count(), kBookmarkNoticeAfter + 2);
    }

    void bookmarkNoticeGoesToTheWindow()
    {
        TestWindow window;
        SetWindowServices(&window);
        doc_->editdocument->setText(QStringLiteral("x"));
        QByteArray many;
        for (int i = 0; i < kBookmarkNoticeAfter + 2; ++i)
            many += "message=1|1|1|e\n";
        validate(*doc_, many.constData());
        doc_->LoadMessages(8);
        QCOMPARE(window.boxes.size(), size_t(1));
        QCOMPARE(window.boxes.front().second, 0x102);  // information, no status echo
    }

    void fillShowsRowsOrThePlaceholder()
    {
        // Without results: the placeholder with its caption, the message panel emptied.
        model_->setMessageText(QStringLiteral("old"));
        QCOMPARE(doc_->FillMessageList(0), 1);
        QVERIFY(model_->placeholderShown());
        QCOMPARE(model_->placeholderText(), GetValidateFirstText(1));
        QCOMPARE(model_->messageText(), QString());
        QCOMPARE(model_->rowCount(), 0);

        validate(*doc_, kFive);
        QCOMPARE(doc_->FillMessageList(0), 0);
        QVERIFY(!model_->placeholderShown());
        QCOMPARE(model_->shownDocument(), doc_.get());
        QCOMPARE(column(*model_, 0), (QStringList{"Warning", "Error", "Comment", "Message", "Error"}));
        QCOMPARE(column(*model_, 1), (QStringList{"12", "3", "", "7", "3"}));
        QCOMPARE(model_->message(1), doc_->messages->item<msginfoclass>(1));
        QCOMPARE(doc_->FillMessageList(0), 2);  // shows it already
        QCOMPARE(doc_->FillMessageList(2), 0);  // forced

        // A refill after a new validation: no old index or message survives it.
        QPersistentModelIndex selected(model_->index(1, 0));
        validate(*doc_, "message=2|4|1|Only one\n");
        QVERIFY(!selected.isValid());
        QCOMPARE(model_->rowCount(), 0);  // clearing this document's results emptied the list
        QCOMPARE(model_->message(0), nullptr);
        QCOMPARE(doc_->FillMessageList(0), 0);
        QCOMPARE(column(*model_, 2), QStringList{"Only one"});
        QCOMPARE(model_->message(0), doc_->messages->item<msginfoclass>(0));

        // Messages read again while listed (a new version taking the handle over): the rows go first.
        QPersistentModelIndex listed(model_->index(0, 0));
        doc_->messagesloaded = 0;
        QCOMPARE(doc_->LoadMessages(8), 0);
        QVERIFY(!listed.isValid());
        QCOMPARE(model_->rowCount(), 0);
        QCOMPARE(model_->shownDocument(), nullptr);

        // The default order of the setting: by type, ascending.
        fileinfoclass other(nullptr);
        theprogram->interfaceinfo->flags2v45 = 0x20;
        fileinfoclass sorted(nullptr);
        QCOMPARE(other.sortorder, 0u);
        QCOMPARE(sorted.sortorder, 7u);
        sorted.resultslist = model_.get();
        sorted.editdocument->setText(numberedLines(20));
        validate(sorted, kFive);
        QCOMPARE(sorted.FillMessageList(0), 0);
        QCOMPARE(column(*model_, 0), (QStringList{"Error", "Error", "Warning", "Message", "Comment"}));
        // The list shows another document: this one's clearing leaves it alone (its handle is one the
        // reconfigured fake engine no longer knows, so it is not freed).
        doc_->ClearResults(9);
        QCOMPARE(model_->shownDocument(), &sorted);
        sorted.ClearResults(1);
        QCOMPARE(model_->rowCount(), 0);
        QCOMPARE(model_->shownDocument(), nullptr);
    }

    void messagePanelGoesWithItsDocument()
    {
        // The panel shows a message of a document the list no longer shows (as while that document is
        // validated again): the document's end empties it.
        auto closed = std::make_unique<fileinfoclass>(nullptr);
        closed->resultslist = model_.get();
        closed->resultspages = pages_.get();
        closed->editdocument->setText(numberedLines(20));
        validate(*closed, kFive);
        QCOMPARE(closed->FillMessageList(0), 0);
        QCOMPARE(closed->GoToMessage(closed->messages->item<msginfoclass>(1), 1), 0);
        QVERIFY(!model_->messageText().isEmpty());
        model_->clearRows();
        closed.reset();
        QCOMPARE(model_->messageText(), QString());

        // A document's own message stays through a refill of its list; another document's list, filled,
        // shows none of it.
        validate(*doc_, kFive);
        QCOMPARE(doc_->FillMessageList(0), 0);
        QCOMPARE(doc_->GoToMessage(doc_->messages->item<msginfoclass>(1), 1), 0);
        const QString own = model_->messageText();
        QVERIFY(!own.isEmpty());
        QCOMPARE(doc_->FillMessageList(2), 0);
        QCOMPARE(model_->messageText(), own);
        fileinfoclass other(nullptr);
        other.resultslist = model_.get();
        other.editdocument->setText(numberedLines(20));
        validate(other, kFive);
        QCOMPARE(other.FillMessageList(0), 0);
        QCOMPARE(model_->shownDocument(), &other);
        QCOMPARE(model_->messageText(), QString());
        other.ClearResults(1);
        doc_->ClearResults(9);  // a handle the reconfigured fake engine no longer knows: not freed
    }

    void columnClicksSort_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<uint>("key");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("line ascending, no line last") << QList<int>{1} << uint(0xD)
                                                      << QStringList{"3", "3", "7", "12", ""};
        QTest::newRow("line twice: descending") << QList<int>{1, 1} << uint(0xC)
                                                << QStringList{"", "12", "7", "3", "3"};
        QTest::newRow("type") << QList<int>{0} << uint(0x7) << QStringList{"3", "3", "12", "7", ""};
        QTest::newRow("text") << QList<int>{2} << uint(0x15) << QStringList{"12", "", "7", "3", "3"};
    }
    void columnClicksSort()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(uint, key);
        QFETCH(QStringList, lines);
        validate(*doc_, kFive);
        QCOMPARE(doc_->FillMessageList(0), 0);
        QCOMPARE(doc_->SortResults(-1, 1), -1);  // a click needs a column
        for (int c : clicks)
            QCOMPARE(doc_->SortResults(c, 1), 0);
        QCOMPARE(doc_->sortorder, key);
        QCOMPARE(column(*model_, 1), lines);
        // A refill keeps the document's order.
        QCOMPARE(doc_->FillMessageList(2), 0);
        QCOMPARE(column(*model_, 1), lines);
    }

    void lineMarksFollowTheOptions()
    {
        validate(*doc_, kFive);
        doc_->LoadMessages(8);
        theprogram->prgconfig->configflags40 = kAllLineMarks & ~linemarkflag::Errors;
        QCOMPARE(doc_->UpdateLineMarks(), 0);
        QCOMPARE(doc_->GetLineMarkKind(2), platform::kLineMarkNone);
        QCOMPARE(doc_->GetLineMarkKind(11), platform::kLineMarkWarning);
        theprogram->prgconfig->configflags40 = 0;
        QCOMPARE(doc_->UpdateLineMarks(), 0);
        QCOMPARE(doc_->GetLineMarkKind(11), platform::kLineMarkNone);
        theprogram->prgconfig->configflags40 = kAllLineMarks;
        doc_->UpdateLineMarks();
        QCOMPARE(doc_->GetLineMarkKind(2), platform::kLineMarkError);
        QCOMPARE(doc_->SetLineMarkKind(5, platform::kLineMarkComment), 1);
        QCOMPARE(doc_->GetLineMarkKind(5), platform::kLineMarkComment);
        // Clearing the results takes the marks away; without loaded messages nothing is marked.
        doc_->ClearResults(1);
        QCOMPARE(doc_->GetLineMarkKind(2), platform::kLineMarkNone);
        QCOMPARE(doc_->UpdateLineMarks(), 3);
    }

    void linesMoveWithEditsAndTheEngineIsTold()
    {
        validate(*doc_, kFive);
        QCOMPARE(doc_->FillMessageList(0), 0);
        const int32_t results = doc_->resulthandle;
        platform::EditDocument& text = *doc_->editdocument;

        // Two lines inserted above line 3 (and so above line 12 and 7).
        text.insertText(text.positions().lineStartOffset(1), QStringLiteral("new 1\r\nnew 2\r\n"));
        QCOMPARE(doc_->UpdateMessageLines(), 0);
        const msginfoclass& warning = *doc_->messages->item<msginfoclass>(0);
        QCOMPARE(warning.line, 14);
        QCOMPARE(warning.linetext.toQString(), QStringLiteral("14"));
        QCOMPARE(doc_->messages->item<msginfoclass>(1)->line, 5);
        QCOMPARE(doc_->messages->item<msginfoclass>(2)->line, 0);
        const QString calls = validator_.calls();
        for (const QString& expected : {QStringLiteral("QuorinSetInteger2 %1 15001 1 14"),
                                        QStringLiteral("QuorinSetInteger2 %1 15001 2 5"),
                                        QStringLiteral("QuorinSetInteger2 %1 15001 4 9"),
                                        QStringLiteral("QuorinSetInteger2 %1 15001 5 5")})
            QVERIFY2(calls.contains(expected.arg(results)), qPrintable(expected.arg(results)));
        QVERIFY(!calls.contains(QStringLiteral("QuorinSetInteger2 %1 15001 3 ").arg(results)));
        // The line marks moved along.
        QCOMPARE(doc_->GetLineMarkKind(4), platform::kLineMarkError);
        QCOMPARE(doc_->GetLineMarkKind(13), platform::kLineMarkWarning);
        QCOMPARE(doc_->GetLineMarkKind(2), platform::kLineMarkNone);

        // The line count changed, so the next fill refills, here after deleting three lines.
        const int64_t from = text.positions().lineStartOffset(0);
        text.removeText(from, text.positions().lineStartOffset(3) - from);
        QCOMPARE(doc_->FillMessageList(1), 0);
        QCOMPARE(column(*model_, 1), (QStringList{"11", "2", "", "6", "2"}));
        // Nothing moved: the engine hears nothing more.
        const size_t before = validator_.calls().count(QStringLiteral("QuorinSetInteger2"));
        QCOMPARE(doc_->UpdateMessageLines(), 0);
        QCOMPARE(size_t(validator_.calls().count(QStringLiteral("QuorinSetInteger2"))), before);
        doc_->ClearResults(1);
        QCOMPARE(doc_->UpdateMessageLines(), -1);
    }

    void goToMessage_data()
    {
        QTest::addColumn<uint>("flags2v45");
        QTest::addColumn<bool>("caretAtStart");
        QTest::newRow("normal selection") << uint(0) << false;
        QTest::newRow("caret at the span's start") << uint(0x2000) << true;
    }
    void goToMessage()
    {
        QFETCH(uint, flags2v45);
        QFETCH(bool, caretAtStart);
        theprogram->interfaceinfo->flags2v45 = flags2v45;
        theprogram->interfaceinfo->flags4 = 0x400000;  // flash the line
        TestWindow window;
        platform::EditView view;
        view.setEditDocument(doc_->editdocument.get());
        window.view = &view;
        SetWindowServices(&window);
        // Line 3 is "line 3 <p>text</p>": character 8 is "<", the span of 4 is "<p>t".
        validate(*doc_, "messagex=1|3|8|4|0|Tag here\nmessagex=2|4|17|9|0|Runs past the end\n"
                        "message=4|0|0|Nowhere\n");
        QCOMPARE(doc_->FillMessageList(0), 0);
        msginfoclass* tag = doc_->messages->item<msginfoclass>(0);
        const platform::EditPositions& positions = doc_->editdocument->positions();
        const int64_t start = positions.lineStartOffset(2) + 7;

        QCOMPARE(doc_->GoToMessage(tag, 0), 0);
        QCOMPARE(doc_->currentmessage, tag);
        QCOMPARE(model_->messageText(), QStringLiteral("Tag here"));
        QCOMPARE(window.editorpage, 1);
        int64_t anchor = -1, caret = -1;
        view.selectionOffsets(anchor, caret);
        QCOMPARE(caretAtStart ? caret : anchor, start);
        QCOMPARE(caretAtStart ? anchor : caret, start + 4);
        QCOMPARE(view.flashLine(), 2);

        // A span past the line's end stops at the end.
        msginfoclass* past = doc_->messages->item<msginfoclass>(1);
        QCOMPARE(doc_->GoToMessage(past, 0), 0);
        view.selectionOffsets(anchor, caret);
        QCOMPARE(std::max(anchor, caret), positions.lineStartOffset(3) + positions.lineLength(3));

        // Flag 1 and a message without bookmark only make it current; the caret stays.
        view.setCaretOffset(0);
        QCOMPARE(doc_->GoToMessage(tag, 1), 0);
        QCOMPARE(view.caretOffset(), int64_t(0));
        msginfoclass* nowhere = doc_->messages->item<msginfoclass>(2);
        QCOMPARE(doc_->GoToMessage(nowhere, 0), 0);
        QCOMPARE(doc_->currentmessage, nowhere);
        QCOMPARE(view.caretOffset(), int64_t(0));
        QCOMPARE(doc_->GoToMessage(nullptr, 0), -1);

        // A view that shows another document is not moved.
        platform::EditDocument other;
        other.setText(QStringLiteral("other"));
        view.setEditDocument(&other);
        QCOMPARE(doc_->GoToMessage(tag, 0), -2);
        QCOMPARE(view.caretOffset(), int64_t(0));
        view.setEditDocument(nullptr);
    }

    void resultsViewRefresh()
    {
        TestWindow window;
        SetWindowServices(&window);
        validate(*doc_, kFive);
        // The message page is shown: filled, then the summary and the selected message with 0x10.
        QCOMPARE(doc_->UpdateResultsView(0x10), 0);
        QCOMPARE(model_->rowCount(), 5);
        QCOMPARE(window.summaries, 1);
        QCOMPARE(window.gotos.size(), size_t(1));
        QCOMPARE(window.gotos.front().first, nullptr);
        QCOMPARE(window.gotos.front().second, 0x1a);

        // Another page shown: nothing filled.
        auto* otherpage = new QWidget;
        pages_->addTab(otherpage, QStringLiteral("Other"));
        pages_->setCurrentWidget(otherpage);
        model_->clearRows();
        QCOMPARE(doc_->UpdateResultsView(0x10), 0);
        QCOMPARE(model_->rowCount(), 0);
        QCOMPARE(window.summaries, 1);
        pages_->setCurrentIndex(0);

        // Clearing with flag 2 refreshes the view: the placeholder comes back.
        QCOMPARE(doc_->ClearResults(3), 0);
        QVERIFY(model_->placeholderShown());
        QCOMPARE(doc_->resulthandle, -1);

        // Flag 0x10: no refresh while the list shows another document.
        fileinfoclass other(nullptr);
        other.resultslist = model_.get();
        other.resultspages = pages_.get();
        validate(other, "message=1|1|1|e\n");
        QCOMPARE(other.FillMessageList(0), 0);
        doc_->ClearResults(0x12);
        QCOMPARE(model_->shownDocument(), &other);
        QCOMPARE(model_->rowCount(), 1);

        // While shutting down nothing is done.
        theprogram->volatileinfo->shuttingdown = 1;
        QCOMPARE(other.UpdateResultsView(2), 3);
        QCOMPARE(model_->rowCount(), 1);
    }

    void exportToClipboard()
    {
        const QString header = QStringLiteral("\nValidator message export for \"/work/site/index.html\":\n"
                                              "Generated by Tagsmith Lite v9.03 (%1)\n\n")
                                   .arg(QString::fromUtf16(kDefaultHomeAddress));
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        QCOMPARE(doc_->ExportMessagesToClipboard(0), 1);
        QCOMPARE(doc_->ExportMessagesToClipboard(3), 1);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        // No messages: only the header lines.
        QCOMPARE(doc_->ExportMessagesToClipboard(1), 0);
        QCOMPARE(clipboard->text(), header);

        validate(*doc_, kFive);
        QCOMPARE(doc_->ExportMessagesToClipboard(1), 0);
        QCOMPARE(clipboard->text(), header + "1. Warning in line 12 at character 5: Attribute not quoted\n\n"
                                             "2. Error in line 3 at character 5: Missing end tag\n\n"
                                             "3. Comment: Document checked\n\n"
                                             "4. Message in line 7: Just so you know\n\n"
                                             "5. Error in line 3 at character 1: Second error on line 3\n\n");
        // The current message only; nothing when there is none.
        QCOMPARE(doc_->ExportMessagesToClipboard(9), 1);
        doc_->GoToMessage(doc_->messages->item<msginfoclass>(1), 1);
        QCOMPARE(doc_->ExportMessagesToClipboard(9), 0);
        QCOMPARE(clipboard->text(), QStringLiteral("Error in line 3 at character 5: Missing end tag\n"));
        // After the results are cleared the old current message is gone with them.
        doc_->ClearResults(1);
        QCOMPARE(doc_->currentmessage, nullptr);
        QCOMPARE(doc_->ExportMessagesToClipboard(9), 1);
    }

private:
    // Gives the document new results from the fake engine answering with `config`.
    void validate(fileinfoclass& doc, const char* config)
    {
        doc.ClearResults(1);  // the old handle is freed while the engine still knows it
        QVERIFY(validator_.configure(config));
        const int32_t session = engine::QuorinGetNewHandle(quorinid::kKindSession);
        const int32_t job = engine::QuorinGetNewHandle(quorinid::kKindJob);
        const int32_t results = engine::QuorinRunJob(0, session, job, 0);
        QVERIFY(results >= 0);
        QCOMPARE(doc.SetEngineHandle(results, 1), 0);
    }

    std::unique_ptr<prgclass> program_;
    testsupport::TestEngine validator_;
    std::unique_ptr<ResultsListModel> model_;
    std::unique_ptr<QTreeView> view_;
    std::unique_ptr<QTabWidget> pages_;
    std::unique_ptr<fileinfoclass> doc_;
};

QTEST_MAIN(DocumentMessagesTest)
#include "test_document.moc"
