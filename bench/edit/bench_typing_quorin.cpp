// Typing at the end of the 20 MB page in quorin's real main window (the page opened as a user opens it,
// with the shipped settings, validation on open off), through real key events, beside a bare QScintilla
// window holding the same text. Each key is proven handled and followed by what it caused: the status
// bar, the caption, the window's idle work. Prints the time a key and the longest key; never fails.
#include "EditDocument.h"
#include "EditView.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "Settings.h"
#include "fileinfoclass.h"
#include "WindowTyping.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

benchsupport::WindowTyped inWindow(const QString& path, const QTemporaryDir& home, double& openMs)
{
    FolderSources sources;
    sources.programfolder = QStringLiteral(QUORIN_PROGRAM_DIR);
    sources.appdataroot = home.filePath(QStringLiteral("data"));
    sources.temproot = home.filePath(QStringLiteral("tmp"));
    theprogram = new prgclass(sources);
    ReadSettings();
    theprogram->interfaceinfo->flags2v45 &= ~0x2u;  // no validation on open
    if (qEnvironmentVariableIsSet("BENCH_NO_WRAP"))
        theprogram->interfaceinfo->interfaceflags40 &= ~0x2;  // to look at typing alone, faster
    auto form = std::make_unique<TQuorinQEForm>();
    theprogram->volatileinfo->startupcomplete = 1;
    form->UpdateTabControls();
    form->resize(1000, 700);
    form->show();
    QCoreApplication::processEvents();
    QElapsedTimer open;
    open.start();
    form->OpenDocument(StrStoreW(path), 0);
    while (open.elapsed() < 300000) {
        fileinfoclass* doc = form->GetCurrentDocument();
        if (doc && doc->filename.toQString() == path)
            break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    openMs = open.nsecsElapsed() / 1e6;
    benchsupport::WindowTyped t;
    platform::EditView* view = form->ActiveEditView();
    if (!view || !view->editDocument())
        return t;
    view->setCaretOffset(view->editDocument()->positions().offsetFromPosition(view->editDocument()->byteLength()));
    platform::EditDocument* doc = view->editDocument();
    t = benchsupport::typeEarlyAndIdle(view, [doc] { return static_cast<long>(doc->byteLength()); });
    doc->setModified(false);
    form.reset();
    delete theprogram;
    theprogram = nullptr;
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QUORIN_SCRIPTED_DIALOGS", "1");  // a box ends the run at once instead of waiting unseen
    return benchsupport::runWindowTyping(argc, argv, "quorin's main window", inWindow);
}
