// The drag-and-drop window: dropped files go through the default tool and the validator.
#include "dragdropwindow.h"

#include "ExternalPrograms.h"
#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "Options.h"
#include "QuorinQEForm.h"
#include "ValidationJobs.h"
#include "WindowControl.h"
#include "defaultdragdroptoolform.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

// The global window pointer; QPointer makes it null when the window is destroyed.
QPointer<TDragDropForm> DragDropForm;

namespace {

// The local files of a drop; addresses of other kinds (from a browser) are not files to work on.
QStringList LocalFiles(const QMimeData* data)
{
    // With no data or no URLs the list is empty, and dragEnterEvent then refuses the drag.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

// A failure on a dropped file: the plain box on the last file (false: stop), else the question whether
// to go on (true: continue).
bool AskToContinue(QWidget* owner, const QString& beginning, const QString& path, bool last,
                   const char16_t* caption, const char16_t* instruction)
{
    // On the last file there is nothing left to go on with, so a plain error box is shown and
    // false is returned. Any other file gets a Yes/No box, and only Yes continues.
    if (last) {
        const std::u16string text = (beginning + QStringLiteral(" \"%1\".").arg(path)).toStdU16String();
        TaskMessageBox(owner, text.c_str(), caption, platform::MB_SETFOREGROUND | platform::MB_ICONERROR, instruction);
        return false;
    }
    const std::u16string text =
        (beginning + QStringLiteral(" \"%1\". Do you want to continue processing the rest of the dropped files?").arg(path))
            .toStdU16String();
    return TaskMessageBox(owner, text.c_str(), caption,
                          platform::MB_SETFOREGROUND | platform::MB_ICONERROR | platform::MB_YESNO,
                          instruction) == platform::IDYES;
}

} // namespace

// A frameless, always-on-top tool window. WA_ShowWithoutActivating keeps showing it from taking
// focus away from the window the user is in.
TDragDropForm::TDragDropForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DragDropForm"));
    setWindowTitle(QStringLiteral("Tagsmith Drag and Drop Window"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAcceptDrops(true);
    resize(88, 31);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setToolTip(QStringLiteral("Drag and Drop Window"));
    Image1->setAutoFillBackground(true);
    // The application icon is used when one is set, else a standard style icon, so the label is
    // never blank.
    const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_FileDialogContentsView)
                                                           : QApplication::windowIcon();
    Image1->setPixmap(icon.pixmap(24, 24));
    // The label fills the whole window, so its mouse moves and double-clicks are routed through
    // eventFilter to move the window and revalidate.
    Image1->installEventFilter(this);
    layout->addWidget(Image1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // An action with a shortcut is also added to the window itself, so its key works while the
    // window has focus and the menu is closed.
    auto add = [this](const char* name, const char* caption, const char* keys) {
        QAction* a = PopupMenu1->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        if (keys) {
            a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            addAction(a);
        }
        return a;
    };
    RevalidateItem = add("DragDropRevalidateItem", "&Revalidate Last Document", "F12");
    PopupMenu1->addSeparator();
    HideItem = add("DragDropHideItem", "&Hide Window", nullptr);
    PopupMenu1->addSeparator();
    UseToolItem = add("DragDropUseToolItem", "Use Selected &Tool on Dropped Files", "Ctrl+F1");
    UseValidatorItem = add("DragDropUseValidatorItem", "Use &Validator on Dropped Files", "Ctrl+F2");
    UseToolItem->setCheckable(true);
    UseValidatorItem->setCheckable(true);
    PopupMenu1->addSeparator();
    OptionsItem = add("DragDropOptionsItem", "&Drag and Drop Options...", "Ctrl+F3");
    EngineOptionsItem = add("DragDropEngineOptionsItem", "Validator &Engine Options...", "Ctrl+F4");
    // Check marks and the revalidate state are refreshed each time the menu opens, from the
    // program's current settings.
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
    // Forwards the item to the main window's action of the same name. Nothing happens when there
    // is no main window or that action is disabled, so the state stays with the main window.
    auto same = [this](QAction* item, const char* command) {
        connect(item, &QAction::triggered, this, [command] {
            if (!QuorinQEForm)
                return;
            if (QAction* a = QuorinQEForm->actions->action(QString::fromLatin1(command)); a && a->isEnabled())
                a->trigger();
        });
    };
    // Revalidates only when a last validated file is stored, matching the item's enabled state set
    // in PopupMenuPopup.
    connect(RevalidateItem, &QAction::triggered, this, [] {
        if (theprogram && !theprogram->tools->lastvalidatetoolfile.isEmpty())
            RevalidatePreviousDocument(nullptr, nullptr);
    });
    same(HideItem, "HideDragDropWindow");
    same(UseToolItem, "DragDropUseTool");
    same(UseValidatorItem, "DragDropUseValidator");
    connect(OptionsItem, &QAction::triggered, this, [] { ShowDefaultToolDialog(nullptr, 0, kToolDialogDragDropOwner); });
    connect(EngineOptionsItem, &QAction::triggered, this, [this] { OpenValidatorOptions(this, 4); });

    // The default pause runs a nested event loop that leaves out user input until the timer quits
    // it. The window stays marked working meanwhile.
    pause = [this](int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
}

void TDragDropForm::PopupMenuPopup()
{
    if (!theprogram)
        return;
    // The flags are read fresh, since the main window's commands change them.
    const uint32_t config = theprogram->prgconfig->configflags40;
    UseValidatorItem->setChecked(config & toolsconfigflag::UseValidatorOnDrop);
    UseToolItem->setChecked(config & toolsconfigflag::UseToolOnDrop);
    RevalidateItem->setEnabled(!theprogram->tools->lastvalidatetoolfile.isEmpty());
}

int TDragDropForm::HandleDroppedFiles(const QStringList& files)
{
    // Re-entry is refused. A call while files are being worked on, with no program or with no
    // files returns 0 at once.
    if (working || !theprogram || files.isEmpty())
        return 0;
    working = true;
    // Done clears working on every return path, including the early returns below.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{working};
    WindowControl busy(WindowControl::GuardScreenCursor, this);
    raise();
    const int count = int(files.size());
    const uint32_t config = theprogram->prgconfig->configflags40;
    const bool usetool = config & toolsconfigflag::UseToolOnDrop;
    const bool usevalidator = config & toolsconfigflag::UseValidatorOnDrop;
    // With neither action chosen, the user is told to choose one and no file is worked on.
    if (!usetool && !usevalidator) {
        TaskMessageBox(this,
                       u"You must first choose whether you want to use the dragged and dropped file(s) with the "
                       u"validator, the default tool, or both. You can choose this from the Drag and Drop Menu.",
                       u"Tagsmith: Drag And Drop Action Not Specified",
                       platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"Need to specify drag and drop action.");
        return 0;
    }
    // When the tool is used and the show-on-drop flag is set, the chooser comes first. Cancel, or
    // -1 because a chooser is already open, drops the whole batch.
    if (usetool && (theprogram->tools->toolsflags40 & kToolsShowDialogOnDrop) &&
        ShowDefaultToolDialog(this, 0, kToolDialogDragDropOwner) != 1)
        return 0;

    QWidget* main = QuorinQEForm.data();
    int worked = 0;
    {
        // Scoped so the caption guard ends before afterdrop runs.
        WindowControl caption(WindowControl::GuardScreenCursor | WindowControl::GuardCaption, main,
                              main ? QuorinQEForm->StatusBarBusyItem() : nullptr);
        // theprogram is checked again before each file, so the loop stops if it goes null.
        for (int i = 0; i < count && theprogram; ++i) {
            const QString& path = files[i];
            const bool last = i == count - 1;
            // For the third of five files, "C:/docs/a.htm" gives "[3<>5] a.htm".
            const QString progress = QStringLiteral("[%1<>%2] %3").arg(i + 1).arg(count).arg(QFileInfo(path).fileName());
            if (main) {
                main->setWindowTitle(progress);
                QuorinQEForm->SetStatusText(progress);
            }
            theprogram->volatileinfo->jobfile.setQString(path);
            // Counts each file that was started, including one whose failure stopped the loop.
            ++worked;
            if (usetool && RunDocumentTool(theprogram->tools->defaultdragdroptool, toolflag::JobFile) < 0 &&
                !AskToContinue(this, QStringLiteral("An error occurred attempting to use the tool on the document"), path,
                               last, u"Tagsmith: Error Using Tool On Dropped File", u"Error using tool."))
                break;
            if (!theprogram)
                break;
            // Set again before validating, so the validator is given this path whatever the tool
            // run left in jobfile.
            theprogram->volatileinfo->jobfile.setQString(path);
            if (usevalidator && ValidateDocument(nullptr, 0, validateflag::JobFile) < 0 &&
                !AskToContinue(this, QStringLiteral("An error occurred attempting to validate the document"), path, last,
                               u"Tagsmith: Error Using Validator On Dropped File", u"Error validating document."))
                break;
            // The pause comes only between validated files, never after the last one. It needs the
            // engine flag function to be loaded, the query to return 0 and pause to be set.
            if (usevalidator && !last && theprogram && engine::QuorinGetFlag &&
                engine::QuorinGetFlag(theprogram->volatileinfo->enginehandle, 1003, 1) == 0 && pause)
                pause(1500);
        }
    }
    // Runs after any drop that reached the loop, including one stopped early.
    if (afterdrop)
        afterdrop();
    return worked;
}

void TDragDropForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Only a drag that carries at least one local file is accepted; others show the no-drop
    // cursor.
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TDragDropForm::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    // A drop while files are being worked on is not accepted and is ignored.
    if (files.isEmpty() || working)
        return;
    event->acceptProposedAction();
    // Worked on after the drop has returned to the source, so the file manager is not held meanwhile.
    QTimer::singleShot(0, this, [this, files] { HandleDroppedFiles(files); });
}

void TDragDropForm::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

void TDragDropForm::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging with the left button hands the move to the window system. windowHandle is null
    // until the window has been shown.
    if ((event->buttons() & Qt::LeftButton) && windowHandle())
        windowHandle()->startSystemMove();
}

void TDragDropForm::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A left double-click acts like the Revalidate menu item.
    if (event->button() == Qt::LeftButton)
        RevalidateItem->trigger();
}

void TDragDropForm::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu pops up at the pointer; PopupMenuPopup runs through aboutToShow first.
    PopupMenu1->popup(event->globalPos());
}

bool TDragDropForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only the label's mouse moves and double-clicks are handled here and consumed; every other
    // event, presses included, goes on as usual.
    if (watched == Image1) {
        if (event->type() == QEvent::MouseMove) {
            mouseMoveEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            mouseDoubleClickEvent(static_cast<QMouseEvent*>(event));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
