// The engine's windows, on Qt Widgets.
#include "EngineUi.h"

#include "HtmlValidator.h"
#include "abi/EngineOptionsLock.h"
#include "abi/QuorinEngineAbi.h"

#include <LocalSocket.h>
#include <StandardDialogs.h>

#include <tidy/tidy.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace qengine {

// The lock is parented to the window, so it lives and dies with that window. It listens only when
// no other window already answers on the per-user socket.
OptionsWindowLock::OptionsWindowLock(QWidget* window) : QObject(window), window_(window)
{
    const QString path = quorinEngineOptionsSocketPath();
    // server_ stays null here, so held() reports false for this window.
    if (quorinEngineOptionsWindowOpen(false))
        return;  // another engine window holds it already; that one answers for both
    platform::removeSocketFile(path);  // a socket left by a crash
    server_ = new platform::LocalListener(this);
    // On failure server_ is reset to null, so held() is false and the destructor has nothing to
    // close.
    if (!server_->listen(path)) {
        delete server_;
        server_ = nullptr;
        return;
    }
    // Each connection is watched on its own. Any read whose buffer starts with "raise" brings the
    // window forward, and the buffer is cleared after every read.
    connect(server_, &platform::LocalListener::newConnection, this, [this](platform::LocalConnection* s) {
        connect(s, &platform::LocalConnection::readyRead, s, [this, s] {
            const bool raise = s->buffer().startsWith("raise");
            s->buffer().clear();
            // window_ is a QPointer, so it reads null once the window is gone and nothing is
            // raised.
            if (raise && window_) {
                window_->raise();
                window_->activateWindow();
            }
        });
        // A connection deletes itself once its peer closes it.
        connect(s, &platform::LocalConnection::closed, s, &QObject::deleteLater);
        s->watch();
    });
}

OptionsWindowLock::~OptionsWindowLock()
{
    // server_ was created as a child of this object, so Qt frees it; here it only stops listening.
    if (server_)
        server_->close();
}

bool OptionsWindowLock::held() const { return server_ && server_->isListening(); }

// Page values 1, 2, 4 and 8 select the Checks, Network, Drag and Drop and Tools tabs. Any other
// value, such as 0 or a combination like 3, opens General.
int EngineOptionsDialog::tabForPage(int32_t page)
{
    switch (page) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
    }
}

