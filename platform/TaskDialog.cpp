// The task dialog and the plain message box on Qt widgets, both asking the dialog seam before they show.
#include "TaskDialog.h"
#include "HistoryCombo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>
#include <QTimer>
#include <iterator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdio>

namespace platform {

QString commonButtonCaption(int id) {
    switch (id) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QStringLiteral("Cancel");
    case IDABORT: return QStringLiteral("&Abort");
    case IDRETRY: return QStringLiteral("&Retry");
    case IDIGNORE: return QStringLiteral("&Ignore");
    case IDYES: return QStringLiteral("&Yes");
    case IDNO: return QStringLiteral("&No");
    default: return QString::number(id);
    }
}

bool isAllowedDialogLink(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid())
        return false;
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("mailto"))
        return !u.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

static QString escapePlain(const QString& s) {
    QString e = s.toHtmlEscaped();
    e.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    e.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    e.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    // Runs of blanks stay as typed.
    e.replace(QLatin1String("  "), QLatin1String("&nbsp; "));
    return e;
}

QString taskDialogRichText(const QString& plain, bool links) {
    if (!links)
        return escapePlain(plain);
    QString out;
    qsizetype pos = 0;
    while (pos < plain.size()) {
        const qsizetype a = plain.indexOf(QLatin1String("<a href="), pos, Qt::CaseInsensitive);
        if (a < 0)
            break;
        // <a href="URL">LABEL</a>, with double or single quotes, no markup inside the label.
        bool ok = false;
        qsizetype end = a;
        QString url, label;
        const qsizetype q = a + 8;
        if (q < plain.size() && (plain[q] == QLatin1Char('"') || plain[q] == QLatin1Char('\''))) {
            const QChar quote = plain[q];
            const qsizetype qe = plain.indexOf(quote, q + 1);
            if (qe > q && qe + 1 < plain.size() && plain[qe + 1] == QLatin1Char('>')) {
                url = plain.mid(q + 1, qe - q - 1);
                const qsizetype close = plain.indexOf(QLatin1String("</a>"), qe + 2, Qt::CaseInsensitive);
                if (close >= 0) {
                    label = plain.mid(qe + 2, close - qe - 2);
                    ok = !label.contains(QLatin1Char('<')) && !url.contains(QLatin1Char('<')) &&
                         isAllowedDialogLink(url);
                    end = close + 4;
                }
            }
        }
        if (!ok) {
            out += escapePlain(plain.mid(pos, a + 1 - pos));
            pos = a + 1;
            continue;
        }
        out += escapePlain(plain.mid(pos, a - pos));
        out += QStringLiteral("<a href=\"%1\">%2</a>").arg(url.toHtmlEscaped(), escapePlain(label));
        pos = end;
    }
    out += escapePlain(plain.mid(pos));
    return out;
}

