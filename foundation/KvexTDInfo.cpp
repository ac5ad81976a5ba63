// TaskMessageBox and its extras record, the input box, the plain box and the error reports.
#include "KvexTDInfo.h"

#include <QApplication>
#include <QVariant>

using namespace platform;

namespace {
QString q(const char16_t* s) { return s ? QString::fromUtf16(s) : QString(); }
// The dynamic property name under which TaskMessageBox stores the record's address on the dialog,
// so that TaskDialogVerifyClick can find the record again.
const char* const kInfoProperty = "kvexTDInfo";
} // namespace

KvexTDInfo::KvexTDInfo() = default;
KvexTDInfo::~KvexTDInfo() = default;

// A null caption is ignored, while empty captions are kept. Buttons keep the order in which they
// were added, and that order fixes their ids in buildModel.
void KvexTDInfo::AddButton(const char16_t* caption) {
    if (!caption)
        return;
    if (!buttons)
        buttons = std::make_unique<StringArrayStoreW>(-1);
    buttons->addString(caption, nullptr, StringArrayStoreW::AddAtEnd | StringArrayStoreW::AddAcceptEmpty);
}

void KvexTDInfo::SetExpandedText(const char16_t* text, int32_t flags) {
    expandedtext.setString(text);
    if (flags & TextOnce)
        dispflags |= DispExpandedOnce;
    if (flags & TextLinks)
        dispflags |= DispHyperlinks;
}

void KvexTDInfo::SetFooterInfo(const char16_t* text, int32_t flags) {
    footer.setString(text);
    footericon = IconInformation;
    if (flags & TextOnce)
        dispflags |= DispFooterOnce;
    if (flags & TextLinks)
        dispflags |= DispHyperlinks;
}

void KvexTDInfo::SetFooterWarning(const char16_t* text, int32_t flags) {
    // SetFooterInfo sets the information icon, which is then replaced by the warning icon.
    SetFooterInfo(text, flags);
    footericon = IconWarning;
}

void KvexTDInfo::SetChangesLostFooter(int32_t kind) {
    // Any other kind leaves the footer as it is.
    if (kind == 1)
        SetFooterWarning(u"Changes will be lost if not saved.");
}

void KvexTDInfo::SetVerification(const char16_t* text, bool checked) {
    if (!verificationtext)
        verificationtext = std::make_unique<StrStoreW>();
    verificationtext->setString(text);
    if (checked)
        dispflags |= DispVerifyChecked;
    else
        dispflags &= ~DispVerifyChecked;
}

QWidget* GetDialogOwnerWindow(QWidget* owner, const KvexTDInfo* info) {
    // The dialog is owned by the owner's top-level window. When useownerwindow is set, the
    // record's window replaces it, even if that window is null.
    QWidget* w = owner ? owner->window() : nullptr;
    if (info && info->useownerwindow)
        w = info->ownerwindow.data();
    return w;
}

void TaskDialogVerifyClick(QObject* sender, bool checked) {
    auto* dialog = qobject_cast<TaskDialog*>(sender);
    if (!dialog)
        return;
    // The record's address was stored by TaskMessageBox. A dialog without it is ignored.
    auto* info = reinterpret_cast<KvexTDInfo*>(dialog->property(kInfoProperty).value<quintptr>());
    if (!info)
        return;
    // Bit 0 of state follows the verification box.
    if (checked)
        info->state |= 1;
    else
        info->state &= ~1;
}

