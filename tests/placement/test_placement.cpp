// Window placement texts, the desktop clamp and the busy guard, on real (offscreen) windows.
#include "ScreenCursor.h"
#include "WindowControl.h"

#include <QGuiApplication>
#include <QLabel>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace platform;

namespace {
// Builds a placement text from a UTF-16 literal so that each test can pass one by value.
StrStoreExW text(const char16_t* s) {
    StrStoreExW t;
    t.setString(s);
    return t;
}
QString str(const StrStoreW& s) { return s.toQString(); }
} // namespace

TEST(Placement, ClampToDesktop) {
    struct Case {
        QRect desktop;
        int32_t left, top, width, height;
        int32_t expectLeft, expectTop;
        bool changed;
    };
    const QRect hd(0, 0, 1920, 1080);
    // Each case gives the window's starting left, top and size, the left and top it should end at,
    // and whether a change is reported. For example, a left of 1900 with width 800 becomes 1920 -
    // 800 = 1120, and a top of 1040 with height 600 becomes 1080 - 600 = 480.
    const Case cases[] = {
        {hd, -3000, 100, 800, 600, 0, 100, true},
        {hd, 100, 1040, 800, 600, 100, 480, true},
        {hd, 1900, 100, 800, 600, 1120, 100, true},
        {hd, 100, 100, 800, 600, 100, 100, false},
        {hd, 1869, 1029, 800, 600, 1869, 1029, false}, // just inside the 50-pixel margins
        {hd, 100, -5, 800, 600, 100, 0, true},
        // A monitor left of the primary one: the desktop starts at a negative left.
        {QRect(-1280, 0, 3200, 1080), -1000, 10, 800, 600, -1000, 10, false},
        {QRect(-1280, 0, 3200, 1080), -2000, 10, 800, 600, -1280, 10, true},
        // Larger than the desktop: moved so that its right edge meets the desktop's (kept as it was).
        {hd, 1900, 10, 2400, 600, -480, 10, true},
    };
    for (const Case& c : cases) {
        // These are copies, because ClampBoundsToDesktop adjusts left and top in place; the
        // streamed values name the failing case.
        int32_t l = c.left, t = c.top;
        EXPECT_EQ(ClampBoundsToDesktop(c.desktop, l, t, c.width, c.height), c.changed) << c.left << "," << c.top;
        EXPECT_EQ(l, c.expectLeft);
        EXPECT_EQ(t, c.expectTop);
    }
}

TEST(Placement, SaveAndRestoreNormalWindow) {
    QWidget w;
    w.setGeometry(40, 50, 300, 200);
    w.show();
    StrStoreExW p = text(u"1,7,0,0,0,0,0,77,88,"); // two values the program added later
    ASSERT_TRUE(SaveFormPlacement(p, &w));
    // Saving rewrites only the position and size fields and keeps the leading 1,7 and the trailing
    // 77,88. The position is checked against what the shown window reports rather than against
    // 40,50.
    EXPECT_EQ(str(p), QStringLiteral("1,7,%1,%2,300,200,0,77,88,").arg(w.x()).arg(w.y()));

    QWidget other;
    // A result of 1 means the text was applied, here to a second widget that was never shown.
    EXPECT_EQ(RestoreFormPlacement(p, &other), 1);
    EXPECT_EQ(other.pos(), w.pos());
    EXPECT_EQ(other.size(), QSize(300, 200));
}

TEST(Placement, RestoreRefusesShortOrForeignTexts) {
    // The texts rejected are these: one whose second value is 3, one that starts with 2, an empty
    // one, and one that is not numeric. Each returns 0 and leaves the geometry as set.
    for (const char16_t* bad : {u"1,3,10,20,30,", u"2,5,10,20,300,200,0,", u"", u"garbage"}) {
        QWidget w;
        w.setGeometry(5, 6, 70, 80);
        EXPECT_EQ(RestoreFormPlacement(text(bad), &w), 0) << QString::fromUtf16(bad).toStdString();
        EXPECT_EQ(w.geometry(), QRect(5, 6, 70, 80));
    }
    // A null widget fails both ways: restore returns 0 and save returns false.
    EXPECT_EQ(RestoreFormPlacement(text(u"1,5,1,2,3,4,0,"), nullptr), 0);
    StrStoreExW p;
    EXPECT_FALSE(SaveFormPlacement(p, nullptr));
    // Four values are enough; sizes of 0 move nothing.
    QWidget w;
    w.setGeometry(5, 6, 70, 80);
    // A second value of 4 is accepted, but a width and height of 0 leave the widget's geometry
    // unchanged.
    EXPECT_EQ(RestoreFormPlacement(text(u"1,4,10,20,0,0,"), &w), 1);
    EXPECT_EQ(w.geometry(), QRect(5, 6, 70, 80));
}

