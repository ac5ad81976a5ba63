// The path rules of the file commands: when two names are one file, and creating a missing file without
// ever emptying one that is there.
#include "FileDialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class FilePathsTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        for (const char* name : {"a.html", "A.html"}) {
            QFile f(at(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        QVERIFY(QFile::link(at("a.html"), at("link.html")));
    }

    void sameFileName_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("itself") << "a.html"
                                << "a.html" << true;
        QTest::newRow("other case is another file") << "a.html"
                                                    << "A.html" << false;
        QTest::newRow("dot segments") << "a.html"
                                      << "sub/../a.html" << true;
        QTest::newRow("link to it") << "link.html"
                                    << "a.html" << true;
        QTest::newRow("missing, same text") << "none.html"
                                            << "sub/../none.html" << true;
        QTest::newRow("missing, other case") << "none.html"
                                             << "None.html" << false;
        QTest::newRow("one missing") << "a.html"
                                     << "b.html" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }
    void sameFileName() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        const QString pa = a.isEmpty() ? a : at(a), pb = b.isEmpty() ? b : at(b);
        QCOMPARE(SameFileName(pa, pb), same);
        QCOMPARE(SameFileName(pb, pa), same);
    }

    void createsOnlyWhatIsMissing() {
        const QString fresh = at("fresh.html");
        QCOMPARE(CreateEmptyFileIfMissing(fresh), 0);
        QVERIFY(QFileInfo(fresh).isFile());
        QCOMPARE(QFileInfo(fresh).size(), 0);

        // A file that is there keeps its content.
        QCOMPARE(CreateEmptyFileIfMissing(at("a.html")), 1);
        QFile kept(at("a.html"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("a.html"));

        // A dangling link is not followed: its target is not created.
        QVERIFY(QFile::link(at("gone-target.html"), at("dangling.html")));
        QCOMPARE(CreateEmptyFileIfMissing(at("dangling.html")), 1);
        QVERIFY(!QFileInfo::exists(at("gone-target.html")));

        // A folder that does not exist: a failure with a reason.
        QString why;
        QCOMPARE(CreateEmptyFileIfMissing(at("no/such/folder/x.html"), &why), -1);
        QVERIFY(!why.isEmpty());
    }
};

QTEST_MAIN(FilePathsTest)
#include "test_file_paths.moc"
