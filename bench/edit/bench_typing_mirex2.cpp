// Typing at the end of the 20 MB page in mirex2's real main window (opened through its own open path),
// through real key events, beside a bare QScintilla window holding the same text. Each key is proven
// handled and followed by what it caused (status bar, caption, the window's timers). Prints the time a
// key and the longest key; never fails.
#include "EditDocument.h"
#include "EditView.h"
#include "files_man.h"
#include "main_form.h"
#include "../support/BenchPage.h"
#include "../support/TypeKeys.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kLines = 400000;
constexpr int kKeys = 200;

benchsupport::Typed bare(const QByteArray& page)
{
    QsciScintilla editor;
    editor.setUtf8(true);
    editor.resize(1000, 700);
    editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(page.size()), page.constData());
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    return benchsupport::typeKeys(&editor, kKeys, [&] { return editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH); });
}

benchsupport::Typed inWindow(const QString& path, const QTemporaryDir& home, double& openMs)
{
    mirex::TfrmMain form({QStringLiteral("-INI:") + home.path() + QLatin1Char('/')});
    form.resize(1000, 700);
    form.show();
    QCoreApplication::processEvents();
    QElapsedTimer open;
    open.start();
    mirex::OpenDocument(form, path, false, QStringLiteral(".html"), -1);
    QCoreApplication::processEvents();
    openMs = open.nsecsElapsed() / 1e6;
    benchsupport::Typed t;
    platform::EditView* view = form.SciEditor;
    platform::EditDocument* doc = view ? view->editDocument() : nullptr;
    if (!doc)
        return t;
    view->setCaretOffset(doc->positions().offsetFromPosition(doc->byteLength()));
    t = benchsupport::typeKeys(view, kKeys, [doc] { return static_cast<long>(doc->byteLength()); });
    doc->setModified(false);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's preview page: its browser engine refuses to start as root without this.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, home.filePath(QString::fromLatin1(name)).toLocal8Bit());
    QApplication app(argc, argv);
    const QByteArray page = benchpage::makeDocument(kLines);
    const QString path = home.filePath(QStringLiteral("page.html"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size())
            return 1;
    }
    std::printf("typing %d keys at the end of a %.1f MB page of %d lines\n", kKeys, page.size() / 1048576.0, kLines);
    // BENCH_NO_FLOOR: the window alone, to profile it.
    const benchsupport::Typed floor = qEnvironmentVariableIsSet("BENCH_NO_FLOOR") ? benchsupport::Typed{} : bare(page);
    benchsupport::printTyped("bare QScintilla (floor)", floor, floor);
    double openMs = 0;
    const benchsupport::Typed ours = inWindow(path, home, openMs);
    std::printf("(the page opened in the window in %.0f ms)\n", openMs);
    benchsupport::printTyped("mirex2's main window", ours, floor);
    return 0;
}