namespace {

// Common buttons of the type word's low four bits, as the task dialog offers them.
std::vector<int> commonButtonsOf(uint32_t type) {
    // A type outside 0 to 6 gives no common buttons. buildModel then adds OK when there are no
    // custom buttons either.
    switch (type & MB_TYPEMASK) {
    case 0: return {IDOK};
    case 1: return {IDOK, IDCANCEL};
    case 2:
    case 5:
    case 6: return {IDRETRY, IDCANCEL};
    case 3: return {IDYES, IDNO, IDCANCEL};
    case 4: return {IDYES, IDNO};
    default: return {};
    }
}

int mainIconOf(uint32_t type) {
    const int bits = int(type & MB_ICONMASK);
    // Icon bits outside 0x10 to 0x40 give no icon. For example, 0x30 is kept and 0x50 gives 0.
    return bits >= 0x10 && bits <= 0x40 ? bits : 0;
}

// Steps shared by the message box and the input box: custom buttons, default button, footer and
// expanded text, common buttons, icon, title, instruction and content. Changes the record as the
// once-only flags ask.
TaskDialogModel buildModel(const QString& text, const QString& caption, uint32_t type, const QString& instruction,
                           KvexTDInfo* info, bool forInput) {
    TaskDialogModel m;
    int32_t defaultButton = -1;
    if (info) {
        QStringList captions;
        if (!forInput) {
            if (info->dispflags & KvexTDInfo::DispSaveButtons) {
                // If both save and reload flags are set, the reload default of 101 is the one that
                // remains.
                captions << QStringLiteral("&Save") << QStringLiteral("Do&n't Save");
                info->defaultbutton = 0;
            }
            if (info->dispflags & KvexTDInfo::DispReloadButtons) {
                captions << QStringLiteral("&Reload") << QStringLiteral("Do&n't Reload");
                info->defaultbutton = 101;
            }
            if (info->dispflags & (KvexTDInfo::DispSaveButtons | KvexTDInfo::DispReloadButtons)) {
                info->dispflags |= KvexTDInfo::DispRemoveOk;
                if (!(info->dispflags & KvexTDInfo::DispNoCancel))
                    info->dispflags |= KvexTDInfo::DispAddCancel;
            }
        }
        if (info->buttons)
            for (uint32_t i = 0; i < info->buttons->getCount(); ++i)
                captions << QString::fromUtf16(info->buttons->getText(int32_t(i)));
        // Custom ids count up from FirstCustomButton in this order: save pair, reload pair, then
        // the record's buttons. For example, the save flag plus one added button give
        // FirstCustomButton, FirstCustomButton+1 and FirstCustomButton+2.
        for (int i = 0; i < captions.size(); ++i)
            m.customButtons.emplace_back(KvexTDInfo::FirstCustomButton + i, captions[i]);
        defaultButton = info->defaultbutton;
        if (!info->footer.isEmpty()) {
            m.footer = info->footer.toQString();
            m.footerIcon = info->footericon;
            // Once-only texts are cleared after they are taken, so the next box shown with the
            // same record does not repeat them.
            if (info->dispflags & KvexTDInfo::DispFooterOnce)
                info->footer.setString(u"");
        }
        if (!info->expandedtext.isEmpty()) {
            m.expandedText = info->expandedtext.toQString();
            m.expandLabel = info->expandlabel.isEmpty() ? QStringLiteral("More...") : info->expandlabel.toQString();
            m.collapseLabel =
                info->collapselabel.isEmpty() ? QStringLiteral("Less...") : info->collapselabel.toQString();
            if (info->dispflags & KvexTDInfo::DispExpandedOnce)
                info->expandedtext.setString(u"");
        }
    }

    std::vector<int> common = commonButtonsOf(type);
    auto has = [&](int id) { return std::find(common.begin(), common.end(), id) != common.end(); };
    // For example, type 0 with the save flag gives OK, then OK and Cancel after the Cancel is
    // added, and then Cancel alone after OK is removed.
    if (info && !forInput) {
        if ((info->dispflags & KvexTDInfo::DispAddCancel) && !has(IDCANCEL))
            common.push_back(IDCANCEL);
        if (info->dispflags & KvexTDInfo::DispRemoveOk)
            common.erase(std::remove(common.begin(), common.end(), IDOK), common.end());
    }
    // A task dialog without any button would shows OK; the platform adds it.
    if (common.empty() && m.customButtons.empty())
        common.push_back(IDOK);
    for (int id : common)
        m.commonButtons.emplace_back(id, QString());

    // The first custom button is the platform's choice when 0 is asked for; 0 is no button id.
    if (defaultButton == 0 && !m.customButtons.empty())
        defaultButton = m.customButtons.front().first;
    // A negative default leaves the choice of default button to the platform.
    if (defaultButton >= 0)
        m.defaultButton = defaultButton;

    m.mainIcon = mainIconOf(type);
    m.title = caption;
    // The instruction comes from the record first, then from the parameter, and falls back to the
    // caption.
    if (info && !info->instruction.isEmpty()) {
        m.instruction = info->instruction.toQString();
        if (info->dispflags & KvexTDInfo::DispInstructionOnce)
            info->instruction.setString(u"");
    } else if (!instruction.isEmpty()) {
        m.instruction = instruction;
    } else {
        m.instruction = caption;
    }
    m.content = text;
    return m;
}

// Escape is allowed when there is a Cancel, when OK is the only button, or when the buttons are
// exactly Yes and No in that order.
bool escapeAllowed(const std::vector<std::pair<int, QString>>& common) {
    std::vector<int> ids;
    for (const auto& b : common)
        ids.push_back(b.first);
    const bool hasCancel = std::find(ids.begin(), ids.end(), IDCANCEL) != ids.end();
    return hasCancel || ids == std::vector<int>{IDOK} || ids == std::vector<int>{IDYES, IDNO};
}

} // namespace

