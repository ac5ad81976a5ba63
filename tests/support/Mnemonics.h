// The Alt keys of a window as a user meets them: every "&" a label shows must lead somewhere (a label
// without a buddy draws the ampersand), and no two shown controls take the same letter.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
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

} // namespace testsupport