static QStyle::StandardPixmap pixmapForMainIcon(int icon) {
    switch (icon) {
    case MB_ICONERROR: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONWARNING: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

static int mainIconForFooter(int footerIcon) {
    switch (footerIcon) {
    case TD_ICON_WARNING: return MB_ICONWARNING;
    case TD_ICON_QUESTION: return MB_ICONQUESTION;
    case TD_ICON_ERROR: return MB_ICONERROR;
    case TD_ICON_INFORMATION: return MB_ICONINFORMATION;
    default: return 0;
    }
}

QLabel* TaskDialog::textLabel(const QString& text, const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::RichText);
    l->setText(taskDialogRichText(text, m_model.hyperlinks));
    l->setWordWrap(true);
    l->setOpenExternalLinks(false);
    l->setTextInteractionFlags(m_model.hyperlinks ? Qt::TextBrowserInteraction : Qt::TextSelectableByMouse);
    connect(l, &QLabel::linkActivated, this, &TaskDialog::openLink);
    return l;
}

TaskDialog::TaskDialog(const TaskDialogModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("TaskDialog"));
    setWindowTitle(model.title);
    setSizeGripEnabled(false);
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    if (model.mainIcon) {
        auto* icon = new QLabel(this);
        icon->setObjectName(QStringLiteral("mainIcon"));
        const int sz = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(pixmapForMainIcon(model.mainIcon), nullptr, this).pixmap(sz, sz));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    if (!model.instruction.isEmpty()) {
        QLabel* ins = textLabel(model.instruction, "instruction");
        QFont f = ins->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.25);
        ins->setFont(f);
        texts->addWidget(ins);
    }
    if (!model.content.isEmpty())
        texts->addWidget(textLabel(model.content, "content"));
    top->addLayout(texts, 1);
    outer->addLayout(top);

    if (!model.radioButtons.empty()) {
        m_radios = new QButtonGroup(this);
        for (size_t i = 0; i < model.radioButtons.size(); ++i) {
            auto* r = new QRadioButton(model.radioButtons[i].second, this);
            r->setObjectName(QStringLiteral("radio_%1").arg(model.radioButtons[i].first));
            m_radios->addButton(r, model.radioButtons[i].first);
            outer->addWidget(r);
            if (model.radioButtons[i].first == model.defaultRadio || (model.defaultRadio < 0 && i == 0))
                r->setChecked(true);
        }
    }

    if (model.progressMarquee) {
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("progress"));
        bar->setRange(0, 0);
        outer->addWidget(bar);
    }

    switch (model.inputType) {
    case TD_INPUT_NONE:
        break;
    case TD_INPUT_MEMO: {
        auto* e = new QPlainTextEdit(model.inputText, this);
        m_input = e;
        break;
    }
    case TD_INPUT_EDIT_COMBO:
    case TD_INPUT_LIST_COMBO: {
        auto* c = new QComboBox(this);
        c->addItems(model.inputItems);
        if (model.inputType == TD_INPUT_EDIT_COMBO)
            makeHistoryCombo(c);
        if (c->isEditable())
            c->setEditText(model.inputText);
        else
            c->setCurrentIndex(std::max(0, int(model.inputItems.indexOf(model.inputText))));
        m_input = c;
        break;
    }
    case TD_INPUT_DATE: {
        auto* d = new QDateEdit(this);
        d->setCalendarPopup(true);
        const QDate given = QDate::fromString(model.inputText, Qt::ISODate);
        d->setDate(given.isValid() ? given : QDate::currentDate());
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        m_input = d;
        break;
    }
    default: {
        auto* e = new QLineEdit(model.inputText, this);
        e->selectAll();
        m_input = e;
    }
    }
    if (m_input) {
        m_input->setObjectName(QStringLiteral("input"));
        outer->addWidget(m_input);
    }

    if (!model.expandedText.isEmpty()) {
        m_expand = new QPushButton(model.expandLabel, this);
        m_expand->setObjectName(QStringLiteral("expand"));
        m_expand->setFlat(true);
        m_expand->setCheckable(true);
        m_expand->setAutoDefault(false);
        m_expanded = textLabel(model.expandedText, "expandedText");
        m_expanded->setVisible(false);
        connect(m_expand, &QPushButton::toggled, this, [this](bool on) {
            m_expanded->setVisible(on);
            m_expand->setText(on ? m_model.collapseLabel : m_model.expandLabel);
            adjustSize();
        });
        outer->addWidget(m_expand, 0, Qt::AlignLeft);
        outer->addWidget(m_expanded);
    }

    auto addButton = [this](int id, QAbstractButton* b) {
        b->setObjectName(QStringLiteral("button_%1").arg(id));
        connect(b, &QAbstractButton::clicked, this, [this, id] { finish(id); });
        m_buttons.emplace_back(id, b);
    };

    if (model.commandLinks) {
        for (const auto& [id, caption] : model.customButtons) {
            // The first line is the caption, further lines the note.
            const qsizetype nl = caption.indexOf(QLatin1Char('\n'));
            auto* b = new QCommandLinkButton(nl < 0 ? caption : caption.left(nl),
                                             nl < 0 ? QString() : caption.mid(nl + 1), this);
            addButton(id, b);
            outer->addWidget(b);
        }
    }

    auto* row = new QHBoxLayout;
    if (!model.verificationText.isEmpty()) {
        m_verify = new QCheckBox(model.verificationText, this);
        m_verify->setObjectName(QStringLiteral("verification"));
        m_verify->setChecked(model.verificationChecked);
        connect(m_verify, &QCheckBox::toggled, this, &TaskDialog::verificationToggled);
        row->addWidget(m_verify);
    }
    row->addStretch(1);
    if (!model.commandLinks)
        for (const auto& [id, caption] : model.customButtons) {
            auto* b = new QPushButton(caption, this);
            addButton(id, b);
            row->addWidget(b);
        }
    for (const auto& [id, caption] : model.commonButtons) {
        auto* b = new QPushButton(caption.isEmpty() ? commonButtonCaption(id) : caption, this);
        addButton(id, b);
        row->addWidget(b);
    }
    outer->addLayout(row);

    // The default button: the one asked for, else the first push button (as the task dialog does).
    QAbstractButton* def = button(model.defaultButton);
    if (!def)
        for (const auto& [id, b] : m_buttons)
            if (qobject_cast<QPushButton*>(b) && !qobject_cast<QCommandLinkButton*>(b)) {
                def = b;
                break;
            }
    if (!def && !m_buttons.empty())
        def = m_buttons.front().second;
    if (auto* pb = qobject_cast<QPushButton*>(def)) {
        pb->setDefault(true);
        pb->setFocus();
    }
    // A box that asks for text takes the keyboard in its field: typing and Enter answer it.
    if (m_input)
        m_input->setFocus();

    if (!model.footer.isEmpty()) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        outer->addWidget(line);
        auto* foot = new QHBoxLayout;
        if (const int icon = mainIconForFooter(model.footerIcon)) {
            auto* fi = new QLabel(this);
            fi->setObjectName(QStringLiteral("footerIcon"));
            const int sz = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
            fi->setPixmap(style()->standardIcon(pixmapForMainIcon(icon), nullptr, this).pixmap(sz, sz));
            foot->addWidget(fi, 0, Qt::AlignTop);
        }
        foot->addWidget(textLabel(model.footer, "footer"), 1);
        outer->addLayout(foot);
    }

    if (!model.allowCancel)
        setWindowFlag(Qt::WindowCloseButtonHint, false);
    fitWidthToTexts();
}

