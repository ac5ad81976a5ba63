// The reduced main window.
#include "QuorinQEForm.h"

#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "Options.h"

#include <CodePages.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace {
// Item data roles on column 0 hold a message's line and character, which GoToMessage reads back.
constexpr int kLineRole = Qt::UserRole;
constexpr int kCharRole = Qt::UserRole + 1;
// The dynamic property that holds a view's absolute file path; views from New lack it, so their
// path reads as empty.
const char* const kPath = "quorinpath";

// The tokens of a queued line: blanks separate them, double quotes hold one together.
QStringList Tokens(const QString& line)
{
    // A quote toggles quoting and marks a token as present, so "" yields an empty token; for
    // example, a "b c" "" gives a, b c and an empty token, and ab"c d" gives abc d. An unclosed
    // quote runs to the end of the line.
    QStringList out;
    QString cur;
    bool quoted = false, any = false;
    for (QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (!quoted && c.isSpace()) {
            if (any)
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any)
        out << cur;
    return out;
}
}  // namespace

TQuorinQEForm::TQuorinQEForm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("QuorinQEForm"));
    resize(1000, 700);
    // A vertical splitter holds the document tabs above the results list, sized 4 to 1.
    auto* split = new QSplitter(Qt::Vertical, this);
    tabs_ = new QTabWidget(split);
    tabs_->setTabsClosable(true);
    tabs_->setDocumentMode(true);
    results_ = new QTreeWidget(split);
    results_->setObjectName(QStringLiteral("ResultsListView"));
    results_->setHeaderLabels({tr("Type"), tr("Line"), tr("Char"), tr("Message")});
    results_->setRootIsDecorated(false);
    results_->header()->setStretchLastSection(true);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    split->setSizes({480, 160});
    setCentralWidget(split);
    connect(results_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* i, int) { GoToMessage(i); });
    // Closing a tab deletes its view and also drops the results, with their engine handle, so no
    // list is left whose lines refer to a view that is gone.
    connect(tabs_, &QTabWidget::tabCloseRequested, this, [this](int i) {
        QWidget* w = tabs_->widget(i);
        tabs_->removeTab(i);
        delete w;
        FreeResults();
        results_->clear();
    });

    QMenu* file = menuBar()->addMenu(tr("&File"));
    // New tabs have no path property, so validation names them with a placeholder and treats them
    // as a general validation job.
    file->addAction(tr("&New"), QKeySequence::New, this, [this] {
        auto* view = new QPlainTextEdit;
        view->setLineWrapMode(QPlainTextEdit::NoWrap);
        tabs_->setCurrentIndex(tabs_->addTab(view, tr("Untitled")));
    });
    file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
        for (const QString& f : QFileDialog::getOpenFileNames(this, tr("Open")))
            OpenDocument(f);
    });
    file->addSeparator();
    // Closing goes through closeEvent, which ends the whole program.
    file->addAction(tr("E&xit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu* validate = menuBar()->addMenu(tr("&Validate"));
    validate->addAction(tr("&Validate Document"), QKeySequence(Qt::Key_F6), this, [this] { ValidateCurrent(); });
    QMenu* options = menuBar()->addMenu(tr("&Options"));
    options->addAction(tr("&Validator Options..."), this, [this] { OpenValidatorOptions(this, 0); });
    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&About the Validator Engine..."), this,
                    [this] { engine::QuorinDisplayMessage(EngineOwner(this), quorinid::kMessageAbout, 1); });
    statusBar()->showMessage(tr("Ready"));
    RefreshCaption(0);
    // The global link is set last and cleared in the destructor only if it still points at this
    // window.
    mainwindowlink = this;
}

TQuorinQEForm::~TQuorinQEForm()
{
    FreeResults();
    if (mainwindowlink == this)
        mainwindowlink = nullptr;
}

int TQuorinQEForm::ShowMessageBox(const QString& text, const QString& caption, int flags, const QString& instruction,
                                  const QString& footer)
{
    // Flag bit 1 also puts the text into the status bar in red; only with bit 0x400 set is the
    // pressed button returned, otherwise 0.
    if (flags & 1)
        ShowStatusMessage(text, 2);
    KvexTDInfo info;
    if (!footer.isEmpty())
        info.SetFooterInfo(reinterpret_cast<const char16_t*>(footer.utf16()), KvexTDInfo::TextLinks);
    const uint32_t type = (flags & 1) ? 0x10010 : (flags & 2) ? 0x10040 : 0x10000;
    const int button = TaskMessageBox(this, StrStoreW(text), reinterpret_cast<const char16_t*>(caption.utf16()), type,
                                      reinterpret_cast<const char16_t*>(instruction.utf16()), &info);
    return (flags & 0x400) ? button : 0;
}

void TQuorinQEForm::ShowStatusMessage(const QString& text, int flags)
{
    QPalette p = statusBar()->palette();
    // Bit 2 means red, 4 dark green and 8 dark blue, tested in that order so 2 wins; with none of
    // them the window's own text color is used, which undoes an earlier colored notice, because
    // the palette is set again on every call.
    p.setColor(QPalette::WindowText, (flags & 2) ? Qt::red : (flags & 4) ? Qt::darkGreen : (flags & 8) ? Qt::darkBlue
                                                                                          : palette().color(QPalette::WindowText));
    statusBar()->setPalette(p);
    statusBar()->showMessage(text);
}

