// The Alt keys of a window as a user meets them: every "&" a label shows must lead somewhere (a label
// without a buddy draws the ampersand), and no two shown controls take the same letter.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QSet>
#include <QTabBar>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

namespace testsupport {

// The letter a text gives the Alt key (lower case), or a null character; "&&" is a drawn ampersand.
inline QChar MnemonicOf(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return QChar();
}

// The faults found in a window's shown controls, one line each; empty when there are none.
inline QStringList MnemonicFaults(const QWidget* window) {
    QStringList faults;
    QHash<QChar, QString> taken;
    auto take = [&](const QString& text, const QWidget* w) {
        const QChar letter = MnemonicOf(text);
        if (letter.isNull())
            return;
        if (taken.contains(letter))
            faults << QStringLiteral("Alt+%1 in \"%2\" and \"%3\"").arg(letter, taken.value(letter), text);
        else
            taken.insert(letter, text);
        (void)w;
    };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isHidden() || !w->isVisibleTo(window))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->textFormat() != Qt::RichText && !MnemonicOf(label->text()).isNull()) {
                if (!label->buddy())
                    faults << QStringLiteral("\"%1\" draws its ampersand (no buddy)").arg(label->text());
                else
                    take(label->text(), w);
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            take(button->text(), w);
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            take(group->title(), w);
        }
    }
    return faults;
}

// Whether a caption without an Alt letter could have one: a letter or digit of it (as the Alt key
// reaches them on every layout) that nothing shown with it has taken.
inline bool CouldHaveLetter(const QString& text, const QSet<QChar>& taken) {
    for (QChar c : text)
        if (c.unicode() < 128 && c.isLetterOrNumber() && !taken.contains(c.toLower())) return true;
    return false;
}

// The shown controls of a window (labelled fields, buttons, check boxes, radio buttons, page tabs)
// whose caption has no Alt letter though one of its letters is free. One line each.
inline QStringList MissingMnemonics(const QWidget* window) {
    QStringList captions;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->buddy() && label->buddy()->isVisibleTo(window)) captions << label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (!qobject_cast<const QTabBar*>(button->parentWidget())) captions << button->text();
        } else if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        }
    }
    QSet<QChar> taken;
    for (const QString& c : captions)
        if (const QChar l = MnemonicOf(c); !l.isNull()) taken.insert(l);
    QStringList faults;
    for (const QString& c : captions)
        if (MnemonicOf(c).isNull() && CouldHaveLetter(c, taken))
            faults << QStringLiteral("\"%1\" has no Alt letter").arg(c);
    return faults;
}

// The entries of a menu as it shows: no two share a letter, and an entry has one unless every letter
// of its caption is taken by the others.
inline QStringList MenuMnemonicFaults(const QMenu* menu) {
    QStringList faults;
    QHash<QChar, QString> taken;
    QStringList without;
    const QString where = menu->title().isEmpty() ? menu->objectName() : menu->title();
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QString text = a->text();
        const QChar letter = MnemonicOf(text);
        if (letter.isNull())
            without << text;
        else if (taken.contains(letter))
            faults << QStringLiteral("%1: Alt+%2 in \"%3\" and \"%4\"").arg(where, letter, taken.value(letter), text);
        else
            taken.insert(letter, text);
    }
    const QList<QChar> letters = taken.keys();
    const QSet<QChar> used(letters.begin(), letters.end());
    for (const QString& text : without)
        if (CouldHaveLetter(text, used))
            faults << QStringLiteral("%1: \"%2\" has no Alt letter").arg(where, text);
    return faults;
}

} // namespace testsupport