int PlainMessageBox(QWidget* ownerWindow, const char16_t* text, const char16_t* caption, uint32_t type,
                    const char16_t* instruction, KvexTDInfo* info) {
    QString t = q(text);
    // The footer is appended to the text with a word showing its icon, since the plain box has no
    // footer area.
    if (info && !info->footer.isEmpty()) {
        t += QStringLiteral("\n\n");
        if (info->footericon == KvexTDInfo::IconWarning)
            t += QStringLiteral("WARNING! ");
        else if (info->footericon == KvexTDInfo::IconError)
            t += QStringLiteral("ERROR! ");
        t += info->footer.toQString();
    }
    return runPlainMessageBox(ownerWindow, t, q(caption), type);
}

int TaskMessageBox(QWidget* owner, const char16_t* text, const char16_t* caption, uint32_t type,
                   const char16_t* instruction, KvexTDInfo* info) {
    // A record asking for input is shown as the input box instead.
    if (info && info->inputtype != KvexTDInfo::InputNone)
        return TaskInputBox(owner, text, caption, type, instruction, info);
    QWidget* ownerWindow = GetDialogOwnerWindow(owner, info);
    // The error box comes first, and then the question is still asked in the plain box so that the
    // caller gets an answer.
    if (!taskDialogAvailable()) {
        runPlainMessageBox(ownerWindow, QStringLiteral("Failed to create TAdvTaskDialog object."),
                           QStringLiteral("Tagsmith: Error"), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
        return PlainMessageBox(ownerWindow, text, caption, type, instruction, info);
    }

    TaskDialogModel m = buildModel(q(text), q(caption), type, q(instruction), info, false);
    m.allowCancel = escapeAllowed(m.commonButtons);
    // The save question closes on Escape even without a Cancel button: the answer is then neither Save
    // nor Don't Save, so the document stays open with its changes.
    if (info && (info->dispflags & KvexTDInfo::DispSaveButtons))
        m.allowCancel = true;
    m.escapeResult = IDCANCEL;
    if (info) {
        // Links are live only where the record allows them, and then only the program's safe kinds.
        m.hyperlinks = info->dispflags & KvexTDInfo::DispHyperlinks;
        m.progressMarquee = info->dispflags & KvexTDInfo::DispProgressMarquee;
        m.commandLinks = info->dispflags & KvexTDInfo::DispCommandLinks;
        if (info->verificationtext && !info->verificationtext->isEmpty())
            m.verificationText = info->verificationtext->toQString();
        m.verificationChecked = info->dispflags & KvexTDInfo::DispVerifyChecked;
        // The state bit starts at the shown checkbox state, so a dialog closed without any click
        // still reports it.
        if (m.verificationChecked)
            info->state |= 1;
        else
            info->state &= ~1;
    }

    // The verification box reports each click into the record while the dialog is open.
    TaskDialogResult r = runTaskDialog(m, ownerWindow, QStringLiteral("TaskMessageBox"), type, [info](TaskDialog& d) {
        // Without a record, the dialog gets no property and no connection.
        if (!info)
            return;
        d.setProperty(kInfoProperty, QVariant::fromValue(quintptr(info)));
        QObject::connect(&d, &TaskDialog::verificationToggled, &d, [&d](bool checked) { TaskDialogVerifyClick(&d, checked); });
    });
    // The final checkbox state is written back only when a verification box was actually shown.
    if (info && !m.verificationText.isEmpty()) {
        if (r.verificationChecked) {
            info->dispflags |= KvexTDInfo::DispVerifyChecked;
            info->state |= 1;
        } else {
            info->dispflags &= ~KvexTDInfo::DispVerifyChecked;
            info->state &= ~1;
        }
    }
    // The keyboard goes back to the control that had it (execAboveProgram): focusing the owner window
    // itself here took it from the edit view, and typed keys went nowhere until a click.
    return r.button;
}

int TaskMessageBox(QWidget* owner, StrStoreW text, const char16_t* caption, uint32_t type,
                   const char16_t* instruction, KvexTDInfo* info) {
    // The text is taken by value and passed on as its characters.
    return TaskMessageBox(owner, text.getString(), caption, type, instruction, info);
}

int TaskInputBox(QWidget* owner, const char16_t* text, const char16_t* caption, uint32_t type,
                 const char16_t* instruction, KvexTDInfo* info) {
    QWidget* ownerWindow = GetDialogOwnerWindow(owner, info);
    TaskDialogModel m = buildModel(q(text), q(caption), type, q(instruction), info, true);
    bool hasCancel = false;
    for (const auto& b : m.commonButtons)
        hasCancel |= b.first == IDCANCEL;
    // Escape closes the input box only when it has a Cancel button.
    m.allowCancel = hasCancel;
    m.escapeResult = IDCANCEL;
    if (info) {
        m.inputType = info->inputtype == KvexTDInfo::InputNone ? TD_INPUT_NONE : int(info->inputtype);
        m.inputText = info->inputtext.toQString();
        m.inputItems = info->inputitems;
    }
    TaskDialogResult r = runTaskDialog(m, ownerWindow, QStringLiteral("TaskInputBox"), type);
    // The record's input text always receives the dialog's text, whichever button closed the
    // dialog.
    if (info)
        info->inputtext.setQString(r.inputText);
    return r.button;
}

int32_t ReportFunctionError(int32_t code, const char16_t* functionName, const char16_t* detail) {
    // For example, the function "Foo" with detail "bad" gives "Tagsmith error in function or
    // function call for Foo(): bad".
    const QString text = QStringLiteral("Tagsmith error in function or function call for ") + q(functionName) +
                         QStringLiteral("(): ") + q(detail);
    TaskMessageBox(nullptr, reinterpret_cast<const char16_t*>(text.utf16()), u"Tagsmith Error",
                   MB_OK | MB_ICONERROR | MB_SETFOREGROUND, u"Error in function or function call.", nullptr);
    // The code is returned so that a caller can report and return in one statement.
    return code;
}

int32_t QuorinError(int32_t code, const char16_t* functionName, int32_t which) {
    // Any which other than 1 is reported against QuorinError itself, not against functionName.
    if (which == 1)
        return ReportFunctionError(code, functionName, u"NULL passed for needed parameter");
    return ReportFunctionError(code, u"QuorinError", u"internal error in QuorinError(); an error generated another error");
}
