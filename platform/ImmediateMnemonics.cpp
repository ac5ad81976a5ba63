// Filters the shortcut events that reach buttons: a button's own, unambiguous Alt+letter clicks it at
// once (a check box or radio button also takes the keyboard, as it does on its delayed click); an
// ambiguous one is left to the library, which moves the focus among the buttons that share the letter.
#include "ImmediateMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QShortcutEvent>

namespace platform {
namespace {

class MnemonicFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Shortcut || !watched->isWidgetType())
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        // Only the button's own mnemonic: another shortcut delivered to it is the library's to handle.
        if (!button || shortcut->isAmbiguous() || !button->isEnabled() ||
            shortcut->key() != button->shortcut())
            return false;
        QPointer<QAbstractButton> guard(button);
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocus(Qt::ShortcutFocusReason);
        if (guard)
            button->click();
        return true;
    }
};

} // namespace

void actOnMnemonicsAtOnce(QApplication& app)
{
    app.installEventFilter(new MnemonicFilter(&app));
}

} // namespace platform
