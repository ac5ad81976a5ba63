// A document's messages from the real validator engine on a fixture, validated as the Validate command
// does: the counts agree with the engine's, every located message is bookmarked on its line and marked,
// the list shows every message, and lines moved by an edit reach the engine's results. Also the window's
// results views following what the document does to the list: placeholder, rows, message text.
#include "EditDocument.h"
#include "EditView.h"
#include "Htmlquick.h"
#include "Options.h"
#include "ResultsListModel.h"
#include "ResultsViews.h"
#include "ValidationJobs.h"
#include "WindowServices.h"
#include "fileinfoclass.h"
#include "msginfoclass.h"
#include "../support/TestEngine.h"

#include <QFile>
#include <QLibrary>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QtTest>

class RealEngineMessagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        program_ = std::make_unique<prgclass>();
        theprogram = program_.get();
        QVERIFY(validator_.loadReal());
        theprogram->volatileinfo->enginehandle = validator_.handle;
        theprogram->prgconfig->configflags40 |= linemarkflag::MarkLines | linemarkflag::Errors |
                                                linemarkflag::Warnings | linemarkflag::Comments;
    }
    void cleanupTestCase()
    {
        validator_.unload();
        theprogram = nullptr;
        program_.reset();
    }

    void messagesOfAFixture()
    {
        fileinfoclass doc(nullptr);
        QCOMPARE(doc.LoadFromFile(StrStoreW(QStringLiteral(MESSAGES_FIXTURES "/broken.html")), 1), 0);
        QCOMPARE(ValidateDocument(&doc, kValidateNoLevel, validateflag::Quiet), 0);
        const int32_t results = doc.resulthandle;
        QVERIFY(results >= 0);

        QCOMPARE(doc.LoadMessages(0x48), 0);
        QVERIFY(doc.docflags & docflag::XhtmlDoctype);
        const PointerArrayManagerW& list = *doc.messages;
        QVERIFY(list.getCount() >= 3);
        QCOMPARE((*list.extra)[messageextra::Errors], engine::QuorinGetIntegerEZ(results, 6000));
        QCOMPARE((*list.extra)[messageextra::Warnings], engine::QuorinGetIntegerEZ(results, 6001));
        const int lines = doc.editdocument->lineCount();
        int located = 0;
        for (uint32_t i = 0; i < list.getCount(); ++i) {
            const msginfoclass& m = *list.item<msginfoclass>(int32_t(i));
            QVERIFY2(MessageTypeOrder(m.typename_.toQString()) == m.type, qPrintable(m.typename_.toQString()));
            QVERIFY(!m.text.isEmpty());
            if (m.line > 0 && m.line <= lines) {
                ++located;
                QCOMPARE(doc.FindMark(doc.editdocument.get(), m.bookmark, 0), m.line);
                if (m.type == 1 || m.type == 2)
                    QVERIFY(doc.GetLineMarkKind(m.line - 1) != platform::kLineMarkNone);
            }
        }
        QVERIFY(located > 0);

        ResultsListModel model;
        QTreeView view;
        view.setModel(&model);
        doc.resultslist = &model;
        QCOMPARE(doc.FillMessageList(0), 0);
        QCOMPARE(model.rowCount(), int(list.getCount()));

        // A line inserted at the top: every located message moves down one, in the engine's results too.
        doc.editdocument->insertText(0, QStringLiteral("<!-- new first line -->\r\n"));
        QCOMPARE(doc.UpdateMessageLines(), 0);
        for (uint32_t i = 0; i < list.getCount(); ++i) {
            const msginfoclass& m = *list.item<msginfoclass>(int32_t(i));
            QCOMPARE(engine::QuorinGetInteger2EZ(results, quorinid::kMsgLine, m.number), m.line);
        }
        QCOMPARE(doc.FillMessageList(0), 0);  // the line count changed: refilled
        const msginfoclass& first = *list.item<msginfoclass>(0);
        QCOMPARE(model.index(model.rowOfNumber(first.number), 1).data().toString(), first.linetext.toQString());
        doc.ClearResults(1);
        QCOMPARE(model.rowCount(), 0);
    }

    // The engine's line and character of each message place its bookmark, and going to the message
    // selects the span the engine names - also after the line was edited in front of the span.
    void spansOfAFixture_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("span");
        QTest::addRow("unclosed element") << "missing </b> before <p>" << 7 << "<b>";
        QTest::addRow("image without alt") << "<img> lacks \"alt\" attribute" << 8 << "<img src=\"a.png\">";
        QTest::addRow("table without summary") << "<table> lacks \"summary\" attribute" << 9 << "<table>";
        QTest::addRow("element not approved") << "<blink> is not approved by W3C" << 10 << "<blink>";
    }
    void spansOfAFixture()
    {
        QFETCH(QString, message);
        QFETCH(int, line);
        QFETCH(QString, span);
        fileinfoclass doc(nullptr);
        QCOMPARE(doc.LoadFromFile(StrStoreW(QStringLiteral(MESSAGES_FIXTURES "/broken.html")), 1), 0);
        QCOMPARE(ValidateDocument(&doc, kValidateNoLevel, validateflag::Quiet), 0);
        QCOMPARE(doc.LoadMessages(8), 0);
        msginfoclass* found = nullptr;
        for (uint32_t i = 0; i < doc.messages->getCount() && !found; ++i) {
            msginfoclass* m = doc.messages->item<msginfoclass>(int32_t(i));
            if (m->text.toQString() == message)
                found = m;
        }
        QVERIFY2(found, qPrintable(message));
        QCOMPARE(found->line, line);
        QCOMPARE(found->marklength, int32_t(span.size()));
        const platform::EditPositions& positions = doc.editdocument->positions();
        const int64_t start = positions.lineStartOffset(line - 1) + found->character - 1;
        QCOMPARE(doc.editdocument->markOffset(found->bookmark), start);
        QCOMPARE(doc.editdocument->text().mid(int(start), span.size()), span);

        platform::EditView view;
        view.setEditDocument(doc.editdocument.get());
        struct ActiveView : WindowServices {
            platform::EditView* view = nullptr;
            platform::EditView* ActiveEditView() override { return view; }
        } window;
        window.view = &view;
        SetWindowServices(&window);
        auto selected = [&] {
            int64_t anchor = 0, caret = 0;
            view.selectionOffsets(anchor, caret);
            return doc.editdocument->text().mid(int(std::min(anchor, caret)), int(std::abs(caret - anchor)));
        };
        QCOMPARE(doc.GoToMessage(found, 0), 0);
        QCOMPARE(selected(), span);

        // Text typed at the start of the line moves the span; the selection follows it whole.
        doc.editdocument->insertText(positions.lineStartOffset(line - 1), QStringLiteral("  "));
        QCOMPARE(doc.GoToMessage(found, 0), 0);
        QCOMPARE(selected(), span);
        SetWindowServices(nullptr);
    }

    void resultsViewsFollowTheDocument()
    {
        QWidget window;
        ResultsViews views(&window);
        ResultsListModel model;
        views.BindModel(&model);
        // As the window starts: its own placeholder, before any fill.
        views.ShowPlaceholder(GetValidateFirstText(1));
        fileinfoclass doc(nullptr);
        QCOMPARE(doc.LoadFromFile(StrStoreW(QStringLiteral(MESSAGES_FIXTURES "/broken.html")), 1), 0);
        doc.resultslist = &model;
        doc.resultspages = views.ResultsPageControl;
        auto* text = qobject_cast<QPlainTextEdit*>(views.LMDResultsMessageEdit);
        QVERIFY(text);

        QCOMPARE(ValidateDocument(&doc, kValidateNoLevel, validateflag::Quiet), 0);
        QCOMPARE(doc.UpdateResultsView(0), 0);
        QVERIFY(views.IsListShown());
        QVERIFY(views.MessagesPanel->isHidden());
        QCOMPARE(views.ResultsListView->model()->rowCount(), int(doc.messages->getCount()));
        msginfoclass* first = model.message(0);
        QVERIFY(first);
        QCOMPARE(doc.GoToMessage(first, 1), 0);
        QCOMPARE(text->toPlainText(), first->text.toQString());

        // Clearing with a refresh brings the placeholder back and empties the message text.
        QCOMPARE(doc.ClearResults(3), 0);
        QVERIFY(!views.IsListShown());
        QVERIFY(!views.MessagesPanel->isHidden());
        QCOMPARE(text->toPlainText(), QString());
        QCOMPARE(views.ResultsListView->model()->rowCount(), 0);
        QCOMPARE(doc.FillMessageList(0), 1);
        QCOMPARE(views.MessagesPanel->text(), GetValidateFirstText(1));
    }

private:
    std::unique_ptr<prgclass> program_;
    testsupport::TestEngine validator_;
};

QTEST_MAIN(RealEngineMessagesTest)
#include "test_realengine.moc"
