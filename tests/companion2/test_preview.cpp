// The preview page: documents from files and from the editor's text (small ones inline, large ones
// through a private file), the page-size text, and the rules on what is previewed and where.
#include <QtTest>

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QLabel>
#include <QSignalSpy>

#include <unistd.h>

#include "preview.h"
#include "../support/PreviewTitle.h"

using namespace mirex;

// QtTest runs these private slots in the order they are declared, so missingModuleLeavesANotice
// runs before any other test can load the browser module; the definitions below follow a different
// order, and only this list decides the run order.
class TestPreview : public QObject {
    Q_OBJECT
private slots:
    // First: it needs a process in which no browser module has been loaded yet.
    void missingModuleLeavesANotice();
    void canPreview_data();
    void canPreview();
    void localServerAddress();
    void pageSizeText();
    void fileWithImageGivesTotalSize();
    void editorTextSmallAndLarge();
    void utf7PagesStayLiteral_data();
    void utf7PagesStayLiteral();
    void browserFailureIsShownOnThePage();
    void rootGetsTheBrowserWithoutSandbox();
    void browserIsMadeWhenFirstNeeded();
};

void TestPreview::missingModuleLeavesANotice()
{
    QTemporaryDir empty;
    // An empty temporary folder holds no preview module, so the next page cannot load one.
    SetPreviewModuleFolder(empty.path());
    {
        TPreviewPage page;
        page.resize(400, 300);
        page.show();
        QSignalSpy complete(&page, &TPreviewPage::documentComplete);
        page.ShowText(QStringLiteral("<html><body>x</body></html>"));
        // No wait is needed: the test expects documentComplete to be emitted once, with false,
        // before ShowText returns.
        QCOMPARE(complete.count(), 1);
        QCOMPARE(complete.first().at(0).toBool(), false);
        QVERIFY(!page.IsLoading());
        QVERIFY(!page.Browser());
        // In place of the browser, wBrowser holds a label whose text names the module it could not
        // load.
        auto *notice = qobject_cast<QLabel *>(page.wBrowser());
        QVERIFY(notice);
        QVERIFY2(notice->text().contains(kPreviewModuleName), qPrintable(notice->text()));
        page.ShowFile(empty.filePath(QStringLiteral("a.html")));
        // Showing a file on the module-less page also completes at once, which raises the count to
        // 2; Refresh is then called to check that it returns without a browser.
        QCOMPARE(complete.count(), 2);
        page.Refresh();
    }
    // With the module where it belongs, the next preview has its browser.
    SetPreviewModuleFolder(qEnvironmentVariable("MIREX2_PROGRAM_DIR"));
    TPreviewPage page;
    QVERIFY(page.Browser());
    QVERIFY(qobject_cast<QWebEngineView *>(page.wBrowser()));
}

void TestPreview::canPreview_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("allowed");
    QTest::addRow("css default") << "/a/s.css" << "css,py,pl" << false;
    QTest::addRow("html default") << "/a/s.html" << "css,py,pl" << true;
    QTest::addRow("upper-case extension") << "/a/S.CSS" << "css,py,pl" << false;
    // Matching ignores letter case, a leading "*." or ".", surrounding blanks and quotes, and
    // accepts blanks as well as commas between entries; here ".PY " still matches x.py.
    QTest::addRow("stars and dots") << "/a/x.py" << "*.css, .PY ,pl" << false;
    QTest::addRow("blank separated") << "/a/x.pl" << "css py pl" << false;
    QTest::addRow("quoted entry") << "/a/x.php" << "\"css\",php" << false;
    // A file with no extension matches no entry, so it is previewed.
    QTest::addRow("no extension") << "/a/README" << "css" << true;
}

void TestPreview::canPreview()
{
    QFETCH(QString, file);
    QFETCH(QString, setting);
    QFETCH(bool, allowed);
    QCOMPARE(CanPreview(file, setting), allowed);
    // Normalising strips wildcards, so no "*" is left in the list it returns.
    QVERIFY(!NormalisedDontPreviewExt(setting).contains(QLatin1Char('*')));
}

void TestPreview::localServerAddress()
{
    QCOMPARE(LocalServerAddress("/srv/site/a/b.html", "/srv/site/", kDefaultServerPrefix, true),
             QStringLiteral("localhost/a/b.html"));
    QCOMPARE(LocalServerAddress("/srv/site/a/b.html", "/srv/site/", "HTTP://LOCALHOST/", false),
             QStringLiteral("http://localhost/a/b.html"));
    // A root without its trailing slash gives the same relative path; the prefix keeps its own
    // path part.
    QCOMPARE(LocalServerAddress("/srv/site/a/b.html", "/srv/site", "http://dev.example/~me/", true),
             QStringLiteral("http://dev.example/~me/a/b.html"));
    // A file outside the root still gets an address, reached through "..".
    QCOMPARE(LocalServerAddress("/srv/other/c.html", "/srv/site/", "http://dev.example/", false),
             QStringLiteral("http://dev.example/../other/c.html"));
    // This expects a prefix other than the default to count as running, even though no program of
    // this name exists.
    QVERIFY(IsLocalServerRunning("no-such-server", "http://dev.example/"));
    QVERIFY(!IsLocalServerRunning("no-such-server-program", kDefaultServerPrefix));
    // The test program's own name in upper case counts as running, so the name match ignores case.
    QVERIFY(IsLocalServerRunning(QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper(),
                                 kDefaultServerPrefix));
}

