// Word wrap on a page of fewer lines than the lazy wrapping's: its widget wraps it in idle time in slices,
// and a caret command that comes before that is done (Ctrl+End right after the open) does not wrap
// everything up to the caret in one go.
#include "EditDocument.h"
#include "EditView.h"
#include "EditWidget.h"

#include <QtTest>

using namespace platform;
using SB = QsciScintillaBase;

class WrapSlicesTest : public QObject {
    Q_OBJECT
private slots:
    void ctrlEndRightAfterTheOpenWrapsOnlyWhatShows();
};

void WrapSlicesTest::ctrlEndRightAfterTheOpenWrapsOnlyWhatShows()
{
    EditDocument doc;
    doc.setBuiltInLexer(BuiltInLexer::Html);
    EditView view;
    view.resize(420, 300);
    view.setWrap(EditWrap::Word);
    view.setEditDocument(&doc);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Every line wraps onto two rows or more at this width.
    constexpr int kLines = 20000;
    QString text;
    for (int i = 0; i < kLines; ++i)
        text += QStringLiteral("<p>line %1 with words enough to wrap onto a second row of the view</p>\r\n").arg(i);
    doc.setText(text);
    QsciScintillaBase *sci = scintillaOf(view);
    const long last = sci->SendScintilla(SB::SCI_GETLINECOUNT) - 1;
    QTest::keyClick(sci, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.caretOffset(), doc.positions().length());
    // Wrapped in one go, the last line's row would be twice its number; the lines above it count as one
    // row each until they are wrapped.
    const long row = sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(last));
    QVERIFY2(row < last + last / 4, qPrintable(QStringLiteral("row %1 of line %2").arg(row).arg(last)));
    // The end shows once the screen is wrapped.
    QTRY_VERIFY_WITH_TIMEOUT(view.isLineShown(int(last)), 30000);
    // The rest is wrapped in idle time: the rows come to what they are.
    QTRY_VERIFY_WITH_TIMEOUT(sci->SendScintilla(SB::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(last)) >= 2 * last,
                             60000);
}

QTEST_MAIN(WrapSlicesTest)
#include "test_wrap_slices.moc"