// Wide enough for the whole title (the title bar adds its buttons and margins) and for texts that wrap
// into a few readable lines rather than a tall narrow column; never wider than most of the screen.
void TaskDialog::fitWidthToTexts() {
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(m_model.title) + 160;
    const int textWidth = std::min(fontMetrics().averageCharWidth() * 60, 520);
    int width = std::max({titleWidth, textWidth, 360});
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        width = std::min(width, screen->availableGeometry().width() * 9 / 10);
    setMinimumWidth(width);
}

QAbstractButton* TaskDialog::button(int id) const {
    for (const auto& [bid, b] : m_buttons)
        if (bid == id)
            return b;
    return nullptr;
}

QAbstractButton* TaskDialog::expandButton() const { return m_expand; }

bool TaskDialog::isExpanded() const { return m_expanded && m_expand->isChecked(); }

void TaskDialog::finish(int id) {
    m_chosen = id;
    done(id);
}

void TaskDialog::reject() {
    if (!m_model.allowCancel)
        return; // neither Escape nor the close button may end this dialog
    finish(m_model.escapeResult);
}

void TaskDialog::openLink(const QString& url) {
    if (!isAllowedDialogLink(url))
        return;
    emit linkClicked(url);
    if (!DialogSeam::underTest())
        QDesktopServices::openUrl(QUrl(url));
}

TaskDialogResult TaskDialog::outcome() const {
    TaskDialogResult r;
    r.button = m_chosen;
    r.verificationChecked = m_verify ? m_verify->isChecked() : m_model.verificationChecked;
    r.radio = m_radios ? m_radios->checkedId() : -1;
    if (auto* e = qobject_cast<QLineEdit*>(m_input))
        r.inputText = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(m_input))
        r.inputText = m->toPlainText();
    else if (auto* c = qobject_cast<QComboBox*>(m_input))
        r.inputText = c->currentText();
    else if (auto* d = qobject_cast<QDateEdit*>(m_input))
        r.inputText = d->date().toString(Qt::ISODate);
    return r;
}

