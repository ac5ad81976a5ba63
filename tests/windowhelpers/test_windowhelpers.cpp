// Focus and window-state helpers refuse to act while the main window is built or the program shuts
// down; the bring-to-front flags expand as the command queue needs; file dialogs and save-error texts.
#include "Exception.h"
#include "Options.h"
#include "WindowHelpers.h"
#include "WindowServices.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Builds a program object over a fresh temporary folder tree with one 1920x1080 screen, installs
// it as theprogram and clears BuildingMainWindow, so each test starts in the state where the
// helpers are allowed to act.
class WindowHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        FolderSources src;
        src.programfolder = dir.filePath("program");
        src.appdataroot = dir.filePath("data");
        src.temproot = dir.filePath("tmp");
        program = std::make_unique<prgclass>(src, ScreenInfo{QSize(1920, 1080), QRect(0, 0, 1920, 1040)});
        theprogram = program.get();
        program->volatileinfo->stateflags &= ~stateflag::BuildingMainWindow;
    }
    // Resets every global the tests set, so a later test never sees a program, splash widget or
    // services object that this test destroyed.
    void TearDown() override {
        theprogram = nullptr;
        splashwindow = nullptr;
        SetWindowServices(nullptr);
    }
    QTemporaryDir dir;
    std::unique_ptr<prgclass> program;
};
// Window services that know only the main window; installed for its lifetime.
struct MainWindowOnly : WindowServices {
    // Installs itself as the window services on construction and uninstalls on destruction, so it
    // must live at least as long as any helper call that asks for the main window.
    explicit MainWindowOnly(QWidget* w) : window(w) { SetWindowServices(this); }
    ~MainWindowOnly() override { SetWindowServices(nullptr); }
    QWidget* MainWindow() override { return window; }
    QWidget* window;
};
} // namespace

TEST_F(WindowHelpers, FocusOnlyWhenTheProgramAllowsIt) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* hidden = new QLineEdit(&form);
    form.show();
    hidden->hide();
    // The return codes the test relies on: -1 for a null control, 1 when focus was given, 0 when
    // it was refused.
    EXPECT_EQ(SafeSetFocus(nullptr), -1);
    EXPECT_EQ(SafeSetFocus(edit), 1);
    EXPECT_EQ(SafeSetActiveControl(&form, edit), 1);
    // Without a form, SafeSetActiveControl refuses and returns 0 even for a focusable control.
    EXPECT_EQ(SafeSetActiveControl(nullptr, edit), 0);
    EXPECT_EQ(SafeSetFocus(hidden), 0);
    edit->setEnabled(false);
    EXPECT_EQ(SafeSetFocus(edit), 0);
    edit->setEnabled(true);
    // A control that hands its focus to one inside it (as an edit view does to its editor) takes the
    // keyboard, whatever its own focus policy says; one whose inner control takes none does not.
    auto* wrapper = new QWidget(&form);
    auto* inner = new QLineEdit(wrapper);
    wrapper->setFocusPolicy(Qt::NoFocus);
    wrapper->setFocusProxy(inner);
    wrapper->show();
    EXPECT_EQ(SafeSetFocus(wrapper), 1);
    EXPECT_EQ(form.focusWidget(), inner);
    // Once the inner control takes no focus, the wrapper is refused, even though it still has a
    // focus proxy.
    inner->setFocusPolicy(Qt::NoFocus);
    EXPECT_EQ(SafeSetFocus(wrapper), 0);

    struct Case {
        const char* what;
        std::function<void()> set, undo;
    };
    // Each case puts the program into one refusing state and undoes it afterwards, so the next
    // case again starts from the allowed state.
    const Case cases[] = {
        {"main window being built",
         [&] { program->volatileinfo->stateflags |= stateflag::BuildingMainWindow; },
         [&] { program->volatileinfo->stateflags &= ~stateflag::BuildingMainWindow; }},
        {"shutting down", [&] { program->volatileinfo->shuttingdown = 1; },
         [&] { program->volatileinfo->shuttingdown = 0; }},
        {"no program object", [&] { theprogram = nullptr; }, [&] { theprogram = program.get(); }},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(SafeSetFocus(edit), 0) << c.what;
        EXPECT_EQ(SafeSetActiveControl(&form, edit), 0) << c.what;
        QWidget w;
        w.show();
        w.showMaximized();
        ChangeWindowState(&w, 0);
        // While shutting down or without a program object, state 0 must leave the maximized window
        // maximized; while the main window is built, the test accepts either outcome; std::string
        // is needed because what is a plain char pointer.
        EXPECT_TRUE(w.isMaximized() || c.what == std::string("main window being built")) << c.what;
        c.undo();
    }
    QWidget splash;
    splash.setFocusPolicy(Qt::StrongFocus);
    splash.show();
    splashwindow = &splash;
    // Focusing the registered splash window gives the distinct result 2 instead of 1.
    EXPECT_EQ(SafeSetFocus(&splash), 2);
}

TEST_F(WindowHelpers, FocusInside) {
    QWidget form;
    auto* edit = new QLineEdit(&form);
    QWidget other;
    form.show();
    form.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    // Only checked when the platform actually moved focus to the edit; the null check below holds
    // on every platform.
    if (QApplication::focusWidget() == edit) { // the offscreen platform gives focus to the active window
        EXPECT_TRUE(IsFocusInside(&form));
        EXPECT_FALSE(IsFocusInside(&other));
    }
    EXPECT_FALSE(IsFocusInside(nullptr));
}