TEST(Placement, MaximisedAndMinimisedWindows) {
    QWidget w;
    w.setGeometry(30, 40, 320, 240);
    w.show();
    w.showMaximized();
    StrStoreExW p;
    ASSERT_TRUE(SaveFormPlacement(p, &w));
    // The text holds the normal bounds 30,40,320,240 with a trailing 1 for the maximised state,
    // not the maximised bounds.
    EXPECT_EQ(str(p), QStringLiteral("1,5,30,40,320,240,1,"));

    QWidget back;
    ASSERT_EQ(RestoreFormPlacement(p, &back), 1);
    EXPECT_TRUE(back.windowState() & Qt::WindowMaximized);
    back.show();
    back.showNormal();
    // Leaving the maximised state brings back the stored normal bounds.
    EXPECT_EQ(back.geometry(), QRect(30, 40, 320, 240));

    // A minimised window keeps what was stored before.
    StrStoreExW kept = text(u"1,5,11,12,313,214,0,");
    QWidget m;
    m.setGeometry(90, 90, 100, 100);
    m.show();
    m.showMinimized();
    m.setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(SaveFormPlacement(kept, &m));
    // Saving succeeds but leaves the earlier bounds and state as they were.
    EXPECT_EQ(str(kept), "1,5,11,12,313,214,0,");
}

TEST(BusyGuard, RestoresCursorAndCaptionAlsoThroughAnException) {
    setScreenCursor(crArrow);
    QWidget form;
    form.setWindowTitle("Tagsmith");
    // The form owns the label as its parent, so the label is deleted with the form.
    QLabel& label = *new QLabel("Validate", &form); // a control: its caption is its text
    try {
        // The outer guard covers the screen cursor and the form's caption; the inner guard covers
        // the label's caption and its own cursor.
        WindowControl guard(WindowControl::GuardScreenCursor | WindowControl::GuardCaption, &form);
        WindowControl inner(WindowControl::GuardCaption | WindowControl::GuardControlCursor, &label);
        guard.SetBusyCursor();
        guard.SetBusyCursor(); // the second call changes nothing
        EXPECT_EQ(screenCursor(), crHourGlass);
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        form.setWindowTitle("Tagsmith - validating");
        label.setText("Validating...");
        label.setCursor(Qt::PointingHandCursor);
        // Both guards are destroyed while the exception unwinds, before the catch runs. Everything
        // changed inside the block must be back afterwards.
        throw std::runtime_error("engine failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(screenCursor(), crArrow);
    EXPECT_EQ(form.windowTitle(), "Tagsmith");
    EXPECT_EQ(label.text(), "Validate");
    // A cleared WA_SetCursor means the label no longer carries a cursor of its own.
    EXPECT_FALSE(label.testAttribute(Qt::WA_SetCursor));
    setScreenCursor(crDefault);
    // Going back to crDefault also removes the application's override cursor.
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST(BusyGuard, BusyCursorNeverStaysOn) {
    setScreenCursor(crDefault);
    {
        WindowControl guard(0, nullptr); // made without the screen-cursor guard
        guard.SetBusyCursor();
        EXPECT_EQ(screenCursor(), crHourGlass);
    }
    // Even with no flags, the busy cursor ends with the guard.
    EXPECT_EQ(screenCursor(), crDefault);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    // Nested guards put back what each found.
    {
        WindowControl outer(WindowControl::GuardScreenCursor, nullptr);
        outer.SetBusyCursor();
        {
            WindowControl inner(WindowControl::GuardScreenCursor, nullptr);
            inner.SetBusyCursor();
        }
        // The inner guard found the hourglass and put the hourglass back; only the outer guard
        // returns to crDefault.
        EXPECT_EQ(screenCursor(), crHourGlass);
    }
    EXPECT_EQ(screenCursor(), crDefault);
}
