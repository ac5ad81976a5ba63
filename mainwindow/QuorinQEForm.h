// The main window, reduced to what the core asks of it and what a first real use needs: documents in
// tabs, validation through the engine with the messages listed under the text, the status bar, the
// engine's options window, and the command queue drained when the window is idle (documents and
// commands handed over by later starts). The full window replaces this one.
#pragma once

#include "MainWindowLink.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>

class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TQuorinQEForm : public QMainWindow, public MainWindowLink {
    Q_OBJECT
public:
    explicit TQuorinQEForm(QWidget* parent = nullptr);
    ~TQuorinQEForm() override;

    int ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                       const QString& footer) override;
    void ShowStatusMessage(const QString& text, int flags) override;
    void RefreshCaption(int flags);

    // The command queue (the run-time state's): lines from the command line and from later starts, run at
    // the next idle time once start-up is complete.
    void QueueCommand(const QString& line, bool atFront);
    // Something was added to the queue behind the window's back.
    void QueueChanged();
    // Opens a file in a new tab; false (with a status notice) when it cannot be read.
    bool OpenDocument(const QString& path);
    // Validates the current document; false when there is none or the engine refused.
    bool ValidateCurrent();
    int DocumentCount() const;
    // The first idle time after the message loop started: start-up is complete and the queue runs.
    void FirstIdle();
    // Runs when the window has closed and the program is about to end (the engine saves its settings).
    std::function<void()> onshutdown;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void DrainQueue();
    void RunLine(const QString& line);
    void GoToMessage(QTreeWidgetItem* item);
    QPlainTextEdit* CurrentView() const;
    void FreeResults();

    QTabWidget* tabs_ = nullptr;
    QTreeWidget* results_ = nullptr;
    bool draining_ = false;
    bool shutdown_ = false;
    int32_t resulthandle_ = -1;
};
