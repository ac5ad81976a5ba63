// Focus, window state and file-dialog helpers.
#include "WindowHelpers.h"
#include "WindowServices.h"

#include "Exception.h"
#include "Options.h"
#include "StandardDialogs.h"

#include <QApplication>
#include <QFileInfo>

QPointer<QWidget> splashwindow;

namespace {
// Focus and state changes wait until the main window stands and stop once shutdown begins.
bool programAllowsFocus() {
    if (!theprogram || !theprogram->volatileinfo)
        return false;
    const volatileclass& v = *theprogram->volatileinfo;
    if (v.shuttingdown || (v.stateflags & stateflag::BuildingMainWindow))
        return false;
    return !QCoreApplication::closingDown();
}

// A control that hands its focus on (an edit view hands it to the editor inside) takes the keyboard
// when the control it hands it to does; its own focus policy says nothing.
bool canTakeFocus(const QWidget* c) {
    if (!c || !c->isVisible() || !c->isEnabled())
        return false;
    const QWidget* taker = c;
    while (taker->focusProxy())
        taker = taker->focusProxy();
    return taker->focusPolicy() != Qt::NoFocus;
}
} // namespace

int SafeSetActiveControl(QWidget* form, QWidget* control) {
    if (!form || !programAllowsFocus() || !canTakeFocus(control))
        return 0;
    try {
        control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
    return 1;
}

int SafeSetFocus(QWidget* control) {
    if (!control)
        return -1;
    if (!programAllowsFocus() || !canTakeFocus(control))
        return 0;
    if (control == splashwindow.data())
        return 2;
    try {
        control->setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
    return 1;
}

bool IsFocusInside(const QWidget* window) {
    const QWidget* f = QApplication::focusWidget();
    return window && f && (f == window || window->isAncestorOf(f));
}

std::vector<int32_t> BringFormToFrontSteps(int32_t flags) {
    using namespace bringflag;
    if (flags & All) {
        flags |= Show | Focus | Foreground | RestoreForm;
        if (flags & KeepApplication)
            flags &= ~RestoreApplication;
        else
            flags |= RestoreApplication;
    }
    std::vector<int32_t> steps;
    for (int32_t step : {RestoreApplication, RestoreForm, Show, Foreground, Focus, Activate})
        if (flags & step)
            steps.push_back(step);
    return steps;
}

int BringFormToFront(QWidget* form, int32_t flags) {
    if (!form)
        return -1;
    for (int32_t step : BringFormToFrontSteps(flags)) {
        switch (step) {
        case bringflag::RestoreApplication:
            if (QWidget* main = windowServices().MainWindow(); main && main->isMinimized())
                main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
            break;
        case bringflag::RestoreForm:
            if (form->isMinimized())
                ChangeWindowState(form, 0);
            break;
        case bringflag::Show:
            form->show();
            break;
        case bringflag::Foreground:
            form->raise();
            form->activateWindow();
            break;
        case bringflag::Focus:
            form->setFocus(Qt::ActiveWindowFocusReason);
            break;
        case bringflag::Activate:
            form->activateWindow();
            break;
        }
    }
    return 0;
}

int ChangeWindowState(QWidget* form, int32_t state) {
    if (!theprogram || !theprogram->volatileinfo || theprogram->volatileinfo->shuttingdown)
        return 0;
    if (!form)
        return -1;
    switch (state) {
    case 0:
        if (form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
            form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        break;
    case 1:
        form->setWindowState(form->windowState() | Qt::WindowMinimized);
        break;
    case 2:
        form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    default:
        break;
    }
    return 0;
}

bool KeepOnTop(QWidget* window, bool on, bool show) {
    if (!window)
        return true;
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    if (on != bool(window->windowFlags() & Qt::WindowStaysOnTopHint)) {
        // Changing the flags hides the window: it comes back where it was, without taking the focus. Only
        // a real change does that: a window mapped again goes to the top of the stack, above a box that
        // came up meanwhile (the end of a transfer while a box is open would bury the box).
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        window->setGeometry(geometry);
    }
    if (wasVisible || show) {
        const bool keep = window->testAttribute(Qt::WA_ShowWithoutActivating);
        window->setAttribute(Qt::WA_ShowWithoutActivating, true);
        window->show();
        window->setAttribute(Qt::WA_ShowWithoutActivating, keep);
    }
    return true;
}

void EnableMainForm(bool enable) {
    if (QWidget* main = windowServices().MainWindow())
        main->setEnabled(enable);
}

QWidget* GetMainFormHandle(void*, int32_t flags) { return (flags & 1) ? windowServices().MainWindow() : nullptr; }

void SetFileDialogPath(QWidget* dialog, const StrStoreW& path) { platform::setFileDialogPath(dialog, path.toQString()); }

void BuildSaveErrorText(StrStoreW& text, const char16_t* fileName, KvexTDInfo* info, const Exception* error) {
    text.setString(u"Error saving ");
    text.appendString(fileName ? fileName : u"");
    text.appendString(u".");
    if (error && !error->Message().isEmpty()) {
        text.appendString(u"\n\nMore info: ");
        text.appendString(reinterpret_cast<const char16_t*>(error->Message().utf16()));
    }
    if (info)
        info->SetFooterInfo(u"Check the path, filename, and disk access rights (is the file read-only?, is it in use "
                            u"by another process?).");
}

void ReplacePngImageLists(QObject*) {}
