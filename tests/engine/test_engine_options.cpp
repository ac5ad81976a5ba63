// The engine's options window: it opens at the page asked for, hands back what was edited, and holds
// the per-user lock that the program's start-up tests only while it is open. The engine's boxes and its
// file dialog are answered through the dialog seam.
#include "EngineRun.h"
#include "EngineUi.h"
#include "abi/EngineOptionsLock.h"

#include <DialogSeam.h>
#include <SecretStore.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace qengine;

namespace {

// A keyring that answers only after its caller has stopped waiting (a prompt left open, a slow bus): it
// keeps each call's context, as the store contract says the answer may come only while that lives.
class LateSecretStore : public platform::SecretStore {
public:
    std::vector<QPointer<QObject>> contexts;
    int calls = 0;
    void write(const QString&, const QString&, QObject* context, DoneFn) override { keep(context); }
    void read(const QString&, QObject* context, ReadFn) override { keep(context); }
    void remove(const QString&, QObject* context, DoneFn) override { keep(context); }
    QString service() const override { return QStringLiteral("late"); }

private:
    void keep(QObject* context)
    {
        ++calls;
        contexts.emplace_back(context);
        QVERIFY2(context, "a call that waits a bounded time for the keyring gives it no context to answer into");
    }
};

}  // namespace

class EngineOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void opensAtThePageAsked_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tab");
        QTest::addRow("general") << 0 << "General";
        QTest::addRow("queue token -1") << 1 << "Checks";
        QTest::addRow("network") << 2 << "Network";
        QTest::addRow("drag and drop") << 4 << "Drag and Drop";
        QTest::addRow("tools") << 8 << "Tools";
        QTest::addRow("unknown") << 77 << "General";
    }
    void opensAtThePageAsked()
    {
        QFETCH(int, page);
        QFETCH(QString, tab);
        EngineOptionsDialog dialog(nullptr, EngineSettings{}, page);
        QCOMPARE(dialog.tabs()->tabText(dialog.tabs()->currentIndex()), tab);
    }

    void holdsTheLockWhileOpen()
    {
        QVERIFY(!quorinEngineOptionsWindowOpen(false));
        {
            EngineOptionsDialog dialog(nullptr, EngineSettings{}, 0);
            dialog.show();
            QVERIFY(quorinEngineOptionsWindowOpen(false));
            QVERIFY(quorinEngineOptionsWindowOpen(true));
        }
        QVERIFY(!quorinEngineOptionsWindowOpen(false));
    }

    // The proxy password's calls wait for the keyring a bounded time; an answer after that finds their
    // context gone (it would otherwise land in a call that has returned).
    void lateKeyringAnswersFindTheCallGone()
    {
        auto late = std::make_unique<LateSecretStore>();
        LateSecretStore* store = late.get();
        std::unique_ptr<platform::SecretStore> before = installEngineSecretStore(std::move(late));
        QVERIFY(!storeProxyPassword(QStringLiteral("late-one")));  // not kept by the keyring
        EngineSettings settings;
        settings.proxyUser = QStringLiteral("someone");
        QVERIFY(storeProxyPassword(QString()));  // forgotten: nothing to keep
        loadSessionSettings(settings);
        const std::unique_ptr<platform::SecretStore> done = installEngineSecretStore(std::move(before));
        QCOMPARE(store->calls, 3);
        for (const QPointer<QObject>& context : store->contexts)
            QVERIFY(context.isNull());
    }

    void editsComeBack()
    {
        EngineSettings s;
        EngineOptionsDialog dialog(nullptr, s, 2);
        auto boxes = dialog.findChildren<QCheckBox*>();
        for (QCheckBox* b : boxes)
            if (b->text().startsWith("Use a proxy"))
                b->setChecked(true);
        auto edits = dialog.findChildren<QLineEdit*>();
        for (QLineEdit* e : edits)
            if (e->echoMode() == QLineEdit::Password)
                e->setText("secret");
        const EngineSettings r = dialog.result();
        QVERIFY(r.useProxy);
        QCOMPARE(r.proxyPassword, QStringLiteral("secret"));
        QCOMPARE(r.maxMessages, s.maxMessages);
    }

    void boxesAreAnsweredThroughTheSeam()
    {
        QStringList failures;
        platform::ScriptedDialogs script([&](const QString& why) { failures << why; });
        auto from = [](const char* source) {
            return [source](const platform::DialogRequest& r) { return r.source == QLatin1String(source); };
        };
        script.answerIf(from("EngineAbout"), platform::DialogAnswer{100, {}, {}}, "the about box")
            .answerIf(from("EngineAbout"), platform::DialogAnswer{platform::IDCANCEL, {}, {}}, "the about box")
            .answerIf(from("EngineConfirmRewrite"), platform::DialogAnswer{platform::IDYES, {}, {}}, "the question")
            .answerIf(from("EngineConfirmRewrite"), platform::DialogAnswer{platform::IDNO, {}, {}}, "the question")
            .answerIf(from("EngineQuickHelp"), platform::DialogAnswer{platform::IDOK, {}, {}}, "the quick help");
        QCOMPARE(showAboutBox(nullptr), 1); // "Check for Updates"
        QCOMPARE(showAboutBox(nullptr), 0);
        QCOMPARE(confirmRewrite(nullptr), 1);
        QCOMPARE(confirmRewrite(nullptr), 0);
        QCOMPARE(showQuickHelp(nullptr), 0);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
        QVERIFY(script.allUsed());
        QVERIFY(script.seen()[0].hasButton(100) && script.seen()[0].hasButton(platform::IDCANCEL));
        QVERIFY(script.seen()[2].text.contains("rewrites the document"));
    }

    void configurationChosenInTheFileDialogIsLoaded()
    {
        QTemporaryDir dir;
        const QString config = dir.filePath("strict.qvcfg");
        {
            QFile f(config);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("version = 9.03-7\nmax-messages = 17\n");
        }
        EngineSettings settings;
        const int before = settings.maxMessages;
        platform::ScriptedDialogs script;
        auto open = [](const platform::DialogRequest& r) {
            return r.source == QLatin1String("OpenDialog") && r.caption == QLatin1String("Load Validator Configuration");
        };
        script.answerIf(open, platform::DialogAnswer{platform::IDCANCEL, {}, {}}, "the open dialog")
            .answerIf(open, platform::DialogAnswer{platform::IDOK, {}, config}, "the open dialog");
        QCOMPARE(letUserLoadConfiguration(nullptr, settings), 1); // cancelled: nothing changes
        QCOMPARE(settings.maxMessages, before);
        QCOMPARE(letUserLoadConfiguration(nullptr, settings), 0);
        QCOMPARE(settings.maxMessages, 17);
        QCOMPARE(settings.configVersion, QStringLiteral("9.03-7"));
        QCOMPARE(settings.configFile, config);
    }
};

QTEST_MAIN(EngineOptionsTest)
#include "test_engine_options.moc"
