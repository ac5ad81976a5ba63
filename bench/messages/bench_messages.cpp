// The program's own work on a document's validator messages, without the engine: bookmarks, line marks,
// filling and sorting the results model, following edits and the export text, for 10,000 and 30,000
// messages on a document of 100,000 lines. The figures should grow about linearly. Prints figures only.
#include "EditDocument.h"
#include "ResultsListModel.h"
#include "msginfoclass.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr int kLines = 100000;

// Builds kLines lines joined with CR LF, with no break after the last one; each line holds its own
// index twice, so no two lines are alike.
QString makeText()
{
    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines << QStringLiteral("  <p class=\"row%1\">Some text in line %1 of the page</p>").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// Message i gets the number i + 1, and its type and name both cycle through the four entries in
// the same order. Its column runs from 1 to 30, and each message marks three characters.
std::unique_ptr<PointerArrayManagerW> makeMessages(int n)
{
    static const char16_t* const names[] = {u"Error", u"Warning", u"Message", u"Comment"};
    auto list = std::make_unique<PointerArrayManagerW>();
    PrepareMessageList(*list);
    list->ensureCapacity(uint32_t(n));
    for (int i = 0; i < n; ++i) {
        auto* m = new msginfoclass;
        m->number = i + 1;
        m->type = 1 + i % 4;
        m->line = 1 + int((int64_t(i) * 7919) % kLines);
        m->character = 1 + i % 30;
        m->marklength = 3;
        m->typename_.setString(names[i % 4]);
        m->text.setString(u"Attribute \"class\" has a value that is not allowed here");
        // Appending i % 97 gives only 97 distinct texts, so sorting by text meets many equal keys.
        m->text.appendInteger(i % 97);
        SetMessageLineText(*m);
        list->addItem(m);
    }
    return list;
}

// Returns the milliseconds since the timer last started and restarts it, so each call times only
// the step since the call before.
double ms(QElapsedTimer& t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

// Times each step in turn on the one shared document. The line inserted before following the
// bookmarks is 24 characters long, and the removeText at the end takes it out again, so the second
// size starts from the same text.
void run(platform::EditDocument& doc, int n)
{
    auto list = makeMessages(n);
    QElapsedTimer t;
    t.start();
    PlaceMessageBookmarks(doc, *list, {});
    const double bookmarks = ms(t);
    MarkMessageLines(doc, *list, linemarkflag::MarkLines | linemarkflag::Errors | linemarkflag::Warnings |
                                     linemarkflag::Comments);
    const double linemarks = ms(t);
    ResultsListModel model;
    std::vector<ResultsListModel::Row> rows;
    rows.reserve(size_t(n));
    // The model fill figure includes turning each message into a row, not only setRows.
    for (uint32_t i = 0; i < list->getCount(); ++i)
        rows.push_back(ResultsListModel::RowOf(*list->item<msginfoclass>(int32_t(i))));
    model.setRows(nullptr, std::move(rows), {});
    const double fill = ms(t);
    model.sortRows(sortkey::Sorted | sortkey::ByLine | sortkey::Ascending);
    model.sortRows(sortkey::Sorted | sortkey::ByText);
    model.sortRows(sortkey::Sorted | sortkey::ByType | sortkey::Ascending);
    // Three sorts on different keys (line ascending, text, type ascending), reported as the mean
    // of one sort.
    const double sort = ms(t) / 3;
    doc.insertText(0, QStringLiteral("<!-- one more line -->\r\n"));
    const double edit = ms(t);
    // Runs after the inserted first line has pushed every message one line down; its result is
    // printed as the count moved.
    const int moved = FollowMessageBookmarks(doc, *list, {});
    const double follow = ms(t);
    const QString text = BuildMessageExportText(QStringLiteral("/w/page.html"), QStringLiteral("https://x/"), *list);
    const double exported = ms(t);
    doc.removeText(0, 24);
    std::printf("%6d messages: bookmarks %7.1f ms, line marks %7.1f ms, model fill %7.1f ms, sort %7.1f ms, "
                "insert %5.1f ms, follow %7.1f ms (%d moved), export %7.1f ms (%lld characters)\n",
                n, bookmarks, linemarks, fill, sort, edit, follow, moved, exported, (long long)text.size());
}

}  // namespace

// The offscreen platform lets the bench run with no display. One document serves both sizes,
// smallest first.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1"); // a box ends the run at once instead of waiting unseen
    QApplication app(argc, argv);
    platform::EditDocument doc;
    doc.setText(makeText());
    std::printf("document: %d lines, %lld bytes\n", doc.lineCount(), (long long)doc.byteLength());
    for (int n : {10000, 30000})
        run(doc, n);
    return 0;
}
