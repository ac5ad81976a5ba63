// The pictures of the main window under the program's style, with no icon theme or only the fallback one:
// the whole window is built, shown and taken through its first idle time without loading a single
// image-format plugin, its commands still show their pictures, and every picture the style reads itself
// is the one Qt's own style shows, in both text directions. The first case must run before anything in
// this process asks Qt's own style for a picture (that loads the plugins).
#include "Options.h"
#include "QuorinQEForm.h"
#include "ResourceIconStyle.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <QAction>
#include <QFile>
#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolBar>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QStyle::StandardPixmap)

namespace {

// The image-format plugins mapped into this process.
QStringList LoadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList out;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/")) {
            const QString file = QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
            if (!out.contains(file))
                out << file;
        }
    return out;
}

QImage Picture(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage Painted(const QIcon& icon, const QRect& rect, QIcon::Mode mode)
{
    QImage out(48, 48, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    icon.paint(&painter, rect, Qt::AlignCenter, mode);
    return out;
}

}  // namespace

class StartPicturesTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;
    std::unique_ptr<QStyle> qtstyle;  // Qt's own style, to compare with

private slots:
    void initTestCase()
    {
        QApplication::setStyle(new ResourceIconStyle(QApplication::style()->name()));
        QVERIFY(QIcon::themeName().isEmpty());
        QVERIFY(testsupport::NewShippedProgram());
        QVERIFY(validator.loadReal());
        theprogram->volatileinfo->enginehandle = validator.handle;
    }
    void cleanupTestCase()
    {
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    void windowStartsWithoutImagePlugins()
    {
        QVERIFY2(LoadedImagePlugins().isEmpty(), qPrintable(LoadedImagePlugins().join(u' ')));
        // On an X display without a desktop Qt names the fallback theme, which has none of these pictures.
        QIcon::setThemeName(QStringLiteral("hicolor"));
        QVERIFY(!ResourceIconStyle::InTheme(QStyle::SP_DialogSaveButton, false));
        {
            TQuorinQEForm form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            form.StartIdleProcessing();
            QVERIFY(QTest::qWaitFor([] { return theprogram->volatileinfo->startupcomplete == 1; }, 10000));
            form.grab();  // every tool bar button painted with its picture
            // The common commands and the extension buttons have their pictures, read without a plugin.
            for (const char* name : {"FileOpen", "FileSave", "FileClose", "FileReload", "EditUndo", "EditRedo",
                                     "ToolsValidate", "HelpContents"}) {
                QAction* a = form.actions->action(QString::fromLatin1(name));
                QVERIFY2(a && !a->icon().isNull() && !a->icon().pixmap(16, 16).isNull(), name);
            }
            const QList<QToolBar*> bars = form.findChildren<QToolBar*>();
            QVERIFY(!bars.isEmpty());
            QVERIFY(!form.menuBar()->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton).isNull());
            QVERIFY2(LoadedImagePlugins().isEmpty(), qPrintable(LoadedImagePlugins().join(u' ')));
        }
        QIcon::setThemeName(QString());
        // A picture of another format, when one is first needed, still finds its plugin.
        if (QImageReader::supportedImageFormats().contains("ico")) {
            QImageReader reader(QFINDTESTDATA("test_start_pictures.cpp"));
            reader.setFormat("ico");
            reader.canRead();
            QVERIFY(!LoadedImagePlugins().isEmpty());
        }
    }

    void picturesAreQtsOwn_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("picture");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("readHere");  // false: left to Qt's style
        const struct {
            const char* name;
            QStyle::StandardPixmap picture;
            bool readHere;
        } rows[] = {
            {"menu and tool bar extension", QStyle::SP_ToolBarHorizontalExtensionButton, true},
            {"vertical extension", QStyle::SP_ToolBarVerticalExtensionButton, true},
            {"maximise", QStyle::SP_TitleBarMaxButton, true},
            {"network drive", QStyle::SP_DriveNetIcon, true},
            {"file", QStyle::SP_FileIcon, true},
            {"contents view", QStyle::SP_FileDialogContentsView, true},
            {"help", QStyle::SP_DialogHelpButton, true},
            {"open", QStyle::SP_DialogOpenButton, true},
            {"save", QStyle::SP_DialogSaveButton, true},
            {"close", QStyle::SP_DialogCloseButton, true},
            {"apply", QStyle::SP_DialogApplyButton, true},
            {"left", QStyle::SP_ArrowLeft, true},
            {"right", QStyle::SP_ArrowRight, true},
            {"back", QStyle::SP_ArrowBack, true},
            {"forward", QStyle::SP_ArrowForward, true},
            {"reload", QStyle::SP_BrowserReload, true},
            {"warning box", QStyle::SP_MessageBoxWarning, false},
            {"title bar close", QStyle::SP_TitleBarCloseButton, false},
            {"title bar restore", QStyle::SP_TitleBarNormalButton, false},
            {"title bar minimise", QStyle::SP_TitleBarMinButton, false},
            {"dock close", QStyle::SP_DockWidgetCloseButton, false},
            {"trash", QStyle::SP_TrashIcon, false},
        };
        for (const auto& r : rows)
            for (bool rtl : {false, true})
                QTest::addRow("%s%s", r.name, rtl ? ", right to left" : "") << r.picture << rtl << r.readHere;
    }
    void picturesAreQtsOwn()
    {
        QFETCH(QStyle::StandardPixmap, picture);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, readHere);
        if (!qtstyle)
            qtstyle.reset(QStyleFactory::create(static_cast<QProxyStyle*>(QApplication::style())->baseStyle()->name()));
        QVERIFY(qtstyle);
        QCOMPARE(ResourceIconStyle::ResourceFiles(picture, rightToLeft).isEmpty(), !readHere);
        QStyleOption option;
        option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const QIcon ours = QApplication::style()->standardIcon(picture, &option);
        const QIcon qts = qtstyle->standardIcon(picture, &option);
        // Qt's icon reads each file when a size is first asked of it, and from then on knows the picture's
        // own size (a few of its files are a pixel or so smaller than their names say).
        for (const QSize& size : qts.availableSizes())
            qts.pixmap(size);
        QVERIFY(!ours.isNull());
        const auto sizes = [](const QIcon& icon) {
            QStringList out;
            for (const QSize& s : icon.availableSizes())
                out << QString::number(s.width());
            return out.join(u' ');
        };
        QCOMPARE(sizes(ours), sizes(qts));
        for (int size : {8, 16, 24, 32, 48})
            QVERIFY2(Picture(ours, size) == Picture(qts, size),
                     qPrintable(QStringLiteral("at %1: sizes %2, Qt's %3").arg(size).arg(sizes(ours), sizes(qts))));
        // Painted into a rectangle, as buttons and menus draw it, the picture read for that size alone is
        // the one an icon holding every file paints, centred the same way. (The extension arrows, which are
        // not square, come out a pixel narrower than such an icon paints them when shrunk, as they always
        // did under this style.)
        if (!readHere || ours.actualSize(QSize(64, 64)).width() != ours.actualSize(QSize(64, 64)).height())
            return;
        const QIcon whole = PngIcon(ResourceIconStyle::ResourceFiles(picture, rightToLeft));
        for (const QRect& rect : {QRect(2, 3, 20, 20), QRect(0, 0, 36, 28), QRect(5, 5, 16, 16), QRect(1, 1, 46, 40)})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                QVERIFY2(Painted(ours, rect, mode) == Painted(whole, rect, mode),
                         qPrintable(QStringLiteral("in %1x%2, mode %3").arg(rect.width()).arg(rect.height()).arg(int(mode))));
    }

    // A file that is not a PNG gives no picture rather than one read some other way.
    void pngIconReadsOnlyPng()
    {
        QVERIFY(!PngIcon({QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png")}).isNull());
        QVERIFY(PngIcon({QFINDTESTDATA("test_start_pictures.cpp")}).isNull());
        QVERIFY(PngIcon({QStringLiteral(":/no/such/picture.png")}).isNull());
    }
};

QTEST_MAIN(StartPicturesTest)
#include "test_start_pictures.moc"
