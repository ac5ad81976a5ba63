// The file-encoding dialog: its lists in open and save mode, what it gives back, the separator guard, the
// signature defaults and the path field, with the dialog seam standing in for the user.
#include "CodePages.h"
#include "DialogSeam.h"
#include "EncodingDialog.h"
#include "FileDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using platform::DialogAnswer;
using platform::DialogRequest;
using platform::ScriptedDialogs;

namespace {
// Returns the first row whose item data is set and equals the code page, or -1. Rows without data
// are skipped, so they never match a code page of 0.
int IndexOf(QComboBox* box, int codepage) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).isValid() && box->itemData(i).toInt() == codepage) return i;
    return -1;
}
// An answer that presses only the given button, with no text.
DialogAnswer Button(int id) {
    DialogAnswer a;
    a.button = id;
    return a;
}
// Handed to every script: any dialog the script has no answer for records a failure in the current
// test.
auto Fail = [](const QString& why) { QFAIL(qPrintable(why)); };
} // namespace

class EncodingDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Walks the list once: separators are checked only against the next entry, and every other
    // entry must be new, named and able to round-trip an ASCII sample with no substitutions.
    void listHasEveryUsablePageOnceInGroups() {
        const auto list = PlatformEncodingList();
        QVERIFY(list.size() > 20);
        QCOMPARE(list.front().codepage, platform::codepage::Utf8);
        QVERIFY(list.front().codepage != kEncodingSeparator && list.back().codepage != kEncodingSeparator);
        QSet<int> seen;
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& e = list[i];
            if (e.codepage == kEncodingSeparator) {
                // The next entry is always in range here, because the last entry was checked above
                // not to be a separator.
                QVERIFY2(list[i + 1].codepage != kEncodingSeparator, "two separators in a row");
                continue;
            }
            QVERIFY2(!seen.contains(e.codepage), qPrintable(QString::number(e.codepage)));
            seen.insert(e.codepage);
            QVERIFY(!e.name.isEmpty());
            // Every entry converts: plain ASCII survives a round trip.
            const QString sample = QStringLiteral("<p>Az09</p>");
            platform::ConversionReport report;
            const QByteArray bytes = platform::encodeFromQString(e.codepage, sample, &report);
            QCOMPARE(report.substituted, 0);
            QCOMPARE(platform::decodeToQString(e.codepage, bytes), sample);
        }
        // A few common pages must be present whatever else the platform offers.
        for (int cp : {1200, 1250, 1252, 65001, 28592, 932})
            QVERIFY2(seen.contains(cp), qPrintable(QString::number(cp)));
    }

    // UTF-16 and UTF-32 default to writing a signature; UTF-8 and the legacy pages do not.
    void defaultSignatures_data() {
        QTest::addColumn<int>("codepage");
        QTest::addColumn<bool>("signature");
        QTest::newRow("utf-8") << 65001 << false;
        QTest::newRow("utf-16le") << 1200 << true;
        QTest::newRow("utf-16be") << 1201 << true;
        QTest::newRow("utf-32le") << 12000 << true;
        QTest::newRow("windows-1250") << 1250 << false;
        QTest::newRow("shift-jis") << 932 << false;
    }
    void defaultSignatures() {
        QFETCH(int, codepage);
        QFETCH(bool, signature);
        QCOMPARE(DefaultEncodingSignature(codepage), signature);
    }

    // Open mode puts autodetect first, save mode leaves it out, and the list follows the mode each time.
    void listFollowsTheMode() {
        TFileEncodingDlg dlg(nullptr);
        TFileDialog open(TFileDialog::Mode::Open), save(TFileDialog::Mode::Save);
        QString path;
        int cp = 0;
        bool autodetect = false, signature = false;
        ScriptedDialogs script(Fail);
        // Three cancels are queued, one for each Show call below, so each call returns false.
        script.answer(platform::IDCANCEL).answer(platform::IDCANCEL).answer(platform::IDCANCEL);
        QVERIFY(!dlg.ShowOpenMode(&open, path, cp, autodetect));
        QCOMPARE(dlg.cbEncodings->itemData(0).toInt(), kEncodingAutodetect);
        QCOMPARE(dlg.cbEncodings->itemText(0), QStringLiteral("Unicode (autodetect)"));
        // The global mode records the list that was last filled: 1 after open mode, 0 after save
        // mode.
        QCOMPARE(encodinglistmode, 1);
        QVERIFY(dlg.cbPreamble->isHidden());
        QVERIFY(!dlg.ShowSaveMode(&save, cp, signature));
        QCOMPARE(IndexOf(dlg.cbEncodings, kEncodingAutodetect), -1);
        QCOMPARE(encodinglistmode, 0);
        QVERIFY(!dlg.cbPreamble->isHidden());
        QVERIFY(!dlg.ShowOpenMode(&open, path, cp, autodetect));
        QCOMPARE(dlg.cbEncodings->itemData(0).toInt(), kEncodingAutodetect);
        // The first dialog the script saw reports the encoding dialog as its source.
        QCOMPARE(script.seen().front().source, QStringLiteral("TFileEncodingDlg"));
    }

    // The autodetect row gives code page 0 with autodetect set; any real page comes back as itself
    // with autodetect cleared.
    void openModeGivesPathAndCodePage_data() {
        QTest::addColumn<int>("choose");
        QTest::addColumn<int>("codepage");
        QTest::addColumn<bool>("autodetect");
        QTest::newRow("autodetect") << kEncodingAutodetect << 0 << true;
        QTest::newRow("windows-1250") << 1250 << 1250 << false;
        QTest::newRow("utf-16be") << 1201 << 1201 << false;
    }
    void openModeGivesPathAndCodePage() {
        QFETCH(int, choose);
        QFETCH(int, codepage);
        QFETCH(bool, autodetect);
        TFileEncodingDlg dlg(nullptr);
        TFileDialog open(TFileDialog::Mode::Open);
        open.files = {QStringLiteral("/tmp/one.html")};
        ScriptedDialogs script(Fail);
        script.drive([&](DialogRequest& r) {
            auto* d = qobject_cast<TFileEncodingDlg*>(r.dialog.data());
            // Any other dialog is cancelled, which makes ShowOpenMode return false and the test
            // fail.
            if (!d) return Button(platform::IDCANCEL);
            // One file: its name is shown and may be edited.
            if (d->edPath->isReadOnly() || d->edPath->text() != QStringLiteral("/tmp/one.html"))
                return Button(platform::IDCANCEL);
            d->cbEncodings->setCurrentIndex(IndexOf(d->cbEncodings, choose));
            d->edPath->setText(QStringLiteral("/tmp/typed.html"));
            return Button(platform::IDOK);
        });
        QString path;
        // The code page starts at 1252, a value no row expects, so the comparison shows the dialog
        // wrote it.
        int cp = 1252;
        bool detect = false;
        QVERIFY(dlg.ShowOpenMode(&open, path, cp, detect));
        QCOMPARE(path, QStringLiteral("/tmp/typed.html"));
        QCOMPARE(cp, codepage);
        QCOMPARE(detect, autodetect);
    }

    void pathFieldShowsTheChosenFiles() {
        TFileEncodingDlg dlg(nullptr);
        TFileDialog open(TFileDialog::Mode::Open);
        QString path;
        int cp = 0;
        bool detect = false;
        ScriptedDialogs script(Fail);
        QString shownMany, shownNone;
        // The flags start opposite to the expected results, so a handler that never ran fails the
        // checks.
        bool manyReadOnly = false, noneReadOnly = true;
        open.files = {QStringLiteral("/a.html"), QStringLiteral("/b.html")};
        script.drive([&](DialogRequest& r) {
            // Assumes the first dialog raised is the encoding dialog itself.
            auto* d = static_cast<TFileEncodingDlg*>(r.dialog.data());
            shownMany = d->edPath->text();
            manyReadOnly = d->edPath->isReadOnly();
            return Button(platform::IDCANCEL);
        });
        // With two files, the field shows a fixed read-only notice in place of a name.
        QVERIFY(!dlg.ShowOpenMode(&open, path, cp, detect));
        QCOMPARE(shownMany,
                 QStringLiteral("(multiple files selected - use browse button or double-click to change)"));
        QVERIFY(manyReadOnly);
        open.files.clear();
        script.drive([&](DialogRequest& r) {
            auto* d = static_cast<TFileEncodingDlg*>(r.dialog.data());
            shownNone = d->edPath->text();
            noneReadOnly = d->edPath->isReadOnly();
            return Button(platform::IDCANCEL);
        });
        // With no files, the field is empty and left editable.
        QVERIFY(!dlg.ShowOpenMode(&open, path, cp, detect));
        QVERIFY(shownNone.isEmpty());
        QVERIFY(!noneReadOnly);
    }

    // Browsing runs the window's open dialog and shows what it chose.
    void browseRunsTheOpenDialog() {
        TFileEncodingDlg dlg(nullptr);
        TFileDialog open(TFileDialog::Mode::Open);
        open.multiselect = true;
        ScriptedDialogs script(Fail);
        script.drive([&](DialogRequest& r) {
            // Clicking Browse raises a nested open dialog while the encoding dialog is being
            // answered; the answerIf below handles that inner request.
            static_cast<TFileEncodingDlg*>(r.dialog.data())->btnBrowse->click();
            return Button(platform::IDOK);
        });
        DialogAnswer chosen = Button(platform::IDOK);
        // A file dialog's answer lists its chosen names one per line; both end up in open.files,
        // and the path field turns read-only as for several files.
        chosen.inputText = QStringLiteral("/x/one.html\n/x/two.css");
        script.answerIf([](const DialogRequest& r) { return r.source == QLatin1String("OpenDialog"); },
                        chosen, QStringLiteral("the open dialog"));
        QString path;
        int cp = 0;
        bool detect = false;
        QVERIFY(dlg.ShowOpenMode(&open, path, cp, detect));
        QCOMPARE(open.files, QStringList({QStringLiteral("/x/one.html"), QStringLiteral("/x/two.css")}));
        QVERIFY(dlg.edPath->isReadOnly());
    }

    void separatorMovesTheSelectionUp() {
        TFileEncodingDlg dlg(nullptr);
        // The list is filled in save mode without showing the dialog.
        dlg.savemode = 1;
        dlg.FillEncodings();
        const int sep = IndexOf(dlg.cbEncodings, kEncodingSeparator);
        // The separator must not be the first row, so a row above it exists.
        QVERIFY(sep > 0);
        dlg.cbEncodings->setCurrentIndex(sep);
        // The change handler is called directly with the separator's row, and it moves the
        // selection one row up onto a real code page.
        dlg.cbEncodingsChange(sep);
        QCOMPARE(dlg.cbEncodings->currentIndex(), sep - 1);
        QVERIFY(dlg.SelectedCodePage() > 0);
    }

    // Save mode: the given signature wins over the default at first; changing the encoding resets the box to
    // the new encoding's default; a tick made after that is what comes back.
    void saveModeSignature() {
        TFileEncodingDlg dlg(nullptr);
        TFileDialog save(TFileDialog::Mode::Save);
        ScriptedDialogs script(Fail);
        bool initial = false, afterChange = true;
        script.drive([&](DialogRequest& r) {
            auto* d = static_cast<TFileEncodingDlg*>(r.dialog.data());
            // The box is read before any change: the caller's false wins over UTF-16's default of
            // true.
            initial = d->cbPreamble->isChecked();
            const int utf8 = IndexOf(d->cbEncodings, 65001);
            d->cbEncodings->setCurrentIndex(utf8);
            // Choosing UTF-8 resets the box to UTF-8's default, which is unchecked.
            d->cbEncodingsChange(utf8);
            afterChange = d->cbPreamble->isChecked();
            // The tick made after the change is what ShowSaveMode returns.
            d->cbPreamble->setChecked(true);
            return Button(platform::IDOK);
        });
        int cp = 1200;
        bool signature = false;
        QVERIFY(dlg.ShowSaveMode(&save, cp, signature));
        QVERIFY(!initial);
        QVERIFY(!afterChange);
        QCOMPARE(cp, 65001);
        QVERIFY(signature);

        // A cancelled save-mode show leaves the caller's code page alone, yet the dialog still
        // selected it when it was shown.
        script.answer(platform::IDCANCEL);
        cp = 1250;
        signature = false;
        QVERIFY(!dlg.ShowSaveMode(&save, cp, signature));
        QCOMPARE(cp, 1250);
        QCOMPARE(dlg.SelectedCodePage(), 1250);
    }

    void saveModeBrowseFillsThePath() {
        TFileEncodingDlg dlg(nullptr);
        TFileDialog save(TFileDialog::Mode::Save);
        // The field is made editable and given a name first, so the test can see which name Browse
        // offers.
        dlg.edPath->setReadOnly(false);
        dlg.edPath->setText(QStringLiteral("/old/name.html"));
        ScriptedDialogs script(Fail);
        QString offered;
        // The first handler answers the encoding dialog by clicking Browse; the second answers the
        // save dialog that Browse raises.
        script.drive([&](DialogRequest& r) {
            static_cast<TFileEncodingDlg*>(r.dialog.data())->btnBrowse->click();
            return Button(platform::IDOK);
        });
        script.drive([&](DialogRequest& r) {
            // The save dialog is offered the name already in the field, and the name chosen there
            // replaces it.
            offered = r.text;
            DialogAnswer a = Button(platform::IDOK);
            a.inputText = QStringLiteral("/new/place.html");
            return a;
        });
        int cp = 65001;
        bool signature = false;
        QVERIFY(dlg.ShowSaveMode(&save, cp, signature));
        QCOMPARE(offered, QStringLiteral("/old/name.html"));
        QCOMPARE(dlg.edPath->text(), QStringLiteral("/new/place.html"));
    }
};

QTEST_MAIN(EncodingDialogTest)
#include "test_encoding_dialog.moc"