static int iconOfType(uint32_t type) {
    const int bits = int(type & 0xF0);
    return bits >= 0x10 && bits <= 0x40 ? bits : 0;
}

namespace {
bool g_availableForTests = true;
}

bool taskDialogAvailable() {
    return g_availableForTests && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void setTaskDialogAvailableForTesting(bool available) { g_availableForTests = available; }

TaskDialogResult runTaskDialog(const TaskDialogModel& model, QWidget* parent, const QString& source, uint32_t type,
                               const std::function<void(TaskDialog&)>& prepare) {
    DialogRequest req;
    req.source = source;
    req.caption = model.title;
    req.instruction = model.instruction;
    req.text = model.content;
    req.footer = model.footer;
    req.expandedText = model.expandedText;
    req.verificationText = model.verificationText;
    req.verificationChecked = model.verificationChecked;
    req.type = type;
    req.icon = model.mainIcon;
    for (const auto& b : model.customButtons)
        req.buttons.push_back(b);
    for (const auto& b : model.commonButtons)
        req.buttons.emplace_back(b.first, b.second.isEmpty() ? commonButtonCaption(b.first) : b.second);
    req.defaultButton = model.defaultButton;
    req.escapeAllowed = model.allowCancel;
    req.escapeResult = model.escapeResult;
    req.inputType = model.inputType;
    req.inputText = model.inputText;
    req.inputItems = model.inputItems;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No widgets in this process (a tool, or a test without them): the seam still answers; otherwise
        // the box goes to standard error and the answer is the one closing it would give.
        if (std::optional<DialogAnswer> a = DialogSeam::intercept(req))
            return TaskDialogResult{a->button, a->verificationChecked.value_or(model.verificationChecked), -1,
                                    a->inputText.value_or(model.inputText)};
        std::fprintf(stderr, "%s\n", qPrintable(req.describe()));
        int button = model.allowCancel ? model.escapeResult
                     : !model.customButtons.empty() ? model.customButtons.front().first
                     : !model.commonButtons.empty() ? model.commonButtons.front().first
                                                    : IDOK;
        return TaskDialogResult{button, model.verificationChecked, -1, model.inputText};
    }
    TaskDialog dialog(model, parent);
    if (prepare)
        prepare(dialog);
    req.dialog = &dialog;
    if (std::optional<DialogAnswer> a = DialogSeam::intercept(req)) {
        TaskDialogResult r = dialog.outcome();
        r.button = a->button;
        if (a->verificationChecked)
            r.verificationChecked = *a->verificationChecked;
        if (a->inputText)
            r.inputText = *a->inputText;
        return r;
    }
    execAboveProgram(&dialog);
    return dialog.outcome();
}

namespace {
// After a box, the keyboard goes back to the control that had it (the edit view, a dialog's field), in
// its window, which comes to the front again: the window manager may give the focus to no window of the
// program when a box goes, and then typed keys went nowhere until a click. A control that went or hid
// while the box was up, or a window of the program that the answer brought up since, is left alone.
void giveKeyboardBack(QDialog* box, QWidget* hadKeyboard, QWidget* wasActive) {
    QWidget* target = hadKeyboard;
    if (!target && wasActive)
        target = wasActive->focusWidget() ? wasActive->focusWidget() : wasActive;
    if (!target || target->window() == box)
        return;
    QWidget* window = target->window();
    if (!window->isVisible() || !target->isVisible() || !target->isEnabled())
        return;
    if (QWidget* active = QApplication::activeWindow(); active && active != window && active != box)
        return;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && modal != box)
        return;
    if (target != window)
        target->setFocus(Qt::ActiveWindowFocusReason);
    window->activateWindow();
}
} // namespace

