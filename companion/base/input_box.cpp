// The input box on the platform's text question; see the header.
#include "input_box.h"

#include "StandardDialogs.h"

namespace mirex {

std::optional<QString> InputQuery(QWidget *parent, const QString &caption, const QString &prompt,
                                  const QString &preset)
{
    platform::TextQuestion question;
    question.source = QStringLiteral("mirex2");
    question.caption = caption;
    question.prompt = prompt;
    question.preset = preset;
    question.cancelCaption = QStringLiteral("Anuluj");
    return platform::askText(parent, question);
}

} // namespace mirex
