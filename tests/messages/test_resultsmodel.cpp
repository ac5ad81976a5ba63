// The results list model: rows by value, refilled as a whole; no index or message pointer survives a
// refill; sorting keeps persistent indexes on their rows; placeholder and message-panel state.
#include "ResultsListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Stands in for a document: its messages by number, resolved by the model through the resolver.
struct FakeDocument {
    std::vector<std::unique_ptr<msginfoclass>> messages;

    void add(int type, const char16_t* name, int line, const char16_t* text)
    {
        auto m = std::make_unique<msginfoclass>();
        m->number = int(messages.size()) + 1;
        m->type = type;
        m->imageindex = type == 1 ? 0 : type == 2 ? 1 : type == 4 ? 2 : type == 3 ? 3 : -1;
        m->typename_.setString(name);
        m->line = line;
        m->text.setString(text);
        SetMessageLineText(*m);
        messages.push_back(std::move(m));
    }
    fileinfoclass* tag() { return reinterpret_cast<fileinfoclass*>(this); }
    std::vector<ResultsListModel::Row> rows() const
    {
        std::vector<ResultsListModel::Row> out;
        for (const auto& m : messages)
            out.push_back(ResultsListModel::RowOf(*m));
        return out;
    }
    static ResultsListModel::Resolver resolver()
    {
        return [](fileinfoclass* document, int32_t number) -> msginfoclass* {
            auto* self = reinterpret_cast<FakeDocument*>(document);
            return number >= 1 && size_t(number) <= self->messages.size() ? self->messages[size_t(number) - 1].get()
                                                                          : nullptr;
        };
    }
};

QStringList column(const ResultsListModel& model, int c)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, c).data().toString();
    return out;
}

}  // namespace