// base_ keeps a full copy of the settings, so result() can return the fields that have no control
// on the form unchanged.
EngineOptionsDialog::EngineOptionsDialog(QWidget* owner, const EngineSettings& s, int32_t page)
    : QDialog(owner), base_(s)
{
    setObjectName(QStringLiteral("TValOptionsForm"));
    setWindowTitle(QStringLiteral("Validator Engine Options - Tagsmith Lite 9.03"));
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);

    auto* general = new QWidget;
    auto* gf = new QFormLayout(general);
    configFile_ = new QLineEdit(s.configFile);
    configFile_->setPlaceholderText(tr("the shipped default configuration"));
    gf->addRow(tr("Default configuration file:"), configFile_);
    level_ = new QComboBox;
    level_->addItem(QStringLiteral("Default"));
    // The combo index equals the level number: index 0 is "Default" and indexes 1 to kLevelCount-1
    // take their levelName.
    for (int32_t i = 1; i < kLevelCount; ++i)
        level_->addItem(QString::fromUtf16(levelName(i)));
    // A stored level outside the list is clamped, so index and level stay equal.
    level_->setCurrentIndex(std::clamp(s.defaultLevel, 0, kLevelCount - 1));
    gf->addRow(tr("Validation level:"), level_);
    maxMessages_ = new QSpinBox;
    // A stored value outside 1 to 100000 is clamped by the spin box and saved clamped.
    maxMessages_->setRange(1, 100000);
    maxMessages_->setValue(s.maxMessages);
    gf->addRow(tr("Maximum number of messages:"), maxMessages_);
    logging_ = new QCheckBox(tr("Write a log line for each validation"));
    logging_->setChecked(s.logging);
    gf->addRow(logging_);
    logFile_ = new QLineEdit(s.logFile);
    // The placeholder shows the log file that is used while the field stays empty.
    logFile_->setPlaceholderText(s.effectiveLogFile());
    gf->addRow(tr("Log file:"), logFile_);
    tabs_->addTab(general, tr("General"));

    auto* checks = new QWidget;
    auto* cf = new QVBoxLayout(checks);
    tidy_ = new QCheckBox(tr("HTML and XHTML messages (HTML Tidy)"));
    // Each box reads one group and mask, and result() writes back the same pair.
    tidy_->setChecked(s.groupFlag(1029, 1));
    accessibility_ = new QCheckBox(tr("Accessibility checks"));
    accessibility_->setChecked(s.groupFlag(quorinid::kGroupAccessibility, quorinid::kMaskAccessibility));
    css_ = new QCheckBox(tr("CSS syntax checks of style blocks"));
    css_->setChecked(s.groupFlag(1022, 1));
    javascript_ = new QCheckBox(tr("JavaScript checks of script blocks"));
    javascript_->setChecked(s.groupFlag(quorinid::kGroupJavaScript, quorinid::kMaskJavaScript));
    sgml_ = new QCheckBox(tr("SGML parser messages (no SGML parser in this engine; kept for the program)"));
    sgml_->setChecked(s.groupFlag(1030, 1));
    php_ = new QCheckBox(tr("PHP syntax messages (PHP is noted in the results, not checked)"));
    php_->setChecked(s.groupFlag(1031, 1));
    for (QCheckBox* c : {tidy_, accessibility_, css_, javascript_, sgml_, php_})
        cf->addWidget(c);
    cf->addStretch();
    tabs_->addTab(checks, tr("Checks"));

    auto* network = new QWidget;
    auto* nf = new QFormLayout(network);
    useProxy_ = new QCheckBox(tr("Use a proxy server"));
    useProxy_->setChecked(s.useProxy);
    nf->addRow(useProxy_);
    proxyHost_ = new QLineEdit(s.proxyHost);
    proxyPort_ = new QLineEdit(s.proxyPort);
    proxyUser_ = new QLineEdit(s.proxyUser);
    proxyPassword_ = new QLineEdit(s.proxyPassword);
    proxyPassword_->setEchoMode(QLineEdit::Password);
    nf->addRow(tr("Host:"), proxyHost_);
    nf->addRow(tr("Port:"), proxyPort_);
    nf->addRow(tr("User name:"), proxyUser_);
    nf->addRow(tr("Password:"), proxyPassword_);
    auto* note = new QLabel(tr("The password is kept in the desktop's keyring, never in the settings."));
    note->setWordWrap(true);
    nf->addRow(note);
    tabs_->addTab(network, tr("Network"));

    auto* drop = new QWidget;
    auto* df = new QVBoxLayout(drop);
    noDropPause_ = new QCheckBox(tr("Validate dropped files one after another without a pause"));
    // dropPause is true when files go without a pause, which is why the checkbox is named
    // noDropPause_.
    noDropPause_->setChecked(s.dropPause);
    df->addWidget(noDropPause_);
    df->addStretch();
    tabs_->addTab(drop, tr("Drag and Drop"));

    auto* tools = new QWidget;
    auto* tf = new QFormLayout(tools);
    dateFormat_ = new QLineEdit(s.dateFormat);
    timeFormat_ = new QLineEdit(s.timeFormat);
    tf->addRow(tr("Date format ({date} in templates):"), dateFormat_);
    tf->addRow(tr("Time format ({time} in templates):"), timeFormat_);
    lineBreaks_ = new QComboBox;
    lineBreaks_->addItems({tr("LF (Linux, macOS)"), tr("CR LF (Windows)")});
    // Index 0 is LF and 1 is CR LF. result() maps index 1 back to convertToCrLf.
    lineBreaks_->setCurrentIndex(s.convertToCrLf ? 1 : 0);
    tf->addRow(tr("Convert text files to:"), lineBreaks_);
    tabs_->addTab(tools, tr("Tools"));

    // The tab is selected only after all five tabs exist, so the index from tabForPage is valid.
    tabs_->setCurrentIndex(tabForPage(page));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Created last, so the socket is held only once the dialog is fully built, and only while the
    // dialog lives.
    lock_ = new OptionsWindowLock(this);
}

// Starts from base_ so that fields without controls keep their values. Paths, host and port are
// trimmed. User name, password and the date and time formats are kept exactly as typed.
EngineSettings EngineOptionsDialog::result() const
{
    EngineSettings s = base_;
    s.configFile = configFile_->text().trimmed();
    // The index is the level itself, by the order the constructor filled the combo in.
    s.defaultLevel = level_->currentIndex();
    s.maxMessages = maxMessages_->value();
    s.logging = logging_->isChecked();
    s.logFile = logFile_->text().trimmed();
    s.setGroupFlag(1029, 1, tidy_->isChecked());
    s.setGroupFlag(quorinid::kGroupAccessibility, quorinid::kMaskAccessibility, accessibility_->isChecked());
    s.setGroupFlag(1022, 1, css_->isChecked());
    s.setGroupFlag(quorinid::kGroupJavaScript, quorinid::kMaskJavaScript, javascript_->isChecked());
    s.setGroupFlag(1030, 1, sgml_->isChecked());
    s.setGroupFlag(1031, 1, php_->isChecked());
    s.useProxy = useProxy_->isChecked();
    s.proxyHost = proxyHost_->text().trimmed();
    s.proxyPort = proxyPort_->text().trimmed();
    s.proxyUser = proxyUser_->text();
    s.proxyPassword = proxyPassword_->text();
    s.dropPause = noDropPause_->isChecked();
    s.dateFormat = dateFormat_->text();
    s.timeFormat = timeFormat_->text();
    s.convertToCrLf = lineBreaks_->currentIndex() == 1;
    return s;
}

