// The standard boxes on Qt's dialogs, each offered to the dialog seam before it is shown.
#include "StandardDialogs.h"
#include "AltLetters.h"
#include "OpenOrNewFileDialog.h"

#include "TaskDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QSpacerItem>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QScreen>

#include <algorithm>
#include <memory>
#include <cstdio>

namespace platform {

namespace {

const std::vector<std::pair<int, QString>> kOkCancel{{IDOK, QStringLiteral("OK")}, {IDCANCEL, QStringLiteral("Cancel")}};

bool widgetsRun() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

DialogRequest requestFor(const QString& source, const QString& caption, QDialog* dialog) {
    DialogRequest r;
    r.source = source;
    r.caption = caption;
    r.buttons = kOkCancel;
    r.defaultButton = IDOK;
    r.escapeAllowed = true;
    r.escapeResult = IDCANCEL;
    r.dialog = dialog;
    return r;
}

// Without widgets no dialog can be made: the seam may still answer, else the box is noted on standard
// error and cancelled.
std::optional<DialogAnswer> withoutWidgets(DialogRequest& request) {
    if (std::optional<DialogAnswer> a = DialogSeam::intercept(request))
        return a;
    std::fprintf(stderr, "No dialog can be shown here, cancelled: %s\n", qPrintable(request.describe()));
    return DialogAnswer{IDCANCEL, {}, {}};
}

// Where a dialog told to start at `start` (a folder, or a file whose folder it opens) starts.
void splitStart(const QString& start, QString& folder, QString& fileName) {
    if (start.isEmpty() || QFileInfo(start).isDir() || start.endsWith(QLatin1Char('/'))) {
        folder = start;
        fileName.clear();
    } else {
        folder = QFileInfo(start).absolutePath();
        fileName = start;
    }
}

} // namespace

namespace {

// Qt's file dialog in an open mode refuses a name that does not exist; this one lets such a name through when
// its folder exists and it names no folder, so that typing a folder's name still opens the folder.
class OpenOrNewFileDialog : public QFileDialog {
public:
    OpenOrNewFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter,
                        bool allowNewNames)
        : QFileDialog(parent, caption, folder, filter), allowNewNames_(allowNewNames) {}

