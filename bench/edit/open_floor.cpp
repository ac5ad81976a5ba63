// The floor the open and start-up benchmarks measure the programs against: a bare Qt window holding one
// QScintilla editor. Given a file, it reads its bytes, hands them to the editor in one piece and names the
// file in its title. With QUORIN_BENCH_TIMES set it writes "firstidle <ns>" (steady clock) to that file
// when its event loop first falls idle, as quorin does; with "-Quit" it ends there.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <chrono>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const bool quit = args.removeAll(QStringLiteral("-Quit")) > 0;
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.resize(1000, 700);
    QString title = QStringLiteral("floor");
    if (!args.isEmpty()) {
        QFile file(args.first());
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        const QByteArray bytes = file.readAll();
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()),
                             bytes.constData());
        title = QFileInfo(args.first()).fileName();
    }
    editor.setWindowTitle(title);
    editor.show();
    QTimer::singleShot(0, &app, [&] {
        const QString times = qEnvironmentVariable("QUORIN_BENCH_TIMES");
        if (!times.isEmpty()) {
            QFile out(times);
            if (out.open(QIODevice::WriteOnly | QIODevice::Append)) {
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count();
                out.write("firstidle " + QByteArray::number(static_cast<qlonglong>(ns)) + "\n");
            }
        }
        if (quit)
            app.quit();
    });
    return app.exec();
}