// The integer is taken as a widget pointer, so 0 gives no owner.
QWidget* ownerWidget(intptr_t owner) { return reinterpret_cast<QWidget*>(owner); }

int32_t showAboutBox(QWidget* owner)
{
    constexpr int kCheckForUpdates = 100;
    platform::MessageBoxSetup box;
    box.source = QStringLiteral("EngineAbout");
    box.caption = QStringLiteral("About the Validator Engine");
    box.text = QStringLiteral("Validator engine 9.03 for Tagsmith Lite.\n\nHTML and XHTML are checked with "
                              "HTML Tidy %1; style sheets and scripts with the engine's own balance checks.")
                   .arg(QString::fromUtf8(tidyLibraryVersion()));
    box.icon = 0x40;
    box.buttons = {{kCheckForUpdates, QStringLiteral("Check for Updates")}, {platform::IDCANCEL, QStringLiteral("Close")}};
    box.defaultButton = platform::IDCANCEL;
    // Returns 1 only when Check for Updates is pressed. Close or Escape gives 0.
    return platform::messageBox(owner, box) == kCheckForUpdates ? 1 : 0;
}

int32_t showQuickHelp(QWidget* owner)
{
    platform::MessageBoxSetup box;
    box.source = QStringLiteral("EngineQuickHelp");
    box.caption = QStringLiteral("Validator Results Quick Help");
    box.text = QStringLiteral("Each row is one message: its type (Error, Warning, Message or Comment), the line "
                              "and character it refers to, and its text.\n\n"
                              "Double-click a row to go to its place in the document.");
    box.icon = 0x40;
    box.escapeResult = platform::IDOK;
    platform::messageBox(owner, box);
    // The result is always 0; the box only informs.
    return 0;
}

int32_t confirmRewrite(QWidget* owner)
{
    platform::MessageBoxSetup box;
    box.source = QStringLiteral("EngineConfirmRewrite");
    box.caption = QStringLiteral("Validator Engine");
    box.text = QStringLiteral("This tool rewrites the document. Go on?");
    box.icon = 0x20;
    box.buttons = {{platform::IDYES, QStringLiteral("&Yes")}, {platform::IDNO, QStringLiteral("&No")}};
    // Escape counts as No, so dismissing the box gives 0 and the tool does not run.
    box.escapeResult = platform::IDNO;
    return platform::messageBox(owner, box) == platform::IDYES ? 1 : 0;
}

namespace {
// A function-local list of every report window opened. Entries stay until closeEngineWindows
// clears the list, and a window already closed reads as null.
std::vector<QPointer<QWidget>>& reportWindows()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}
}  // namespace

void showFileReport(QWidget* owner, const QString& file, const EngineResults& results, const QString& toolText)
{
    auto* w = new QDialog(owner);
    // The window frees itself when closed, and its QPointer entry then reads null.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(QStringLiteral("Validator Engine - %1").arg(QFileInfo(file).fileName()));
    auto* layout = new QVBoxLayout(w);
    QString summary = toolText;
    // Without tool text the summary is built from the four counts.
    if (summary.isEmpty())
        summary = QStringLiteral("%1: %2 errors, %3 warnings, %4 messages, %5 comments")
                      .arg(file)
                      .arg(results.errors)
                      .arg(results.warnings)
                      .arg(results.notes)
                      .arg(results.comments);
    auto* label = new QLabel(summary);
    label->setWordWrap(true);
    layout->addWidget(label);
    // The list is left out when there are no messages, and only the summary shows.
    if (!results.messages.empty()) {
        auto* list = new QListWidget;
        // Indexed by message type. The clamp keeps any type in range: 0 or below shows no name,
        // and 5 or above shows "Comment".
        static const char* const names[] = {"", "Error", "Warning", "Message", "Comment"};
        for (const EngineMessage& m : results.messages)
            list->addItem(QStringLiteral("%1 line %2, char %3: %4")
                              .arg(QLatin1String(names[std::clamp(m.type, 0, 4)]))
                              .arg(m.line)
                              .arg(m.character)
                              .arg(QString::fromStdU16String(m.text)));
        layout->addWidget(list);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, w);
    QObject::connect(buttons, &QDialogButtonBox::rejected, w, &QWidget::close);
    layout->addWidget(buttons);
    // Recorded so closeEngineWindows can close the window if it is still open.
    reportWindows().emplace_back(w);
    // Non-modal: show() returns at once and the window outlives this call.
    w->show();
}

void closeEngineWindows()
{
    // Deleting a null QPointer target does nothing, so windows the user already closed are
    // skipped.
    for (QPointer<QWidget>& w : reportWindows())
        delete w.data();
    // The list is emptied only after every window has been deleted.
    reportWindows().clear();
}

}  // namespace qengine
