// The single instance between real processes: hand-over of a message, stale sockets of a crashed
// instance, two starts at once, refusal of oversized messages and the private folder rule.
#include "SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

using platform::SingleInstance;

class SingleInstanceTest : public QObject {
    Q_OBJECT

    static QString peer() { return QStringLiteral(SINGLEINSTANCE_PEER); }

    // Starts the peer and waits for its first line (its role).
    static QByteArray startPeer(QProcess& p, const QStringList& args) {
        p.start(peer(), args);
        if (!p.waitForStarted(5000))
            return {};
        while (!p.canReadLine())
            if (!p.waitForReadyRead(10000))
                return {};
        return p.readLine().trimmed();
    }

    static QByteArray readLine(QProcess& p) {
        while (!p.canReadLine())
            if (!p.waitForReadyRead(10000))
                return {};
        return p.readLine().trimmed();
    }

private slots:
    void laterStartHandsOverBytes_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addRow("path") << QByteArray("/home/jan/strona.html");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("raw bytes with NUL and non-UTF-8") << QByteArray("a\0b\xb9\xff", 5);
        QTest::addRow("longer than a Windows buffer") << QByteArray(5000, 'x');
        // Far more than a socket's buffer takes at once: written and read in many pieces.
        QTest::addRow("the largest message") << QByteArray(SingleInstance::MaxMessageBytes, '\x5a');
    }

    // The first process listens; this process, started later, hands a message over.
    void laterStartHandsOverBytes() {
        QFETCH(QByteArray, message);
        QProcess first;
        QCOMPARE(startPeer(first, {"serve", "t_handover"}), QByteArray("PRIMARY"));

        SingleInstance later(QStringLiteral("t_handover"));
        QCOMPARE(later.start(), SingleInstance::Role::Secondary);
        QVERIFY2(later.sendMessage(message), qPrintable(later.errorString()));

        QCOMPARE(readLine(first), "MSG [" + message.toHex() + "]");
        QVERIFY(first.waitForFinished(10000));
    }

    // This process listens; a second process delivers, and the signal carries its bytes.
    void primaryReceivesFromSecondProcess() {
        SingleInstance first(QStringLiteral("t_receive"));
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        QSignalSpy spy(&first, &SingleInstance::messageReceived);

        QProcess later;
        later.start(peer(), {"send", "t_receive", QByteArray("/tmp/a b.html").toHex()});
        QVERIFY(spy.wait(10000));
        QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("/tmp/a b.html"));
        QVERIFY(later.waitForFinished(10000));
        QCOMPARE(later.exitCode(), 0);
        QVERIFY(later.readAll().contains("SENT"));
    }

    // A crashed instance leaves its socket file; the next start must not mistake it for a live one.
    void staleSocketOfCrashedInstanceIsReplaced() {
        QProcess crashed;
        QCOMPARE(startPeer(crashed, {"serve", "t_stale"}), QByteArray("PRIMARY"));
        crashed.kill();
        QVERIFY(crashed.waitForFinished(5000));

        SingleInstance probe(QStringLiteral("t_stale"));
        QVERIFY(QFileInfo::exists(SingleInstance::runtimeFolder() + "/t_stale.socket"));
        QCOMPARE(probe.start(), SingleInstance::Role::Primary);
        probe.stop();
        QVERIFY(!QFileInfo::exists(probe.socketPath()));
    }

    // The lock file that orders starts outlives every start (a crashed one's, a killed one's); finding
    // it, with whatever it holds, never keeps a start from deciding.
    void leftoverLockFileDoesNotBlock() {
        const QString lockPath = SingleInstance::runtimeFolder() + "/t_leftover.instance-lock";
        {
            QFile leftover(lockPath);
            QVERIFY(leftover.open(QIODevice::WriteOnly));
            leftover.write("4711\nquorin\nsomehost\n");
        }
        SingleInstance first(QStringLiteral("t_leftover"));
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        SingleInstance again(QStringLiteral("t_leftover"));
        QCOMPARE(again.start(), SingleInstance::Role::Secondary);
        QVERIFY(QFileInfo::exists(lockPath));
    }

    // The socket is for this user alone, whatever the process's umask.
    void socketFileIsOwnerOnly() {
        const mode_t saved = ::umask(0);
        SingleInstance first(QStringLiteral("t_mode"));
        const SingleInstance::Role role = first.start();
        ::umask(saved);
        QCOMPARE(role, SingleInstance::Role::Primary);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(first.socketPath()).constData(), &st), 0);
        QVERIFY(S_ISSOCK(st.st_mode));
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // Several starts at the same moment: exactly one becomes the instance.
    void simultaneousStartsElectOne() {
        constexpr int starts = 5;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < starts; ++i) {
            procs.push_back(std::make_unique<QProcess>());
            procs.back()->start(peer(), {"race", "t_race"});
        }
        int primaries = 0, secondaries = 0;
        for (auto& p : procs) {
            const QByteArray role = readLine(*p);
            primaries += role == "PRIMARY";
            secondaries += role == "SECONDARY";
        }
        QCOMPARE(primaries, 1);
        QCOMPARE(secondaries, starts - 1);
        for (auto& p : procs) {
            p->closeWriteChannel();
            QVERIFY(p->waitForFinished(10000));
        }
    }

    void oversizedMessagesAreRefused() {
        SingleInstance first(QStringLiteral("t_big"));
        QCOMPARE(first.start(), SingleInstance::Role::Primary);
        QSignalSpy spy(&first, &SingleInstance::messageReceived);

        // A peer that announces more than the limit is dropped without a message.
        QLocalSocket raw;
        raw.connectToServer(first.socketPath());
        QVERIFY(raw.waitForConnected(5000));
        uchar header[4];
        qToBigEndian<quint32>(quint32(SingleInstance::MaxMessageBytes + 1), header);
        raw.write(reinterpret_cast<const char*>(header), 4);
        raw.flush();
        QSignalSpy gone(&raw, &QLocalSocket::disconnected);
        QVERIFY(gone.wait(30000));
        QCOMPARE(spy.count(), 0);

        // And the sending side refuses to send it at all.
        SingleInstance later(QStringLiteral("t_big"));
        QCOMPARE(later.start(), SingleInstance::Role::Secondary);
        QVERIFY(!later.sendMessage(QByteArray(SingleInstance::MaxMessageBytes + 1, 'x')));
    }

    // A runtime folder that others may enter is not used; a private one of our own takes its place.
    void openRuntimeFolderIsNotUsed() {
        QTemporaryDir open;
        QVERIFY(open.isValid());
        ::chmod(QFile::encodeName(open.path()).constData(), 0755);
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        const QString folder = SingleInstance::runtimeFolder();
        qputenv("XDG_RUNTIME_DIR", saved);
        QVERIFY(!folder.isEmpty());
        QVERIFY(folder != open.path());
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void secondaryWithoutPrimaryCannotSend() {
        SingleInstance alone(QStringLiteral("t_alone"));
        QVERIFY(!alone.sendMessage("x"));
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "test_singleinstance.moc"
