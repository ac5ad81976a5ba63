// The default tool dialog of the drag-and-drop window.
#include "defaultdragdroptoolform.h"

#include "Htmlquick.h"
#include "Options.h"
#include "StandardDialogs.h"
#include "dragdropwindow.h"
#include "QuorinQEForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// Points at the dialog while it is open. QPointer becomes null when the dialog is destroyed, and
// ShowDefaultToolDialog refuses to open a second dialog while it is set.
QPointer<TDragDropToolForm> DragDropToolForm;

// Captions in the order of kDragDropToolTypes. The constructor indexes this by that array's size,
// so both must keep the same length (eight now).
const char* const kItems[] = {"Quick &Lowercase",      "Quick &Uppercase",        "Quick &Quote",
                              "Quick &Strip HTML Tags", "&Template",               "&Convert File Format",
                              "HTML Ti&dy (with dialog)", "HTML Tidy (&no dialog)"};
} // namespace

TDragDropToolForm::TDragDropToolForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DragDropToolForm"));
    setWindowTitle(QStringLiteral("Drag and Drop Default Tool Select"));
    auto* layout = new QVBoxLayout(this);
    auto* tools = new QGroupBox(QStringLiteral("Default Tool for Drag and Drop"), this);
    tools->setObjectName(QStringLiteral("ToolRadioGroup"));
    auto* toolsLayout = new QVBoxLayout(tools);
    ToolGroup = new QButtonGroup(this);
    ToolGroup->setExclusive(true);
    // A radio's id is its index in kDragDropToolTypes, not the tool type; FormShow and OKBtnClick
    // map between the two.
    for (int i = 0; i < int(kDragDropToolTypes.size()); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kItems[i]), tools);
        radio->setObjectName(QStringLiteral("ToolRadio%1").arg(i));
        ToolGroup->addButton(radio, i);
        toolsLayout->addWidget(radio);
    }
    layout->addWidget(tools);
    auto* other = new QGroupBox(QStringLiteral("Other"), this);
    auto* otherLayout = new QVBoxLayout(other);
    ShowCheck = new QCheckBox(QStringLiteral("S&how this when files are dropped for tool processing"), other);
    ShowCheck->setObjectName(QStringLiteral("ShowCheck"));
    otherLayout->addWidget(ShowCheck);
    layout->addWidget(other);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    // The box changes only the dialog's copy of the flags; the copy reaches the program's tools
    // only in OKBtnClick.
    connect(ShowCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            toolsflags40 |= kToolsShowDialogOnDrop;
        else
            toolsflags40 &= ~kToolsShowDialogOnDrop;
    });
}

void TDragDropToolForm::FormShow()
{
    // Needs theprogram to be set; ShowDefaultToolDialog checks this before calling.
    const toolsclass& tools = *theprogram->tools;
    defaultdragdroptool = tools.defaultdragdroptool;
    toolsflags40 = tools.toolsflags40;
    lasttoolfile = tools.lasttoolfile;
    lastvalidatetoolfile = tools.lastvalidatetoolfile;
    ShowCheck->setChecked(toolsflags40 & kToolsShowDialogOnDrop);
    // A stored type that is none of the items leaves none selected.
    ToolGroup->setExclusive(false);
    for (QAbstractButton* b : ToolGroup->buttons())
        b->setChecked(false);
    ToolGroup->setExclusive(true);
    // For example, a stored type of 11 is at index 2, so "Quick &Quote" is checked.
    for (int i = 0; i < int(kDragDropToolTypes.size()); ++i)
        if (kDragDropToolTypes[size_t(i)] == defaultdragdroptool)
            ToolGroup->button(i)->setChecked(true);
}

void TDragDropToolForm::OKBtnClick()
{
    const int chosen = ToolGroup->checkedId();
    // checkedId is -1 when no radio is checked, and -1 is then stored as the tool type.
    defaultdragdroptool = chosen >= 0 ? kDragDropToolTypes[size_t(chosen)] : -1;
    toolsclass& tools = *theprogram->tools;
    tools.defaultdragdroptool = defaultdragdroptool;
    tools.toolsflags40 = toolsflags40;
    tools.lasttoolfile = lasttoolfile;
    tools.lastvalidatetoolfile = lastvalidatetoolfile;
}

void TDragDropToolForm::HelpBtnClick()
{
    // Help is shown only when the engine's help function is loaded; otherwise the button does
    // nothing.
    if (engine::QuorinDisplayHelpW)
        engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpTopic, u"draganddrop_defaulttool_dialog.htm", 0);
}

// The first two arguments are not used. Returns -1 without a program or while the dialog is
// already open, 1 on OK and 2 otherwise.
int ShowDefaultToolDialog(QObject*, int, int flags)
{
    if (!theprogram || DragDropToolForm)
        return -1;
    QWidget* owner = nullptr;
    // The application-owner flag wins over the drag-and-drop flag; with neither, the main window
    // owns the dialog. An owner whose window does not exist is null.
    if (flags & kToolDialogApplicationOwner)
        owner = nullptr;
    else if (flags & kToolDialogDragDropOwner)
        owner = DragDropForm.data();
    else
        owner = QuorinQEForm.data();
    auto dialog = std::make_unique<TDragDropToolForm>(owner);
    DragDropToolForm = dialog.get();
    if (owner)
        dialog->setWindowFlag(Qt::Dialog);
    dialog->FormShow();
    // The settings are copied back only when the dialog was accepted; Cancel leaves the program's
    // tools as they were.
    const bool ok = platform::runModalDialog(dialog.get(), QStringLiteral("TDragDropToolForm"));
    if (ok)
        dialog->OKBtnClick();
    // Destroying the dialog here nulls DragDropToolForm, so the next call can open the dialog
    // again.
    dialog.reset();
    return ok ? 1 : 2;
}