class ResultsModelTest : public QObject {
    Q_OBJECT
private slots:
    void rowsShowTheMessages()
    {
        FakeDocument doc;
        doc.add(1, u"Error", 3, u"Missing end tag");
        doc.add(4, u"Comment", 0, u"Checked");
        doc.add(9, u"Odd", 2, u"Unknown type");
        ResultsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(doc.tag(), doc.rows(), FakeDocument::resolver());

        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.shownDocument(), doc.tag());
        QCOMPARE(column(model, ResultsListModel::TypeColumn), (QStringList{"Error", "Comment", "Odd"}));
        QCOMPARE(column(model, ResultsListModel::LineColumn), (QStringList{"3", "", "2"}));
        QCOMPARE(column(model, ResultsListModel::TextColumn),
                 (QStringList{"Missing end tag", "Checked", "Unknown type"}));
        // The image only on the type column, none for a type without one.
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(!model.index(0, 1).data(Qt::DecorationRole).isValid());
        QVERIFY(!model.index(2, 0).data(Qt::DecorationRole).isValid());
        QCOMPARE(model.index(1, 2).data(ResultsListModel::MessageTypeRole).toInt(), 4);
        QCOMPARE(model.index(1, 2).data(ResultsListModel::MessageNumberRole).toInt(), 2);
        QCOMPARE(model.message(1), doc.messages[1].get());
        QCOMPARE(model.message(3), nullptr);
        QCOMPARE(model.rowOfNumber(3), 2);
        QCOMPARE(model.rowOfNumber(4), -1);
    }

    void noIndexOrPointerSurvivesARefill()
    {
        auto first = std::make_unique<FakeDocument>();
        first->add(1, u"Error", 3, u"a");
        first->add(2, u"Warning", 4, u"b");
        ResultsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.setRows(first->tag(), first->rows(), FakeDocument::resolver());
        QPersistentModelIndex selected(model.index(1, 0));
        QVERIFY(selected.isValid());

        // A refill with other messages: the old selection is gone, rows re-resolve to the new messages.
        FakeDocument second;
        second.add(4, u"Comment", 1, u"c");
        model.setRows(second.tag(), second.rows(), FakeDocument::resolver());
        QCOMPARE(resets.count(), 2);
        QVERIFY(!selected.isValid());
        QCOMPARE(model.message(0), second.messages[0].get());
        QCOMPARE(model.message(1), nullptr);

        // The messages behind the rows go (a new validation emptied the list): rows find nothing, and
        // never a deleted message.
        second.messages.clear();
        QCOMPARE(model.message(0), nullptr);
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("c"));  // its texts are its own

        // Emptying forgets the document; a forgotten list keeps rows but resolves nothing.
        model.setRows(first->tag(), first->rows(), FakeDocument::resolver());
        model.forgetDocument();
        QCOMPARE(model.shownDocument(), nullptr);
        QCOMPARE(model.message(0), nullptr);
        QPersistentModelIndex row0(model.index(0, 0));
        model.clearRows();
        QVERIFY(!row0.isValid());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.message(0), nullptr);
    }

    void sortingKeepsSelectionOnItsRow_data()
    {
        QTest::addColumn<uint>("key");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("engine order") << uint(0) << QStringList{"w12", "e-", "c3", "e40"};
        QTest::newRow("line ascending, no line last") << uint(0xD) << QStringList{"c3", "w12", "e40", "e-"};
        QTest::newRow("line descending") << uint(0xC) << QStringList{"e-", "e40", "w12", "c3"};
        QTest::newRow("type ascending") << uint(0x7) << QStringList{"e-", "e40", "w12", "c3"};
        QTest::newRow("text descending") << uint(0x14) << QStringList{"w12", "e40", "e-", "c3"};
    }
    void sortingKeepsSelectionOnItsRow()
    {
        QFETCH(uint, key);
        QFETCH(QStringList, texts);
        FakeDocument doc;
        doc.add(2, u"Warning", 12, u"w12");
        doc.add(1, u"error", 0, u"e-");
        doc.add(4, u"Comment", 3, u"c3");
        doc.add(1, u"Error", 40, u"e40");
        ResultsListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(doc.tag(), doc.rows(), FakeDocument::resolver());
        QPersistentModelIndex selected(model.index(2, 1));  // "c3"
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        model.sortRows(key);
        QCOMPARE(column(model, ResultsListModel::TextColumn), texts);
        QCOMPARE(resets.count(), 0);
        QVERIFY(selected.isValid());
        QCOMPARE(selected.column(), 1);
        QCOMPARE(selected.data(Qt::DisplayRole).toString(), QStringLiteral("3"));
        QCOMPARE(model.message(selected.row()), doc.messages[2].get());
    }

    void placeholderAndMessageText()
    {
        ResultsListModel model;
        QSignalSpy placeholder(&model, &ResultsListModel::placeholderChanged);
        QSignalSpy text(&model, &ResultsListModel::messageTextChanged);
        QVERIFY(!model.placeholderShown());
        model.showPlaceholder(QStringLiteral("Validating..."));
        QVERIFY(model.placeholderShown());
        QCOMPARE(model.placeholderText(), QStringLiteral("Validating..."));
        model.hidePlaceholder();
        QVERIFY(!model.placeholderShown());
        QCOMPARE(placeholder.count(), 2);
        QCOMPARE(placeholder.at(1).at(0).toBool(), false);
        // The window may have shown its placeholder by itself: hiding is told again.
        model.hidePlaceholder();
        QCOMPARE(placeholder.count(), 3);
        model.setMessageText(QStringLiteral("Missing end tag"));
        QCOMPARE(model.messageText(), QStringLiteral("Missing end tag"));
        QCOMPARE(text.count(), 1);
    }

    // A list made before any result draws its pictures when a row first needs one: each kind of
    // message still has its own, the same one every time; images the window gives replace them, shown
    // rows told; an empty set of images leaves the rows without pictures.
    void imagesOfTheMessageKinds()
    {
        FakeDocument doc;
        doc.add(1, u"Error", 1, u"e");
        doc.add(2, u"Warning", 2, u"w");
        doc.add(4, u"Comment", 3, u"c");
        doc.add(3, u"Message", 4, u"m");
        ResultsListModel model;
        model.setRows(doc.tag(), doc.rows(), FakeDocument::resolver());
        QList<QImage> pictures;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QIcon icon = model.index(row, 0).data(Qt::DecorationRole).value<QIcon>();
            QVERIFY(!icon.isNull());
            QCOMPARE(model.index(row, 0).data(Qt::DecorationRole).value<QIcon>().cacheKey(), icon.cacheKey());
            const QImage picture = icon.pixmap(16, 16).toImage();
            QVERIFY(!picture.isNull());
            QVERIFY2(!pictures.contains(picture), qPrintable(QStringLiteral("row %1").arg(row)));
            pictures << picture;
        }
        for (int index : {-1, 99})
            QVERIFY(model.image(index).isNull());

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QPixmap red(16, 16);
        red.fill(Qt::red);
        model.setImages({QIcon(red)});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.index(0, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage().pixel(8, 8),
                 QColor(Qt::red).rgb());
        QVERIFY(!model.index(1, 0).data(Qt::DecorationRole).isValid());
        model.setImages({});
        QVERIFY(!model.index(0, 0).data(Qt::DecorationRole).isValid());
    }
};

QTEST_MAIN(ResultsModelTest)
#include "test_resultsmodel.moc"
