// The results panel below the editor: the memo of Tidy's findings, program captures and search hits,
// with the button that repeats the Tidy check. The first line of the memo names the document that the
// following lines speak of; a double click on a line asks the window to go there.
#pragma once

#include "results_sink.h"

#include <QWidget>

class QPlainTextEdit;
class QToolBar;
class QToolButton;
class QAction;

namespace mirex {

class ResultsPanel : public QWidget, public TResultsSink {
    Q_OBJECT
public:
    explicit ResultsPanel(QWidget *parent = nullptr);

    void SetLines(const QStringList &lines) override;
    void SetText(const QString &text);
    void AppendText(const QString &text) override; // its line breaks make separate lines
    void InsertFirstLine(const QString &line);
    // Scrolls so that the first line holding the text stands at the top (the results after a header).
    void ScrollToLineWith(const QString &text) override;
    QStringList Lines() const;
    // The lines as a file holds them: UTF-8, each ended by CR LF.
    QByteArray FileBytes() const;
    QString FirstLine() const;
    QString LineAt(int index) const;
    bool IsEmpty() const;

    QPlainTextEdit *memValidResults() const { return memValidResults_; }
    QToolBar *ConsoleToolbar() const { return ConsoleToolbar_; }
    // Binds the button that repeats the check to the window's validate action.
    void SetValidateAction(QAction *actValidate);
    QToolButton *btnValidate() const { return btnValidate_; }
    void ShowValidateButton(bool shown);

signals:
    // A double click on a line: the memo's first line and the clicked line.
    void resultLineActivated(const QString &documentName, const QString &line);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *memValidResults_;
    QToolBar *ConsoleToolbar_;
    QToolButton *btnValidate_;
    QAction *btnValidateAction_ = nullptr;
};

} // namespace mirex
