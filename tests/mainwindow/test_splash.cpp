// The splash on the offscreen platform: every start-up status is on the screen as soon as it is set
// (no event processing in between), the statuses of the main window's construction are painted in
// their turn, and the splash goes by the first idle time, after which a status goes to the status bar
// once start-up is complete and nowhere before.
#include "KvexRegistryExW.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "WindowHelpers.h"
#include "WindowServices.h"
#include "splashform.h"
#include "../support/Painted.h"
#include "../support/ShippedProgram.h"
#include "../support/TestEngine.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QtTest>

namespace {

// The start-up's side of the window services before the main window takes over: statuses go to the
// splash.
struct SplashServices : WindowServices {
    SplashServices() { SetWindowServices(this); }
    ~SplashServices() override
    {
        if (&windowServices() == static_cast<WindowServices*>(this))
            SetWindowServices(nullptr);
    }
    void SetSplashStatus(const QString& text) override { ShowSplashMessage(text); }
};

TSplashForm* Splash() { return qobject_cast<TSplashForm*>(splashwindow.data()); }

// What the window system holds of the splash now, beside the splash drawn afresh.
QImage OnScreen(QWidget* w)
{
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage Drawn(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The texts the status line had each time it was painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : label_(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == label_ && event->type() == QEvent::Paint)
            texts << label_->text();
        return false;
    }

private:
    QLabel* label_;
};

void CloseSplash()
{
    delete splashwindow.data();
    splashwindow = nullptr;
}

}  // namespace

class SplashTest : public QObject {
    Q_OBJECT
    testsupport::TestEngine validator;

private slots:
    void initTestCase()
    {
        QVERIFY(testsupport::NewShippedProgram());
        QVERIFY(validator.loadReal());
    }
    void init()
    {
        QVERIFY(testsupport::NewShippedProgram());
        theprogram->volatileinfo->enginehandle = validator.handle;
    }
    void cleanup()
    {
        CloseSplash();
        SetWindowServices(nullptr);
    }
    void cleanupTestCase()
    {
        delete theprogram;
        theprogram = nullptr;
        validator.unload();
    }

    // The statuses of a start in their order, each set with nothing run in between: the label holds it
    // and the screen shows the splash exactly as it draws with it, also where a shorter text follows a
    // longer one.
    void eachStatusOnTheScreenAtOnce()
    {
        const QStringList statuses{
            "Reading registry...", "Loading DLL...", "Initializing DLL pointers...", "Loading configuration...",
            "Creating main editor form...", "Entering main form constructor...",
            "Initializing editors and other controls...", "Initializing syntax parsers...",
            "Initializing other properties...", "Updating menus...", "Processing images...", "Running..."};
        QCOMPARE(ShowSplash(kShowSplash), 0);
        TSplashForm* splash = Splash();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->windowTitle(), QStringLiteral("Tagsmith Lite v9.0301"));
        QCOMPARE(splash->LoadingLabel->text(), QStringLiteral("Loading Tagsmith Lite v9.0301..."));
        QCOMPARE(splash->StatusLabel->text(), QStringLiteral("Loading..."));
        QImage shown = OnScreen(splash);
        QCOMPARE(shown, Drawn(splash));
        const QString why = testsupport::whyNotPainted(shown);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        QVERIFY(testsupport::pixelsOfColour(shown, QColor(0, 0, 0x80)) > 0);  // the navy lines

        for (const QString& status : statuses) {
            ShowSplashMessage(status);
            QCOMPARE(splash->StatusLabel->text(), status);
            const QImage now = OnScreen(splash);
            QVERIFY2(now == Drawn(splash), qPrintable(status));
            QVERIFY2(now != shown, qPrintable(status));
            shown = now;
        }
        testsupport::saveShot(splash, QStringLiteral("splash-running.png"));

        // Between the larger steps the whole splash catches up with what was asked of it meanwhile.
        splash->LoadingLabel->setText(QStringLiteral("Loading again..."));
        LetSplashRepaint();
        QCOMPARE(OnScreen(splash), Drawn(splash));
    }

    // The main window's construction paints each of its statuses in turn on the splash, which stays up
    // until the window is; the first idle time takes it away. A status after that shows nowhere until
    // start-up is complete, then as a green notice in the status bar.
    void constructionStatusesInTurnAndTheSplashGoes()
    {
        SplashServices services;
        ShowSplash(kShowSplash);
        QVERIFY(Splash());
        PaintedTexts painted(Splash()->StatusLabel);
        QPointer<TQuorinQEForm> form = new TQuorinQEForm;
        const QStringList expected{"Entering main form constructor...", "Initializing editors and other controls...",
                                   "Initializing syntax parsers...", "Initializing other properties...",
                                   "Updating menus..."};
        QStringList seen;
        for (const QString& t : painted.texts)
            if (seen.isEmpty() || seen.last() != t)
                seen << t;
        QCOMPARE(seen, expected);
        QVERIFY(splashwindow);
        form->show();
        form->StartIdleProcessing();
        QTRY_VERIFY_WITH_TIMEOUT(theprogram->volatileinfo->startupcomplete == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(splashwindow.isNull(), 10000);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<TSplashForm*>(w), "a splash is left");

        // Gone, and start-up not complete: the text goes nowhere.
        const QString before = form->StatusTextStatusBarLabel->text();
        theprogram->volatileinfo->startupcomplete = 0;
        form->SetSplashStatus(QStringLiteral("Not shown"));
        QVERIFY(splashwindow.isNull());
        QCOMPARE(form->StatusTextStatusBarLabel->text(), before);
        // Complete: a notice.
        theprogram->volatileinfo->startupcomplete = 1;
        form->SetSplashStatus(QStringLiteral("Shown as a notice"));
        QCOMPARE(form->StatusTextStatusBarLabel->text(), QStringLiteral("Shown as a notice"));
        delete form.data();
    }

    // The maker's home address shows as it is set, a query string's "&" too.
    void homeAddressAsSet()
    {
        const std::u16string address = u"https://www.example.test/home?a=1&b=<2>";
        {
            KvexRegistryExW reg(0);
            QVERIFY(reg.OpenKeyEx(kSettingsKey, true));
            QVERIFY(reg.WriteStringEx(u"HomeAddress", address.c_str()));
        }
        ShowSplash(kShowSplash);
        QVERIFY(Splash());
        QCOMPARE(Splash()->QuorinHomeLinkLabel->text(), QString::fromStdU16String(address));
        QCOMPARE(Splash()->QuorinHomeLinkLabel->textFormat(), Qt::PlainText);
        KvexRegistryExW reg(0);
        QVERIFY(reg.OpenKeyEx(kSettingsKey, true));
        QVERIFY(reg.DeleteValueEx(u"HomeAddress"));
    }

    // Without a splash (a running instance was found) the statuses and the catching up do nothing.
    void noSplashNothingShown()
    {
        SplashServices services;
        QVERIFY(splashwindow.isNull());
        windowServices().SetSplashStatus(QStringLiteral("Reading registry..."));
        LetSplashRepaint();
        QVERIFY(splashwindow.isNull());
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY2(!qobject_cast<TSplashForm*>(w), "a splash was made");
    }
};

QTEST_MAIN(SplashTest)
#include "test_splash.moc"
