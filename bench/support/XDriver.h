// Driving a program's window on a private X display as a user does, for the benchmarks that start the
// real programs: finding a window by its title, reading its title, asking it whether it is alive (the
// _NET_WM_PING question a window manager asks, answered from the program's event loop) and pressing keys
// through XTest (loaded at run time: only the library is needed, not its headers). Header only; include
// it as "../support/XDriver.h" (link X11).
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

namespace benchsupport {

// The first visible window whose title holds `title` (0: none yet).
inline Window windowNamed(const QString& display, const QString& title) {
    QProcess search;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    search.setProcessEnvironment(env);
    search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                             QStringLiteral("--name"), title});
    search.waitForFinished(5000);
    if (search.exitCode() != 0) return 0;
    const QList<QByteArray> ids = search.readAllStandardOutput().trimmed().split('\n');
    return ids.isEmpty() ? 0 : Window(ids.first().trimmed().toULong());
}

// The window's title (_NET_WM_NAME, else WM_NAME).
inline QString windowTitle(Display* x, Window window) {
    const Atom name = XInternAtom(x, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString out;
    if (XGetWindowProperty(x, window, name, 0, 4096, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == utf8) {
        out = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
    } else {
        char* plain = nullptr;
        if (XFetchName(x, window, &plain) && plain) {
            out = QString::fromLocal8Bit(plain);
            XFree(plain);
        }
    }
    if (data) XFree(data);
    return out;
}

// Asks a window whether it is alive and waits for the answer, which its program sends to the root window
// from its event loop. The answer goes to the client that manages the root window's children, so the
// bench takes that part for the wait, passing on every window the program maps or moves meanwhile
// (the display has no window manager). False when no answer came in time.
inline bool answersPing(Display* x, Window window, int limitMs) {
    const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(x, "_NET_WM_PING", False);
    const Window root = DefaultRootWindow(x);
    XSelectInput(x, root, SubstructureNotifyMask | SubstructureRedirectMask);
    XEvent question{};
    question.xclient.type = ClientMessage;
    question.xclient.window = window;
    question.xclient.message_type = protocols;
    question.xclient.format = 32;
    question.xclient.data.l[0] = long(ping);
    question.xclient.data.l[1] = CurrentTime;
    question.xclient.data.l[2] = long(window);
    XSendEvent(x, window, False, NoEventMask, &question);
    XFlush(x);
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && clock.elapsed() < limitMs) {
        while (!answered && XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            if (e.type == MapRequest) {
                XMapWindow(x, e.xmaprequest.window);
            } else if (e.type == ConfigureRequest) {
                XWindowChanges changes{};
                changes.x = e.xconfigurerequest.x;
                changes.y = e.xconfigurerequest.y;
                changes.width = e.xconfigurerequest.width;
                changes.height = e.xconfigurerequest.height;
                changes.border_width = e.xconfigurerequest.border_width;
                changes.sibling = e.xconfigurerequest.above;
                changes.stack_mode = e.xconfigurerequest.detail;
                XConfigureWindow(x, e.xconfigurerequest.window,
                                 static_cast<unsigned>(e.xconfigurerequest.value_mask), &changes);
            } else if (e.type == CirculateRequest) {
                if (e.xcirculaterequest.place == PlaceOnTop)
                    XRaiseWindow(x, e.xcirculaterequest.window);
                else
                    XLowerWindow(x, e.xcirculaterequest.window);
            } else if (e.type == ClientMessage && e.xclient.message_type == protocols &&
                       Atom(e.xclient.data.l[0]) == ping && Window(e.xclient.data.l[2]) == window) {
                answered = true;
            }
        }
        if (!answered) QThread::usleep(200);
    }
    XSelectInput(x, root, NoEventMask);
    XFlush(x);
    return answered;
}

// Real key events through the XTest extension, as a keyboard gives them to the focused window.
class XKeys {
public:
    explicit XKeys(Display* x) : x_(x) {
        if (void* lib = dlopen("libXtst.so.6", RTLD_NOW))
            fake_ = reinterpret_cast<FakeKey>(dlsym(lib, "XTestFakeKeyEvent"));
    }
    bool usable() const { return fake_ != nullptr; }
    // A key with modifiers, as xdotool names them: "ctrl+End", "F3", "a", "shift+F3", "Return".
    bool press(const QString& chord) {
        if (!fake_) return false;
        std::vector<KeyCode> codes;
        for (const QString& part : chord.split(QLatin1Char('+'))) {
            const QString name = part == QLatin1String("ctrl")    ? QStringLiteral("Control_L")
                                 : part == QLatin1String("shift") ? QStringLiteral("Shift_L")
                                 : part == QLatin1String("alt")   ? QStringLiteral("Alt_L")
                                                                  : part;
            const KeySym sym = XStringToKeysym(name.toLatin1().constData());
            const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x_, sym);
            if (!code) return false;
            codes.push_back(code);
        }
        for (KeyCode c : codes)
            fake_(x_, c, True, 0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            fake_(x_, *it, False, 0);
        XFlush(x_);
        return true;
    }

private:
    using FakeKey = int (*)(Display*, unsigned int, Bool, unsigned long);
    Display* x_;
    FakeKey fake_ = nullptr;
};

} // namespace benchsupport