TEST_F(WindowHelpers, BringToFrontFlagExpansion) {
    using namespace bringflag;
    struct Case {
        int32_t flags;
        std::vector<int32_t> steps;
    };
    // All expands to five steps in a fixed order; KeepApplication removes RestoreApplication even
    // when it is also set explicitly; other flags map one to one, and 0 gives no steps.
    const Case cases[] = {
        {All, {RestoreApplication, RestoreForm, Show, Foreground, Focus}},
        {All | KeepApplication, {RestoreForm, Show, Foreground, Focus}},
        {All | KeepApplication | RestoreApplication, {RestoreForm, Show, Foreground, Focus}},
        {Show | Activate, {Show, Activate}},
        {Focus | RestoreForm, {RestoreForm, Focus}},
        {0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BringFormToFrontSteps(c.flags), c.steps) << std::hex << c.flags;

    // A null form returns -1; a minimized main window is restored, shown and reported with 0.
    EXPECT_EQ(BringFormToFront(nullptr, All), -1);
    QWidget main;
    MainWindowOnly services(&main);
    main.show();
    main.showMinimized();
    EXPECT_EQ(BringFormToFront(&main, All), 0);
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
}

TEST_F(WindowHelpers, WindowStateAndTopmostAndMainForm) {
    QWidget w;
    w.show();
    EXPECT_EQ(ChangeWindowState(nullptr, 2), -1);
    // State 0 means restore; on a window that is neither minimized nor maximized it changes
    // nothing.
    ChangeWindowState(&w, 0); // a normal window stays as it is
    EXPECT_EQ(w.windowState(), Qt::WindowNoState);
    ChangeWindowState(&w, 2);
    EXPECT_TRUE(w.isMaximized());
    ChangeWindowState(&w, 0);
    EXPECT_FALSE(w.isMaximized());
    ChangeWindowState(&w, 1);
    EXPECT_TRUE(w.isMinimized());
    ChangeWindowState(&w, 0);
    EXPECT_FALSE(w.isMinimized());

    w.setGeometry(20, 30, 200, 100);
    // Changing window flags can hide a widget in Qt, so the test checks that KeepOnTop leaves it
    // visible at the same geometry.
    EXPECT_TRUE(KeepOnTop(&w, true, false));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.geometry(), QRect(20, 30, 200, 100));
    KeepOnTop(&w, false, false);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);

    // Asked again for the state it has, a shown window is left as it is: mapped again it would rise above
    // a box that came up meanwhile (a transfer ending while its password box is open).
    struct HideCounter : QObject {
        int hides = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            hides += e->type() == QEvent::Hide;
            return false;
        }
    } counter;
    w.installEventFilter(&counter);
    // For both off and on, the state is set once first; repeating the same request, whatever the
    // last argument, must cause no Hide event.
    for (const bool on : {false, true}) {
        KeepOnTop(&w, on, true);
        const int before = counter.hides;
        KeepOnTop(&w, on, true);
        KeepOnTop(&w, on, false);
        EXPECT_EQ(counter.hides, before) << "on " << on;
        EXPECT_TRUE(w.isVisible());
    }
    w.removeEventFilter(&counter);

    // Without installed services there is no main form; with them, argument 1 returns the main
    // window while 0 still gives null.
    EXPECT_EQ(GetMainFormHandle(nullptr, 1), nullptr);
    MainWindowOnly services(&w);
    EXPECT_EQ(GetMainFormHandle(nullptr, 1), &w);
    EXPECT_EQ(GetMainFormHandle(nullptr, 0), nullptr);
    // EnableMainForm acts on the window returned by the installed services.
    EnableMainForm(false);
    EXPECT_FALSE(w.isEnabled());
    EnableMainForm(true);
    EXPECT_TRUE(w.isEnabled());
}

TEST_F(WindowHelpers, FileDialogPath) {
    QFileDialog d;
    d.setOption(QFileDialog::DontUseNativeDialog);
    const QString folder = dir.filePath("site");
    QDir().mkpath(folder);
    // The folder part becomes the dialog's directory, and the name, colon and backslash included,
    // is selected unchanged as a file name.
    SetFileDialogPath(&d, StrStoreW(folder + "/a:b\\c.htm"));
    EXPECT_EQ(QDir(d.directory()).absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(QFileInfo(d.selectedFiles().value(0)).fileName(), "a:b\\c.htm");
    // An empty path must move the dialog away from the earlier folder and drop the earlier
    // selection.
    SetFileDialogPath(&d, StrStoreW());
    EXPECT_NE(QDir(d.directory()).absolutePath(), QDir(folder).absolutePath());
    EXPECT_NE(QFileInfo(d.selectedFiles().value(0)).fileName(), "a:b\\c.htm");
    QWidget notADialog;
    // A widget that is no QFileDialog is accepted without effect.
    SetFileDialogPath(&notADialog, StrStoreW(folder)); // left alone
}

TEST(SaveErrorText, Texts) {
    StrStoreW t;
    // Without extra info or an exception, the text is only the sentence naming the path.
    BuildSaveErrorText(t, u"/site/index.htm", nullptr, nullptr);
    EXPECT_EQ(t.toQString(), "Error saving /site/index.htm.");
    KvexTDInfo info;
    Exception e("Permission denied");
    // With an exception, its message is added after a blank line, and the info object gets an
    // information icon and a footer with advice.
    BuildSaveErrorText(t, u"/site/index.htm", &info, &e);
    EXPECT_EQ(t.toQString(), "Error saving /site/index.htm.\n\nMore info: Permission denied");
    EXPECT_EQ(info.footericon, KvexTDInfo::IconInformation);
    EXPECT_TRUE(info.footer.toQString().startsWith("Check the path, filename, and disk access rights"));
    // An exception with an empty message adds nothing, giving the same text as having no
    // exception.
    Exception empty("");
    BuildSaveErrorText(t, u"x", nullptr, &empty);
    EXPECT_EQ(t.toQString(), "Error saving x.");
}