    void accept() override {
        if (allowNewNames_ && acceptMode() == AcceptOpen) {
            const QStringList files = selectedFiles();
            bool anyNew = false, allFit = !files.isEmpty();
            for (const QString& f : files) {
                const QFileInfo info(f);
                if (info.isDir()) allFit = false;
                else if (!info.exists() && !info.isSymLink()) {
                    anyNew = true;
                    if (!info.absoluteDir().exists()) allFit = false;
                }
            }
            if (anyNew && allFit) {
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    bool allowNewNames_;
};

} // namespace

namespace {
std::optional<FileDialogChoice> runFileDialogWith(QWidget* parent, const FileDialogSetup& setup, bool allowNewNames);
} // namespace

std::optional<FileDialogChoice> runFileDialog(QWidget* parent, const FileDialogSetup& setup) {
    return runFileDialogWith(parent, setup, false);
}

std::optional<FileDialogChoice> runOpenOrNewFileDialog(QWidget* parent, const FileDialogSetup& setup) {
    return runFileDialogWith(parent, setup, true);
}

namespace {
std::optional<FileDialogChoice> runFileDialogWith(QWidget* parent, const FileDialogSetup& setup, bool allowNewNames) {
    using Mode = FileDialogSetup::Mode;
    const QStringList filters = setup.filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    DialogRequest request = requestFor(
        !setup.source.isEmpty()       ? setup.source
        : setup.mode == Mode::Save ? QStringLiteral("SaveDialog")
                                    : QStringLiteral("OpenDialog"),
        setup.caption, nullptr);
    request.text = setup.fileName.isEmpty() ? setup.folder : setup.fileName;
    request.inputText = setup.fileName;
    request.inputItems = filters;

    QStringList chosen;
    int chosenFilter = setup.filterIndex;
    std::optional<DialogAnswer> answer;
    std::optional<OpenOrNewFileDialog> dialog;
    if (!widgetsRun()) {
        answer = withoutWidgets(request);
    } else {
        dialog.emplace(parent, setup.caption, setup.folder, setup.filter, allowNewNames);
        // Room for the name, size, type and date columns: Qt's own dialog starts too narrow to read them.
        if (const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            dialog->resize(std::min(900, area.width() * 9 / 10), std::min(560, area.height() * 8 / 10));
        }
        dialog->setAcceptMode(setup.mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog->setFileMode(setup.mode == Mode::Save       ? QFileDialog::AnyFile
                            : setup.mode == Mode::OpenMany ? QFileDialog::ExistingFiles
                                                           : QFileDialog::ExistingFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !setup.confirmOverwrite);
        if (setup.filterIndex >= 1 && setup.filterIndex <= filters.size())
            dialog->selectNameFilter(filters[setup.filterIndex - 1]);
        if (!setup.fileName.isEmpty())
            dialog->selectFile(setup.fileName);
        request.dialog = &*dialog;
        answer = DialogSeam::intercept(request);
    }
    if (answer) {
        if (answer->button != IDOK)
            return std::nullopt;
        chosen = answer->inputText.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else {
        if (execAboveProgram(&*dialog) != QDialog::Accepted)
            return std::nullopt;
        chosen = dialog->selectedFiles();
    }
    // The filter selected on the dialog (a test picks one on the real dialog before it answers).
    if (dialog) {
        const qsizetype at = filters.indexOf(dialog->selectedNameFilter());
        if (at >= 0)
            chosenFilter = int(at) + 1;
    }
    if (chosen.isEmpty())
        return std::nullopt;
    FileDialogChoice choice;
    for (const QString& f : chosen)
        choice.files << (QFileInfo(f).isRelative() && !setup.folder.isEmpty() ? QDir(setup.folder).absoluteFilePath(f)
                                                                               : f);
    choice.filterIndex = chosenFilter;
    return choice;
}
} // namespace

namespace {
std::optional<FileDialogChoice> runFromStart(QWidget* parent, FileDialogSetup::Mode mode, const QString& caption,
                                             const QString& start, const QString& filter, int* filterIndex,
                                             bool confirmOverwrite) {
    FileDialogSetup setup;
    setup.mode = mode;
    setup.caption = caption;
    setup.filter = filter;
    setup.confirmOverwrite = confirmOverwrite;
    if (filterIndex)
        setup.filterIndex = *filterIndex;
    splitStart(start, setup.folder, setup.fileName);
    std::optional<FileDialogChoice> choice = runFileDialog(parent, setup);
    if (choice && filterIndex)
        *filterIndex = choice->filterIndex;
    return choice;
}
} // namespace

QString chooseOpenFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       int* filterIndex) {
    const auto choice = runFromStart(parent, FileDialogSetup::Mode::Open, caption, start, filter, filterIndex, true);
    return choice ? choice->files.first() : QString();
}

QStringList chooseOpenFiles(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                            int* filterIndex) {
    const auto choice = runFromStart(parent, FileDialogSetup::Mode::OpenMany, caption, start, filter, filterIndex, true);
    return choice ? choice->files : QStringList();
}

QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       int* filterIndex, bool confirmOverwrite) {
    const auto choice =
        runFromStart(parent, FileDialogSetup::Mode::Save, caption, start, filter, filterIndex, confirmOverwrite);
    return choice ? choice->files.first() : QString();
}

void setFileDialogPath(QWidget* dialog, const QString& path) {
    auto* d = qobject_cast<QFileDialog*>(dialog);
    if (!d)
        return;
    if (path.isEmpty()) {
        d->setDirectory(QString());
        d->selectFile(QString());
        // Selecting nothing keeps the name typed before; the name field itself is emptied.
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->clear();
        return;
    }
    // A local path: its file name follows the last "/" (a ":" or "\" is part of a name here).
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    d->setDirectory(slash > 0 ? path.left(slash) : slash == 0 ? QStringLiteral("/") : QString());
    d->selectFile(path.mid(slash + 1));
}

namespace {

// The colour and font pickers: the request carries the initial value as text; with widgets the real dialog
// is made (left in `dialog` for the caller to run when the seam does not answer), without them only the
// seam is asked.
template <class Picker, class Value>
std::optional<DialogAnswer> offerPicker(std::optional<Picker>& dialog, QWidget* parent, const Value& initial,
                                        const QString& source, const QString& caption, const QString& initialText) {
    DialogRequest request = requestFor(source, caption, nullptr);
    request.inputText = initialText;
    if (!widgetsRun())
        return withoutWidgets(request);
    dialog.emplace(initial, parent);
    dialog->setWindowTitle(caption);
    request.dialog = &*dialog;
    return DialogSeam::intercept(request);
}

} // namespace

std::optional<QColor> chooseColor(QWidget* parent, const QColor& initial, const QString& caption) {
    std::optional<QColorDialog> dialog;
    const std::optional<DialogAnswer> answer =
        offerPicker(dialog, parent, initial, QStringLiteral("ColorDialog"), caption, initial.name());
    if (answer) {
        if (answer->button != IDOK)
            return std::nullopt;
        const QColor c = answer->inputText ? QColor::fromString(*answer->inputText) : initial;
        return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
    }
    if (execAboveProgram(&*dialog) != QDialog::Accepted || !dialog->selectedColor().isValid())
        return std::nullopt;
    return dialog->selectedColor();
}

std::optional<QFont> chooseFont(QWidget* parent, const QFont& initial, const QString& caption) {
    std::optional<QFontDialog> dialog;
    const std::optional<DialogAnswer> answer =
        offerPicker(dialog, parent, initial, QStringLiteral("FontDialog"), caption, initial.toString());
    if (answer) {
        if (answer->button != IDOK)
            return std::nullopt;
        QFont f = initial;
        if (answer->inputText && !f.fromString(*answer->inputText))
            return std::nullopt;
        return f;
    }
    if (execAboveProgram(&*dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog->selectedFont();
}

std::optional<QString> askText(QWidget* parent, const TextQuestion& question) {
    DialogRequest request = requestFor(question.source, question.caption, nullptr);
    request.text = question.prompt;
    request.buttons = {{IDOK, question.okCaption}, {IDCANCEL, question.cancelCaption}};
    request.inputType = 0;
    request.inputText = question.preset;
    std::optional<DialogAnswer> answer;
    std::optional<QInputDialog> dialog;
    if (!widgetsRun()) {
        answer = withoutWidgets(request);
    } else {
        dialog.emplace(parent);
        dialog->setWindowTitle(question.caption);
        dialog->setLabelText(question.prompt);
        dialog->setTextValue(question.preset);
        dialog->setOkButtonText(question.okCaption);
        dialog->setCancelButtonText(question.cancelCaption);
        fitWidthToTitle(&*dialog);
        (void)dialog->sizeHint();  // the dialog makes its label and field with its layout
        if (dialogLettersGiven())
            giveDialogLetters(&*dialog);
        request.dialog = &*dialog;
        answer = DialogSeam::intercept(request);
    }
    if (answer) {
        if (answer->button != IDOK)
            return std::nullopt;
        return answer->inputText.value_or(question.preset);
    }
    if (execAboveProgram(&*dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog->textValue();
}

int titleWidthNeeded(const QWidget* window) {
    if (!window || window->windowTitle().isEmpty())
        return 0;
    // Window managers draw titles bold in about the application's size; the icon and the close,
    // maximise and minimise buttons take about 1.5 title heights each, and the frame some pixels more.
    QFont font = window->font();
    font.setBold(true);
    const QFontMetrics fm(font);
    return fm.horizontalAdvance(window->windowTitle()) + fm.height() * 6 + 24;
}

void fitWidthToTitle(QWidget* dialog) {
    const int need = titleWidthNeeded(dialog);
    if (need <= 0)
        return;
    if (const QScreen* screen = dialog->screen(); screen && need > screen->availableGeometry().width())
        return; // a title longer than the screen is cut whatever the width
    if (dialog->maximumWidth() < need)
        dialog->setMaximumWidth(need);
    if (dialog->minimumWidth() < need)
        dialog->setMinimumWidth(need);
    // A layout that sets the window's size limits itself (Qt's input dialog has one, made when its size is
    // first asked for) would take that minimum back: it gets a row as wide as the title needs.
    (void)dialog->sizeHint();
    QLayout* layout = dialog->layout();
    if (!layout || layout->sizeConstraint() == QLayout::SetDefaultConstraint ||
        layout->sizeConstraint() == QLayout::SetNoConstraint || dialog->property("titleWidth").toInt() >= need)
        return;
    const QMargins margins = layout->contentsMargins();
    auto* row = new QSpacerItem(need - margins.left() - margins.right(), 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        box->addSpacerItem(row);
    else if (auto* grid = qobject_cast<QGridLayout*>(layout))
        grid->addItem(row, grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
    else {
        delete row;
        return;
    }
    dialog->setProperty("titleWidth", need);
    layout->invalidate();
}

int messageBox(QWidget* parent, const MessageBoxSetup& setup) {
    TaskDialogModel m;
    m.title = setup.caption;
    m.content = setup.text;
    m.mainIcon = setup.icon;
    // Buttons of a program's own (ids from 100) come first, as on every task dialog.
    for (const auto& b : setup.buttons)
        (b.first >= 100 ? m.customButtons : m.commonButtons).push_back(b);
    m.defaultButton = setup.defaultButton >= 0 ? setup.defaultButton
                      : setup.buttons.empty()  ? IDOK
                                               : setup.buttons.front().first;
    m.allowCancel = setup.escapeAllowed;
    m.escapeResult = setup.escapeResult;
    return runTaskDialog(m, parent, setup.source, uint32_t(setup.icon)).button;
}

namespace {
// The first control of a dialog that the Tab key reaches: a field before any button.
QWidget* firstField(QDialog* dialog) {
    QWidget* firstAny = nullptr;
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (w->window() != dialog || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(dialog) || w->focusProxy())
            continue;
        if (!qobject_cast<QAbstractButton*>(w))
            return w;
        if (!firstAny)
            firstAny = w;
    }
    return firstAny;
}

// Where a dialog's keyboard would be when it shows is no place to type: a button (Space or a letter
// meant as text pressed it), a page tab (the arrow keys turned the page) or nothing at all.
bool takesNoText(const QWidget* w) {
    return !w || qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QDialog*>(w);
}

// The first control of a dialog that the Tab key reaches and that is not a button or a page tab: a
// field, a list, a check box.
QWidget* firstControl(QDialog* dialog) {
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
        if (w->window() != dialog || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(dialog) || w->focusProxy() || takesNoText(w))
            continue;
        return w;
    }
    return nullptr;
}

// Every dialog opens with the keyboard in its first control, unless its maker put it in a control of
// its own choice: left to itself the dialog gave it to the first widget of its tab order, which was the
// page tabs of a dialog with pages or the default button of a dialog whose fields start disabled.
void keyboardToFirstControl(QDialog* dialog) {
    if (!takesNoText(dialog->focusWidget()))
        return;
    if (QWidget* first = firstControl(dialog))
        first->setFocus(Qt::OtherFocusReason);
}

constexpr const char* kFocusAtClose = "platform_focusAtClose";

// A dialog kept between uses opens with the keyboard in its first field, as a new one does: the button
// that closed it last time does not keep the keyboard, unless the caller gave it to a control since.
void focusFirstFieldAgain(QDialog* dialog) {
    const QVariant left = dialog->property(kFocusAtClose);
    if (!left.isValid() || left.value<quintptr>() != quintptr(dialog->focusWidget()))
        return;
    if (QWidget* first = firstField(dialog))
        first->setFocus(Qt::OtherFocusReason);
}

// Some dialogs (Qt's print dialog) fill in their rows only when they are run, after their size was
// first worked out; one the program gave no size opens at least as large as what it then holds, so
// that no name in it is cut. A size the program set (or the user left) is kept.
class GrowToContentsWhenShown : public QObject {
public:
    explicit GrowToContentsWhenShown(QDialog* dialog) : dialog_(dialog) {
        dialog->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == dialog_ && event->type() == QEvent::Show) {
            dialog_->removeEventFilter(this);
            const QSize wanted = dialog_->size().expandedTo(dialog_->sizeHint()).boundedTo(dialog_->maximumSize());
            if (wanted != dialog_->size())
                dialog_->resize(wanted);
        }
        return false;
    }

private:
    QDialog* dialog_;
};
} // namespace

bool runModalDialog(QDialog* dialog, const QString& source) {
    std::unique_ptr<GrowToContentsWhenShown> grow;
    if (!dialog->testAttribute(Qt::WA_Resized))
        grow = std::make_unique<GrowToContentsWhenShown>(dialog);
    if (dialogLettersGiven())
        giveDialogLetters(dialog);
    fitWidthToTitle(dialog);
    focusFirstFieldAgain(dialog);
    keyboardToFirstControl(dialog);
    DialogRequest request = requestFor(source, dialog->windowTitle(), dialog);
    if (std::optional<DialogAnswer> answer = DialogSeam::intercept(request))
        return answer->button == IDOK;
    const bool accepted = execAboveProgram(dialog) == QDialog::Accepted;
    // Only compared with at the next opening, never used to reach the control.
    dialog->setProperty(kFocusAtClose, QVariant::fromValue(quintptr(dialog->focusWidget())));
    return accepted;
}

} // namespace platform