int execAboveProgram(QDialog* dialog) {
    if (!dialog)
        return QDialog::Rejected;
    // A window of the program that stays on top (the tip window, a transfer's progress window) would
    // cover a box of the ordinary layer, and its buttons would then seem dead: the box joins that layer.
    QWidget* onTop = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != dialog && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            onTop = w;
    if (onTop && !(dialog->windowFlags() & Qt::WindowStaysOnTopHint))
        dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Window managers keep a box with its owner's window, so a box owned by the main window stays under a
    // window that is on top of its own (a progress window has no owner): for the window manager the box
    // belongs to that window, while it stays the main window's box for Qt (modality, placement, lifetime).
    if (onTop && onTop->windowHandle()) {
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle())
            handle->setTransientParent(onTop->windowHandle());
    }
    // Once it shows, the box comes to the front and takes the keyboard, whichever window had it. The
    // window manager may map it a moment later than Qt shows it, and the window that was active when it
    // came up (a progress window ending its transfer) may be restacked just after: asked again for a while,
    // raised each time, given the keyboard while it does not have it.
    // The timer is the dialog's and goes when the dialog closes: a timer left waiting would hold code of
    // the library that showed the box (the engine's boxes come from a library of its own), and a program
    // that ends at once after the box, unloading that library, then crashed while ending.
    const QPointer<QDialog> box(dialog);
    auto* raiser = new QTimer(dialog);
    raiser->setSingleShot(true);
    static constexpr int kAskedAtMs[] = {0, 100, 300, 700, 1500};
    QObject::connect(raiser, &QTimer::timeout, dialog, [box, raiser, step = 0]() mutable {
        if (!box || !box->isVisible())
            return;
        box->raise();
        if (!box->isActiveWindow())
            box->activateWindow();
        if (++step < int(std::size(kAskedAtMs)))
            raiser->start(kAskedAtMs[step] - kAskedAtMs[step - 1]);
    });
    raiser->start(kAskedAtMs[0]);
    const QPointer<QTimer> raiserLeft(raiser);
    // Where the keyboard was when the box came up; it goes back there when the box goes.
    const QPointer<QWidget> hadKeyboard(QApplication::focusWidget());
    const QPointer<QWidget> wasActive(QApplication::activeWindow());
    const int result = dialog->exec();
    delete raiserLeft.data();  // null when the dialog went during its run, and its timer with it
    giveKeyboardBack(box, hadKeyboard, wasActive);
    return result;
}

int runPlainMessageBox(QWidget* parent, const QString& text, const QString& caption, uint32_t type,
                       const QString& source) {
    TaskDialogModel m;
    m.title = caption;
    m.content = text;
    m.mainIcon = iconOfType(type);
    switch (type & 0xF) {
    case 0: m.commonButtons = {{IDOK, {}}}; break;
    case 1: m.commonButtons = {{IDOK, {}}, {IDCANCEL, {}}}; break;
    case 2: m.commonButtons = {{IDABORT, {}}, {IDRETRY, {}}, {IDIGNORE, {}}}; break;
    case 3: m.commonButtons = {{IDYES, {}}, {IDNO, {}}, {IDCANCEL, {}}}; break;
    case 4: m.commonButtons = {{IDYES, {}}, {IDNO, {}}}; break;
    case 5: m.commonButtons = {{IDRETRY, {}}, {IDCANCEL, {}}}; break;
    case 6: m.commonButtons = {{IDCANCEL, {}}, {10, QStringLiteral("&Try Again")}, {11, QStringLiteral("&Continue")}}; break;
    default: m.commonButtons = {{IDOK, {}}};
    }
    // As the plain box does: Escape answers Cancel where there is one, OK when OK stands alone.
    bool hasCancel = false;
    for (const auto& b : m.commonButtons)
        hasCancel |= b.first == IDCANCEL;
    m.allowCancel = hasCancel || m.commonButtons.size() == 1;
    m.escapeResult = hasCancel ? IDCANCEL : IDOK;
    const int defIndex = int((type >> 8) & 0x3); // MB_DEFBUTTON1..4
    if (defIndex < int(m.commonButtons.size()))
        m.defaultButton = m.commonButtons[size_t(defIndex)].first;
    return runTaskDialog(m, parent, source, type).button;
}

} // namespace platform
