// How long reading the inserters' configuration files and building their menu toolbars takes, and the
// peak memory of doing it: the five shipped files, and a generated file of 1 MB. Beside each, the floor
// measured in the same run: the files read into a node tree only, and as many plain menu items made in
// one menu. Each case runs in a child process of its own, so the peak memory is its own. Prints figures;
// nothing here fails a build.
#include "FileStoreW.h"
#include "KvexNodeClassW.h"
#include "inserterclass.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>

#include <sys/resource.h>

#include <cstdio>

namespace {

constexpr int kRounds = 5;
const char* const kShipped[] = {"taginsertercfg.txt", "cssinsertercfg.txt", "javascriptinsertercfg.txt",
                                "phpinsertercfg.txt", "userinsertercfg.txt"};

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// About 1 MB of items in 40 menus, three levels of submenus, separators and multi-line texts.
QByteArray Generated() {
    QByteArray out = "<?xml version=\"1.0\"?>\n<quorintaginserterconfiguration version=\"1\">\n";
    for (int i = 0; out.size() < 1024 * 1024; ++i) {
        out += "<tag menu=\"Menu " + QByteArray::number(i % 40) + "\" submenu=\"Group " + QByteArray::number(i % 7) +
               "->Part " + QByteArray::number(i % 3) + "\" caption=\"&amp;Item " + QByteArray::number(i) +
               "\" inserttext=\"&lt;div class=&quot;c" + QByteArray::number(i) +
               "&quot;&gt;&#13;&#9;|&#13;&#8;&lt;/div&gt;\" hint=\"Inserts item " + QByteArray::number(i) + ".\"/>\n";
        if (i % 25 == 0) out += "<tag menu=\"Menu " + QByteArray::number(i % 40) + "\" flags=\"4\"/>\n";
    }
    return out + "</quorintaginserterconfiguration>\n";
}

// ours: read each file into items and build its toolbar; floor: read each into a node tree, then make as
// many plain items as the files hold in one menu. Prints "milliseconds items peak-kB".
int RunChild(const QString& mode, const QStringList& files) {
    QElapsedTimer timer;
    qint64 items = 0;
    timer.start();
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& path : files) {
            if (mode == QLatin1String("ours")) {
                std::unique_ptr<PointerArrayManagerW> list;
                if (LoadInserterConfiguration(list, path, nullptr, 0) != 0) return 1;
                QToolBar bar;
                BuildInserterMenu(&bar, list.get());
                items += list->count;
            } else {
                KvexNodeClassW tree;
                const std::u16string name = path.toStdU16String();
                if (LoadNodeTreeFromFile(&tree, name.c_str(), 3) != 2) return 1;
                const KvexNodeClassW* root = tree.childCount() ? tree.childAt(tree.childCount() - 1) : nullptr;
                QToolBar bar;
                QMenu menu(&bar);
                for (int32_t i = 0; root && i < root->childCount(); ++i)
                    if (root->childAt(i)->kind == KvexNodeClassW::kElement) {
                        menu.addAction(QStringLiteral("item"));
                        ++items;
                    }
            }
        }
    }
    std::printf("%.2f %lld %ld\n", double(timer.nsecsElapsed()) / 1e6 / kRounds, static_cast<long long>(items / kRounds),
                PeakKb());
    return 0;
}

QList<QByteArray> Child(const QString& mode, const QStringList& files) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), QStringList{mode} + files);
    p.waitForFinished(-1);
    return p.readAllStandardOutput().trimmed().split(' ');
}

void Report(const char* what, const QStringList& files) {
    const QList<QByteArray> ours = Child(QStringLiteral("ours"), files);
    const QList<QByteArray> floor = Child(QStringLiteral("floor"), files);
    if (ours.size() < 3 || floor.size() < 3) {
        std::printf("%s: a child run failed\n", what);
        return;
    }
    const double ot = ours[0].toDouble(), ft = floor[0].toDouble();
    const double om = ours[2].toDouble(), fm = floor[2].toDouble();
    std::printf("%s (%s items): read and build %8.2f ms   node tree and bare items %8.2f ms   ratio %.2f\n", what,
                ours[1].constData(), ot, ft, ft > 0 ? ot / ft : 0.0);
    std::printf("%s peak memory: ours %6.1f MB   floor %6.1f MB   ratio %.2f\n", what, om / 1024, fm / 1024,
                fm > 0 ? om / fm : 0.0);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && (args[1] == QLatin1String("ours") || args[1] == QLatin1String("floor")))
        return RunChild(args[1], args.mid(2));

    QStringList shipped;
    for (const char* name : kShipped) shipped << QStringLiteral(QUORIN_PROGRAM_DIR "/") + QString::fromLatin1(name);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("generated.txt"));
    QFile f(big);
    const QByteArray text = Generated();
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) return 1;
    f.close();
    std::printf("mean of %d rounds, each case in a process of its own\n", kRounds);
    Report("the five shipped files", shipped);
    Report("a generated file of 1 MB", {big});
    return 0;
}
