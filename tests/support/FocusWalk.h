// A dialog walked with the keyboard alone, as a user without a mouse meets it: Tab from control to control
// until the walk comes round, on every page of its tabs, must reach every control; each Alt letter a
// label shows must put the keyboard on the label's control, and each letter of a check box or a radio
// button on that button; no two shown controls take one letter (Mnemonics.h).
#pragma once

#include "Mnemonics.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

namespace testsupport {

// What a user counts as a control: something to type in, choose from or press.
inline bool IsControl(const QWidget* w) {
    if (qobject_cast<const QScrollBar*>(w)) return false;
    // The parts a control is built of (a combo box's line, a tab bar's scroll arrows) are the control.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QTabBar*>(p) || qobject_cast<const QAbstractItemView*>(p))
            return false;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
           qobject_cast<const QTabBar*>(w);
}

inline QString NameOf(const QWidget* w) {
    if (!w) return QStringLiteral("(nothing)");
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// The control a focused widget belongs to (itself, or the combo box or spin box whose line it is).
inline QWidget* ControlOf(QWidget* w, const QList<QWidget*>& controls) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (controls.contains(p)) return p;
    return w;
}

inline QList<QWidget*> ShownControls(QWidget* dialog) {
    QList<QWidget*> controls;
    for (QWidget* w : dialog->findChildren<QWidget*>())
        if (w->isVisibleTo(dialog) && w->isEnabled() && IsControl(w)) controls << w;
    return controls;
}

// One press of Tab where the keyboard is. A grid moves from cell to cell first and leaves after its
// last one, as a user pressing on would see. Returns false when the keyboard went nowhere (a text box
// that types the Tab in holds the keyboard: nothing but the mouse gets it out).
inline bool PressTab() {
    QWidget* from = QApplication::focusWidget();
    if (!from) return false;
    auto* grid = qobject_cast<QAbstractItemView*>(from);
    int presses =
        grid && grid->tabKeyNavigation() && grid->model()
            ? grid->model()->rowCount(grid->rootIndex()) * grid->model()->columnCount(grid->rootIndex()) + 1
            : 1;
    while (presses-- > 0) {
        QTest::keyClick(from, Qt::Key_Tab);
        if (QApplication::focusWidget() != from) return QApplication::focusWidget() != nullptr;
    }
    return false;
}

// The faults of the page shown now, one line each.
inline QStringList PageWalkFaults(QWidget* dialog, const QString& page) {
    QStringList faults;
    const QList<QWidget*> controls = ShownControls(dialog);
    if (controls.isEmpty()) return faults;
    QWidget* start = QApplication::focusWidget();
    if (!start || !dialog->isAncestorOf(start)) {
        controls.first()->setFocus(Qt::TabFocusReason);
        start = QApplication::focusWidget();
    }
    QSet<QWidget*> reached;
    if (start) reached << ControlOf(start, controls);
    const int limit = 3 * int(controls.size()) + 5;
    for (int i = 0; i < limit; ++i) {
        QWidget* before = QApplication::focusWidget();
        if (!PressTab()) {
            if (controls.size() > 1) // the only control keeps the keyboard, rightly
                faults << QStringLiteral("%1: Tab stays on %2").arg(page, NameOf(before));
            break;
        }
        QWidget* now = QApplication::focusWidget();
        if (!dialog->isAncestorOf(now) && now != dialog) {
            faults << QStringLiteral("%1: Tab left the dialog for %2").arg(page, NameOf(now));
            break;
        }
        reached << ControlOf(now, controls);
        if (now == start) break;
    }
    // Of a group of radio buttons Tab reaches the chosen one, and the arrow keys the others (as
    // everywhere): a group counts as reached with one of its buttons.
    auto groupOf = [](QWidget* w) -> QObject* {
        auto* radio = qobject_cast<QRadioButton*>(w);
        if (!radio || !radio->autoExclusive()) return nullptr;
        return radio->group() ? static_cast<QObject*>(radio->group()) : radio->parent();
    };
    QSet<QObject*> groupsReached;
    for (QWidget* r : reached)
        if (QObject* g = groupOf(r)) groupsReached << g;
    for (QWidget* c : controls) {
        const QObject* g = groupOf(c);
        if (!reached.contains(c) && !(g && groupsReached.contains(const_cast<QObject*>(g))))
            faults << QStringLiteral("%1: Tab never reaches %2").arg(page, NameOf(c));
    }

    // The Alt letters of labels and of check boxes and radio buttons (a push button's letter presses it).
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        QWidget* target = nullptr;
        QChar letter;
        if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisibleTo(dialog) && label->buddy()) {
            letter = MnemonicOf(label->text());
            target = label->buddy();
        } else if ((qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) && controls.contains(w)) {
            letter = MnemonicOf(static_cast<QAbstractButton*>(w)->text());
            target = w;
        }
        if (letter.isNull() || !target || !target->isEnabled() || !target->isVisibleTo(dialog)) continue;
        auto* check = qobject_cast<QAbstractButton*>(target);
        const bool wasChecked = check && check->isChecked();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, letter.toLatin1(),
                        Qt::AltModifier);
        QWidget* now = QApplication::focusWidget();
        // A check box whose ticking hands the keyboard on to the field it enables has taken its letter.
        const bool ticked = check && check->isCheckable() && check->isChecked() != wasChecked;
        if (!ticked && ControlOf(now, controls) !=
            ControlOf(target->focusProxy() ? target->focusProxy() : target, controls))
            faults << QStringLiteral("%1: Alt+%2 puts the keyboard on %3, not on %4")
                          .arg(page, letter, NameOf(now), NameOf(target));
        if (check && check->isCheckable() && check->isChecked() != wasChecked &&
            !qobject_cast<QRadioButton*>(check))
            check->setChecked(wasChecked); // the letter ticked it: as it was, for the rest of the walk
    }
    for (const QString& f : MnemonicFaults(dialog))
        faults << page + QStringLiteral(": ") + f;
    return faults;
}

// The faults of every page of the dialog (each page of each of its tab controls in turn).
inline QStringList FocusWalkFaults(QWidget* dialog) {
    QStringList faults = PageWalkFaults(dialog, dialog->windowTitle());
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(dialog)) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            tabs->tabBar()->setFocus(Qt::TabFocusReason);
            faults << PageWalkFaults(dialog,
                                     dialog->windowTitle() + QStringLiteral(" / ") + tabs->tabText(i));
        }
        tabs->setCurrentIndex(was);
    }
    faults.removeDuplicates();
    return faults;
}

} // namespace testsupport