void TQuorinQEForm::RefreshCaption(int)
{
    const int i = tabs_->currentIndex();
    // With no tab, the title is the base name alone; otherwise the current tab's text is appended
    // after " - ".
    setWindowTitle(i < 0 ? QStringLiteral("Tagsmith Lite") : QStringLiteral("Tagsmith Lite - ") + tabs_->tabText(i));
}

void TQuorinQEForm::QueueCommand(const QString& line, bool atFront)
{
    if (!theprogram)
        return;
    const std::u16string text = line.toStdU16String();
    // The queue stores UTF-16 text; atFront puts the line at position 0 so it runs before lines
    // already waiting.
    theprogram->volatileinfo->commandqueue.addString(text.c_str(), nullptr, atFront ? 0 : StringArrayStoreW::AddAtEnd);
    QueueChanged();
}

void TQuorinQEForm::QueueChanged()
{
    // Before start-up is complete, lines are only stored; after that, a zero timer drains the
    // queue on the next pass of the event loop, after the caller has returned. Further scheduled
    // drains find the queue empty or stop at the draining guard.
    if (theprogram && theprogram->volatileinfo->startupcomplete)
        QTimer::singleShot(0, this, &TQuorinQEForm::DrainQueue);
}

void TQuorinQEForm::FirstIdle()
{
    // Start-up is complete only once the message loop runs: work queued earlier waits until then.
    if (!theprogram)
        return;
    theprogram->volatileinfo->startupcomplete = 1;
    DrainQueue();
}

void TQuorinQEForm::DrainQueue()
{
    // The draining flag keeps a nested call from taking lines while a drain is running, and
    // nothing runs once shutdown has begun.
    if (draining_ || shutdown_ || !theprogram)
        return;
    draining_ = true;
    StringArrayStoreW& queue = theprogram->volatileinfo->commandqueue;
    while (queue.count > 0 && !shutdown_ && !theprogram->volatileinfo->shuttingdown) {
        // Each line is removed from the front before it runs, so a line queued at the front while
        // it runs comes next; the loop also stops as soon as shutdown begins.
        const QString line = QString::fromUtf16(queue.getText(0));
        queue.removeAt(0, true);
        RunLine(line);
    }
    draining_ = false;
}