void TestPreview::pageSizeText()
{
    // The C locale fixes the decimal point as "." in the expected text.
    QLocale::setDefault(QLocale::c());
    // 2048 bytes divided by 1024 gives 2.00 KB, shown with two decimals after the byte count.
    QCOMPARE(PageSizeText(2048), QStringLiteral("Rozmiar całkowity: 2048 B (2.00 KB)"));
    // A negative size stands for an unknown total and gets the word for "undetermined" instead of
    // numbers.
    QCOMPARE(PageSizeText(-1), QStringLiteral("Rozmiar całkowity: nieokreślony"));
}

void TestPreview::fileWithImageGivesTotalSize()
{
    QTemporaryDir dir;
    // An 8×8 image gives a small PNG whose byte size is added to the expected total.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(dir.filePath("dot.png")));
    const QByteArray html = "<html><head><title>Strona</title></head><body><img src=\"dot.png\">"
                            "<img src=\"missing.png\"></body></html>";
    QFile f(dir.filePath("page.html"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(html);
    f.close();

    TPreviewPage page;
    page.resize(400, 300);
    page.show();
    QSignalSpy complete(&page, &TPreviewPage::documentComplete);
    page.ShowFile(dir.filePath("page.html"));
    QVERIFY(complete.wait(20000));
    QVERIFY(complete.at(0).at(0).toBool());
    // The total is the HTML's bytes plus dot.png's bytes; missing.png cannot be read and adds
    // nothing.
    const qint64 total = html.size() + QFileInfo(dir.filePath("dot.png")).size();
    QCOMPARE(complete.at(0).at(1).toString(), PageSizeText(total));
    QCOMPARE(testsupport::previewTitle(page), QStringLiteral("Strona"));

    // The same address again adds no second entry to the address box.
    page.ShowFile(dir.filePath("page.html"));
    QVERIFY(complete.wait(20000));
    // Showing the same address twice leaves a single entry in the address box.
    QCOMPARE(page.cbURL()->count(), 1);
    QCOMPARE(page.cbURL()->currentText(), dir.filePath("page.html"));
}

void TestPreview::editorTextSmallAndLarge()
{
    TPreviewPage page;
    page.resize(400, 300);
    page.show();
    QSignalSpy complete(&page, &TPreviewPage::documentComplete);
    page.ShowText(QStringLiteral("<html><head><title>Mały</title></head><body>zażółć</body></html>"));
    QVERIFY(complete.wait(20000));
    QCOMPARE(testsupport::previewTitle(page), QStringLiteral("Mały"));

    // Larger than what the browser takes inline: it must still show, through a file of ours.
    QString big = QStringLiteral("<html><head><title>Duży</title></head><body>");
    // Going past kMaxInlineHtml by 1000 characters forces the path that goes through a file.
    big += QString(TPreviewPage::kMaxInlineHtml + 1000, QLatin1Char('x'));
    big += QStringLiteral("</body></html>");
    page.ShowText(big);
    QVERIFY(complete.wait(20000));
    QCOMPARE(testsupport::previewTitle(page), QStringLiteral("Duży"));
    QVERIFY(page.Browser()->Url().isLocalFile());
    const QFileInfo file(page.Browser()->Url().toLocalFile());
    // The size is taken from the UTF-8 bytes, because "Duży" has multi-byte letters, plus the
    // 3-byte UTF-8 byte-order mark written at the start of the file.
    QCOMPARE(file.size(), big.toUtf8().size() + 3);  // with UTF-8's signature
    // The folder holding that file must give no read permission to group or others.
    QCOMPARE(QFileInfo(file.absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
}

// A page declared UTF-7 (by its <meta> element or UTF-7's signature) is never read as UTF-7 in the
// preview: "+ADw-script+AD4-" stays text, and the script it would spell never runs. From a file and from
// the editor's text alike.
void TestPreview::utf7PagesStayLiteral_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("fromFile");
    const QByteArray body = "<body>+ADw-script+AD4-document.title='ran'+ADw-/script+AD4-</body></html>";
    const QByteArray meta = "<html><head><meta charset=\"utf-7\"><title>kept</title></head>" + body;
    const QByteArray equiv = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-7\">"
                             "<title>kept</title></head>" + body;
    // The page opens with UTF-7's signature instead of declaring the charset in markup.
    const QByteArray signature = "+/v8-<html><head><title>kept</title></head>" + body;
    QTest::addRow("meta charset, file") << meta << true;
    QTest::addRow("meta http-equiv, file") << equiv << true;
    QTest::addRow("signature, file") << signature << true;
    QTest::addRow("meta charset, editor text") << meta << false;
    QTest::addRow("signature, editor text") << signature << false;
    QTest::addRow("meta charset, editor text too big to go inline")
        << meta + QByteArray(int(TPreviewPage::kMaxInlineHtml), ' ') << false;
}

void TestPreview::utf7PagesStayLiteral()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, fromFile);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("utf7.html"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    TPreviewPage page;
    page.resize(400, 300);
    page.show();
    QSignalSpy complete(&page, &TPreviewPage::documentComplete);
    if (fromFile)
        page.ShowFile(path);
    else
        page.ShowText(QString::fromLatin1(bytes));
    QVERIFY(complete.wait(20000));
    QCOMPARE(testsupport::previewTitle(page), QStringLiteral("kept"));
    QString shown;
    // -1 and read=false keep a callback that never ran from passing as "no scripts".
    int scripts = -1;
    bool read = false;
    // A single call returns the body text and the number of script elements as a two-item list.
    page.Browser()->RunJavaScript(QStringLiteral("[document.body.textContent, document.scripts.length]"),
                                  [&](const QVariant &v) {
                                      const QVariantList list = v.toList();
                                      shown = list.value(0).toString();
                                      scripts = list.value(1).toInt();
                                      read = true;
                                  });
    // RunJavaScript answers asynchronously, so the test polls until the callback has set read.
    QTRY_VERIFY_WITH_TIMEOUT(read, 10000);
    QVERIFY2(shown.contains(QStringLiteral("+ADw-script+AD4-")), qPrintable(shown));
    // No script element means the UTF-7 sequences were never decoded into markup.
    QCOMPARE(scripts, 0);
}

// The browser engine is a large part of a start: a preview nobody looked at has no browser view, and the
// first page given to it, or its first showing, makes one.
void TestPreview::browserIsMadeWhenFirstNeeded()
{
    TPreviewPage given;
    // A page that has been made but neither shown nor given content has no web view yet.
    QVERIFY(!given.findChild<QWebEngineView *>());
    QSignalSpy complete(&given, &TPreviewPage::documentComplete);
    given.ShowText(QStringLiteral("<html><head><title>Bez okna</title></head><body>x</body></html>"));
    // The view exists as soon as ShowText returns, before the load completes.
    QVERIFY(given.findChild<QWebEngineView *>());
    QVERIFY(complete.wait(20000));
    QCOMPARE(testsupport::previewTitle(given), QStringLiteral("Bez okna"));

    TPreviewPage shown;
    QVERIFY(!shown.findChild<QWebEngineView *>());
    shown.resize(300, 200);
    shown.show();
    // Showing the page is enough to create the view, and wBrowser returns that same view.
    QVERIFY(shown.findChild<QWebEngineView *>() == shown.wBrowser());
}

void TestPreview::browserFailureIsShownOnThePage()
{
    TPreviewPage page;
    QSignalSpy done(&page, &TPreviewPage::documentComplete);
    page.ShowText(QStringLiteral("<html><head><title>before</title></head><body>x</body></html>"));
    QVERIFY(done.wait(20000));
    // What the browser engine reports when the page's process dies.
    auto *view = qobject_cast<QWebEngineView *>(page.wBrowser());
    QVERIFY(view);
    // Emitting the engine's signal by hand mimics a crashed page process with exit code 11.
    emit view->page()->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 11);
    QVERIFY(!page.IsLoading());
    // After the crash the page shows its own page, titled for the preview ("Podgląd"), with a
    // message naming the exit code.
    QTRY_COMPARE_WITH_TIMEOUT(testsupport::previewTitle(page), QStringLiteral("Podgląd"), 20000);
    bool read = false;
    QString body;
    page.Browser()->RunJavaScript(QStringLiteral("document.body.innerText"), [&](const QVariant &v) {
        body = v.toString();
        read = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(read, 10000);
    QVERIFY2(body.contains(QStringLiteral("zakończył działanie awaryjnie (kod 11)")), qPrintable(body));
}

void TestPreview::rootGetsTheBrowserWithoutSandbox()
{
    // The choice is made from the environment before any browser exists; this process was started with
    // the sandbox already switched off by its runner, so nothing is chosen here, as root or not.
    QVERIFY(!ChooseBrowserSandbox());
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    // With both variables cleared, only an effective user id of 0 turns the sandbox off: it sets
    // QTWEBENGINE_DISABLE_SANDBOX to 1 and returns true.
    const bool chosen = ChooseBrowserSandbox();
    QCOMPARE(chosen, ::geteuid() == 0);
    QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1", ::geteuid() == 0);
    QCOMPARE(BrowserRunsWithoutSandbox(), ::geteuid() == 0);
    if (chosen) {
        TPreviewPage page;  // says so on the page
        QVERIFY(page.findChild<QLabel *>(QStringLiteral("lblNoSandbox")));
    }
    // The runner's Chromium flags are put back for the tests that follow.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

int main(int argc, char **argv)
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Every page made after missingModuleLeavesANotice resets the folder still finds the module
    // here.
    SetPreviewModuleFolder(qEnvironmentVariable("MIREX2_PROGRAM_DIR"));
    TestPreview t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_preview.moc"
