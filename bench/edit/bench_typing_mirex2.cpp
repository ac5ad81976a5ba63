// Typing at the end of the 20 MB page in mirex2's real main window (opened through its own open path),
// through real key events, beside a bare QScintilla window holding the same text. Each key is proven
// handled and followed by what it caused (status bar, caption, the window's timers). Prints the time a
// key and the longest key; never fails.
#include "EditDocument.h"
#include "EditView.h"
#include "files_man.h"
#include "main_form.h"
#include "WindowTyping.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

benchsupport::WindowTyped inWindow(const QString& path, const QTemporaryDir& home, double& openMs)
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
    benchsupport::WindowTyped t;
    platform::EditView* view = form.SciEditor;
    platform::EditDocument* doc = view ? view->editDocument() : nullptr;
    if (!doc)
        return t;
    view->setCaretOffset(doc->positions().offsetFromPosition(doc->byteLength()));
    t = benchsupport::typeEarlyAndIdle(view, [doc] { return static_cast<long>(doc->byteLength()); });
    doc->setModified(false);
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    // The window's preview page: its browser engine refuses to start as root without this.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return benchsupport::runWindowTyping(argc, argv, "mirex2's main window", inWindow);
}