void TQuorinQEForm::RunLine(const QString& line)
{
    const QStringList tokens = Tokens(line);
    if (tokens.isEmpty())
        return;
    const QString first = tokens[0];
    // The option names are matched without regard to case; for example, -bringtofront works.
    if (first.compare(QLatin1String("-BringToFront"), Qt::CaseInsensitive) == 0) {
        showNormal();
        raise();
        activateWindow();
        return;
    }
    if (first.compare(QLatin1String("-Quit"), Qt::CaseInsensitive) == 0) {
        // Closing is deferred to a zero timer so the current line finishes first; closeEvent then
        // sets the shutdown flag, which stops the drain loop.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // Any other dash option only leaves a red notice, and the rest of its line is ignored.
    if (first.startsWith(QLatin1Char('-'))) {
        ShowStatusMessage(tr("The command \"%1\" is not available in this window yet.").arg(first), 2);
        return;
    }
    for (const QString& t : tokens) {
        const QUrl url(t);
        OpenDocument(url.scheme() == QLatin1String("file") ? url.toLocalFile() : t);
    }
}

bool TQuorinQEForm::OpenDocument(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowStatusMessage(tr("Cannot open %1: %2").arg(path, f.errorString()), 2);
        return false;
    }
    const QByteArray bytes = f.readAll();
    // The code page comes from the byte order mark if there is one; otherwise a trial UTF-8 decode
    // decides: any decoding error falls back to the ANSI code page, else UTF-8 is used. The mark's
    // bytes are cut off before decoding.
    const platform::ByteOrderMark bom = platform::detectByteOrderMark(bytes.constData(), size_t(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString probe = utf8.decode(bytes);
    const int32_t cp = bom.codePage ? bom.codePage : utf8.hasError() ? platform::ansiCodePage() : platform::codepage::Utf8;
    const QString text = platform::decodeToQString(cp, bytes.mid(bom.length));
    auto* view = new QPlainTextEdit;
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setPlainText(text);
    // The absolute path is kept on the view, because validation takes the job name and the job
    // kind's file suffix from it.
    view->setProperty(kPath, QFileInfo(path).absoluteFilePath());
    tabs_->setCurrentIndex(tabs_->addTab(view, QFileInfo(path).fileName()));
    RefreshCaption(0);
    return true;
}

int TQuorinQEForm::DocumentCount() const { return tabs_->count(); }

QPlainTextEdit* TQuorinQEForm::CurrentView() const { return qobject_cast<QPlainTextEdit*>(tabs_->currentWidget()); }

void TQuorinQEForm::FreeResults()
{
    // The handle is reset to -1 after freeing, so a second call does not refer to old results.
    FreeHandle(resulthandle_, 0);
    resulthandle_ = -1;
}

bool TQuorinQEForm::ValidateCurrent()
{
    QPlainTextEdit* view = CurrentView();
    // A missing view and an empty document both give a red notice and no engine call.
    if (!view || view->document()->isEmpty()) {
        ShowStatusMessage(tr("There is no document to validate."), 2);
        return false;
    }
    const QString path = view->property(kPath).toString();
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The job kind follows the lower-cased suffix: "Style.CSS" gives the CSS job, "app.js" the
    // JavaScript job, and anything else, an empty suffix included, the general validation job.
    const int32_t kind = suffix == QLatin1String("css") ? quorinid::kJobCss
                         : suffix == QLatin1String("js") ? quorinid::kJobJavaScript
                                                         : quorinid::kJobValidate;
    // A job handle that cannot be had ends the call with false and no status notice.
    const int32_t job = GetNewHandle(2);
    if (job < 0)
        return false;
    // ok stops the chain at the first setting the engine refuses; after the lines-begin mark, each
    // text block goes in as one line, in order.
    bool ok = SetInteger(job, quorinid::kJobKind, kind) >= 0 &&
              SetFlag(job, quorinid::kGroupJob, quorinid::kJobValidate4000, 1) >= 0 &&
              SetFlag(job, quorinid::kGroupJob, quorinid::kJobValidate8000, 1) >= 0 &&
              SetInteger(job, quorinid::kJobLinesBegin, 0) >= 0;
    for (QTextBlock b = view->document()->begin(); ok && b.isValid(); b = b.next())
        ok = SetStringW(job, quorinid::kJobLine, reinterpret_cast<const char16_t*>(b.text().utf16())) >= 0;
    const std::u16string name = (path.isEmpty() ? QStringLiteral("Not Available") : path).toStdU16String();
    ok = ok && SetFlag(job, quorinid::kGroupJob, quorinid::kJobText, 1) >= 0 &&
         SetStringW(job, quorinid::kJobName, name.c_str()) >= 0;
    // The job handle is freed whether or not the run happened; only the results handle is kept.
    const int32_t results = ok ? RunJob(this, CurrentEngineHandle(), job, 0) : -1;
    FreeHandle(job, 0);
    if (results < 0) {
        ShowStatusMessage(tr("Validation failed."), 2);
        return false;
    }
    // Old results are freed only after a new run succeeds, so a failed validation leaves the
    // previous list in place.
    FreeResults();
    resulthandle_ = results;
    results_->clear();
    const int32_t n = engine::QuorinGetIntegerEZ(results, quorinid::kListCount);
    // The engine counts messages from 1 to n.
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t type = engine::QuorinGetInteger2EZ(results, quorinid::kMsgType, i);
        const int32_t line = engine::QuorinGetInteger2EZ(results, quorinid::kMsgLine, i);
        const int32_t ch = engine::QuorinGetInteger2EZ(results, quorinid::kMsgChar, i);
        auto* item = new QTreeWidgetItem(results_);
        item->setText(0, EngineText(engine::QuorinGetString6W(quorinid::kTypeName, type)).toQString());
        item->setText(1, QString::number(line));
        // A character position of 0 or less is shown as a blank cell.
        item->setText(2, ch > 0 ? QString::number(ch) : QString());
        item->setText(3, EngineText(engine::QuorinGetString2W(results, quorinid::kMsgText, i)).toQString());
        item->setData(0, kLineRole, line);
        item->setData(0, kCharRole, ch);
    }
    const int32_t errors = engine::QuorinGetIntegerEZ(results, quorinid::kErrorCount);
    const int32_t warnings = engine::QuorinGetIntegerEZ(results, quorinid::kWarningCount);
    ShowStatusMessage(tr("%1 errors, %2 warnings, %3 messages").arg(errors).arg(warnings).arg(n),
                      errors ? 2 : 4);
    // The first message is selected and jumped to at once.
    if (QTreeWidgetItem* first = results_->topLevelItem(0)) {
        results_->setCurrentItem(first);
        GoToMessage(first);
    }
    return true;
}

void TQuorinQEForm::GoToMessage(QTreeWidgetItem* item)
{
    QPlainTextEdit* view = CurrentView();
    if (!view || !item)
        return;
    const int line = item->data(0, kLineRole).toInt();
    const int ch = item->data(0, kCharRole).toInt();
    // Line and character are 1-based, so the block is line - 1. The move is clamped to
    // 0..length-1, and length counts the line separator; on a 10-character line, ch 0 gives 0 and
    // ch 500 gives 10, the end of the line.
    const QTextBlock block = view->document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor c(block);
    c.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::clamp(ch - 1, 0, block.length() - 1));
    view->setTextCursor(c);
    view->setFocus();
}

void TQuorinQEForm::closeEvent(QCloseEvent* event)
{
    // onshutdown runs at most once even if close is requested again; the close is always accepted
    // and the program quits.
    if (!shutdown_) {
        shutdown_ = true;
        if (onshutdown)
            onshutdown();
    }
    event->accept();
    QCoreApplication::quit();  // the main window's close ends the program, whatever else is open
}
