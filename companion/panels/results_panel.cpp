// The results panel; see the header.
#include "results_panel.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mirex {

// Lays out a toolbar with the validate button above an unwrapped monospace memo. The panel filters
// the memo's viewport events so double clicks reach eventFilter.
ResultsPanel::ResultsPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnValidator"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ConsoleToolbar_ = new QToolBar(this);
    ConsoleToolbar_->setObjectName(QStringLiteral("ConsoleToolbar"));
    ConsoleToolbar_->setIconSize(QSize(16, 16));
    btnValidate_ = new QToolButton(ConsoleToolbar_);
    btnValidate_->setObjectName(QStringLiteral("btnValidate"));
    // The action addWidget returns is kept because a toolbar widget is shown or hidden through its
    // action, which ShowValidateButton uses.
    btnValidateAction_ = ConsoleToolbar_->addWidget(btnValidate_);
    layout->addWidget(ConsoleToolbar_);
    memValidResults_ = new QPlainTextEdit(this);
    memValidResults_->setObjectName(QStringLiteral("memValidResults"));
    memValidResults_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memValidResults_->setReadOnly(false);
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    memValidResults_->setFont(mono);
    memValidResults_->viewport()->installEventFilter(this);
    layout->addWidget(memValidResults_);
}

void ResultsPanel::SetLines(const QStringList &lines)
{
    memValidResults_->setPlainText(lines.join(QLatin1Char('\n')));
}

void ResultsPanel::SetText(const QString &text)
{
    QString t = text;
    // Only CR LF is converted here, while AppendText also turns lone CRs into breaks. One trailing
    // break is dropped so the memo has no empty last line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    memValidResults_->setPlainText(t);
}

void ResultsPanel::AppendText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    // Text that was empty or only a break appends nothing, since appendPlainText would add an
    // empty line.
    if (t.isEmpty())
        return;
    // One append for the whole output; a line at a time is slow for long reports.
    memValidResults_->appendPlainText(t);
}

void ResultsPanel::InsertFirstLine(const QString &line)
{
    const QString rest = memValidResults_->toPlainText();
    // The whole text is replaced, so the caret and scroll position go back to the top.
    memValidResults_->setPlainText(rest.isEmpty() ? line : line + QLatin1Char('\n') + rest);
}

void ResultsPanel::ScrollToLineWith(const QString &text)
{
    // Searches from the start of the document, so the first line holding the text wins.
    const QTextCursor found = memValidResults_->document()->find(text);
    if (found.isNull())
        return;
    QTextCursor end(memValidResults_->document());
    end.movePosition(QTextCursor::End);
    memValidResults_->setTextCursor(end); // from the end back, so the line lands at the top
    memValidResults_->ensureCursorVisible();
    // The caret goes to the start of the found line, not onto the match itself.
    QTextCursor at(found.block());
    memValidResults_->setTextCursor(at);
    memValidResults_->ensureCursorVisible();
}

QByteArray ResultsPanel::FileBytes() const
{
    QByteArray bytes;
    for (const QString &line : Lines())
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

QStringList ResultsPanel::Lines() const
{
    const QString text = memValidResults_->toPlainText();
    // An empty memo gives no lines rather than one empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QString ResultsPanel::FirstLine() const
{
    return LineAt(0);
}

QString ResultsPanel::LineAt(int index) const
{
    const QTextBlock block = memValidResults_->document()->findBlockByNumber(index);
    // An index past the last line, or a negative one, gives an empty string.
    return block.isValid() ? block.text() : QString();
}

bool ResultsPanel::IsEmpty() const
{
    return memValidResults_->document()->isEmpty();
}

void ResultsPanel::SetValidateAction(QAction *actValidate)
{
    btnValidate_->setDefaultAction(actValidate);
}

void ResultsPanel::ShowValidateButton(bool shown)
{
    btnValidateAction_->setVisible(shown);
}

bool ResultsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == memValidResults_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *me = static_cast<QMouseEvent *>(event);
        // The caret moves to the clicked spot first. A double click on the first line itself sends
        // that line as both arguments.
        const QTextCursor at = memValidResults_->cursorForPosition(me->position().toPoint());
        memValidResults_->setTextCursor(at);
        if (!IsEmpty() && at.block().isValid())
            emit resultLineActivated(FirstLine(), at.block().text());
        // Returning false lets the memo handle the double click too, for example to select a word.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mirex
