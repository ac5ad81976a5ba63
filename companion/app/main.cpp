// The entry of mirex2: one instance per user. A later start hands its first parameter (as an absolute
// path, when it names an existing file) to the running window and ends; the first start shows the
// optional splash, builds the main window and runs the event loop.
#include "SafeFileWriter.h"
#include "main_form.h"
#include "msg_box.h"
#include "preview.h"

#include "CloseOnSignal.h"
#include "ImmediateMnemonics.h"
#include "HeapReserve.h"
#include "SingleInstance.h"
#include "files_man.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QSplashScreen>
#include <QTranslator>
#include <cstdio>
#include <memory>

namespace {

// The splash picture, drawn rather than shipped.
QPixmap splashPicture() {
    QPixmap pm(420, 220);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(0x2B, 0x57, 0x97));
    g.setColorAt(1, QColor(0x12, 0x2B, 0x4F));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont big(QStringLiteral("Sans Serif"), 40, QFont::Bold);
    p.setFont(big);
    p.drawText(QRect(0, 40, pm.width(), 80), Qt::AlignCenter, QStringLiteral("Mirex2"));
    QFont small(QStringLiteral("Sans Serif"), 11);
    p.setFont(small);
    p.drawText(QRect(0, 120, pm.width(), 30), Qt::AlignCenter, QStringLiteral("Edytor stron WWW"));
    p.drawText(QRect(0, 170, pm.width(), 30), Qt::AlignCenter,
               QStringLiteral("wersja ") + mirex::TfrmMain::GetProgramVersion());
    return pm;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit makes a write fail, never ends the program with the user's edits in it.
    platform::keepFileSizeLimitAnError();
    // The start's allocations on huge pages: a few page faults, not thousands (the size as quorin's).
    platform::ReserveHeapOnHugePages(std::size_t(8) << 20);
    if (mirex::ChooseBrowserSandbox())
        std::fprintf(stderr, "mirex2: running as root, so the preview's browser runs without its sandbox\n");
    // The preview's browser composes its pages in OpenGL contexts shared with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("mirex2"));
    platform::actOnMnemonicsAtOnce(app);
    // Dates, month and day names in its dialogs (calendars, date fields) in Polish like its texts.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // Qt's own dialogs (file dialogs, input boxes) speak Polish like the rest of the program.
    QTranslator qtPolish;
    if (qtPolish.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtPolish);

    const QStringList arguments = app.arguments().mid(1);

    platform::SingleInstance instance(QStringLiteral("mirex2_xhtml_app"));
    switch (instance.start()) {
    case platform::SingleInstance::Role::Failed:
        mirex::MessageBox(nullptr, instance.errorString(), QStringLiteral("Mirex"), mirex::MsgIcon::Error);
        return 1;
    case platform::SingleInstance::Role::Secondary: {
        // Only a name that stands for something crosses, as an absolute path (a folder, pipe or device
        // too, which the running instance refuses with its box); an empty message only brings the window
        // forward.
        QByteArray message;
        if (!arguments.isEmpty() && mirex::NamesSomethingOnDisk(arguments.first()))
            message = QFile::encodeName(QFileInfo(arguments.first()).absoluteFilePath());
        instance.sendMessage(message);
        return 0;
    }
    case platform::SingleInstance::Role::Primary: break;
    }

    QApplication::setOverrideCursor(Qt::BusyCursor);
    std::unique_ptr<QSplashScreen> splash;
    if (mirex::TfrmMain::SplashRequested(arguments)) {
        splash = std::make_unique<QSplashScreen>(splashPicture());
        splash->setWindowTitle(QStringLiteral("Mirex2"));
        splash->show();
        app.processEvents();
    }

    mirex::TfrmMain form(arguments);
    QObject::connect(&instance, &platform::SingleInstance::messageReceived, &form,
                     [&form](const QByteArray& m) { form.ReceiveInstanceMessage(m); });
    form.show();
    // A termination signal asks as the close button does: unsaved work is never dropped unasked.
    platform::closeOnTerminationSignals([&form] { form.close(); });
    if (splash) {
        splash->finish(&form);
        splash.reset();
    }
    QApplication::restoreOverrideCursor();
    return app.exec();
}
