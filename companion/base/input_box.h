// The companion's input box (a caption, a prompt and one line of text): the platform's text question,
// through the dialog seam like every other box of the program, with Polish buttons.
#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace mirex {

// The text typed, or no value on Cancel.
std::optional<QString> InputQuery(QWidget *parent, const QString &caption, const QString &prompt,
                                  const QString &preset);

} // namespace mirex
