// The open-from-the-web dialog: its history lists with their defaults and upgrade, the controls, and the
// request record it builds.
#include "openfromweb.h"
#include "HistoryCombo.h"

#include "Htmlquick.h"
#include "KvexTDInfo.h"
#include "NetworkConfigClassW.h"
#include "Options.h"
#include "StringArrayStoreW.h"
#include "WebLogins.h"
#include "WideText.h"
#include "WindowControl.h"
#include "WindowServices.h"
#include "fileinfoextraclass.h"
#include "msginfoclass.h"
#include "updatecheckform.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Smallest width the form may take; the constructor also raises it to the layout's own minimum
// when that is wider.
constexpr int kMinimumWidth = 599;

using platform::wideData;

// Flags for entries the user has just used; every AddToList call and the default seeding pass
// these.
constexpr int32_t kFront = StringArrayStoreW::AddCaseSensitive | StringArrayStoreW::AddRemoveEqual |
                           StringArrayStoreW::AddEmptyIsSuccess;
// Flags used only by UpgradeAgentList, so that upgraded agents go behind the entries the user
// already has.
constexpr int32_t kAppend = StringArrayStoreW::AddAtEnd | StringArrayStoreW::AddCaseSensitive |
                            StringArrayStoreW::AddIfNew;

// Settings subkey names, one per history list; ListPath puts each under the editor key.
constexpr const char16_t* kUrls = u"OpenFromWeb";
constexpr const char16_t* kAgents = u"OpenFromWebAgents";
constexpr const char16_t* kLanguages = u"OpenFromWebAcceptLanguages";
constexpr const char16_t* kUsernames = u"OpenFromWebUsernames";
constexpr const char16_t* kPasswords = u"OpenFromWebPasswords";

// Builds the full settings path, e.g. "OpenFromWeb" gives kSettingsKey followed by
// "\Editor\OpenFromWeb".
QString ListPath(const char16_t* subkey) {
    return QString::fromUtf16(kSettingsKey) + QStringLiteral("\\Editor\\") + QString::fromUtf16(subkey);
}

// Dereferences both pointers without a check, so it may only run while the program and its
// interface record exist; the destructor checks them itself before calling it.
interfaceclass& Ui() {
    return *theprogram->interfaceinfo;
}

// Leading and trailing spaces and letter case are ignored, so " (NOT specified) " would match a
// marker spelled in lower case.
bool IsNotSpecified(const QString& text) {
    return text.trimmed().compare(QString::fromUtf16(kNotSpecified), Qt::CaseInsensitive) == 0;
}

// Rebuilds the combo from the list in the list's order and skips entries whose text is null. The
// first item is selected; an empty list leaves no selection and a blank edit field.
void Fill(QComboBox* combo, const StringArrayStoreW& list) {
    combo->clear();
    for (uint32_t i = 0; i < list.getCount(); ++i)
        if (const char16_t* text = list.getText(int32_t(i))) combo->addItem(QString::fromUtf16(text));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    if (combo->count() == 0) combo->setEditText(QString());
}

// The last entry is the not-specified marker itself, so the user can pick "no header" from the
// list.
const char16_t* const kDefaultLanguages[] = {u"de", u"en", u"en-ca", u"en-gb", u"en-us", u"es",
                                              u"it", u"ja", u"fr", u"pt", kNotSpecified};

// Seeded only into an empty agent list; the program's own agent string is added after these.
const char16_t* const kDefaultAgents[] = {
    u"Mozilla/2.0 (compatible)",
    u"Mozilla/3.0 (compatible)",
    u"Mozilla/4.0 (compatible)",
    u"Mozilla/4.5 (compatible)",
    u"Mozilla/4.7 [en]",
    u"Mozilla/5.0 (compatible)",
    u"Mozilla/3.0 WebTV/1.2 (compatible; MSIE 2.0)",
    u"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.7.7) Gecko/20050414 Firefox/1.0.3",
    u"Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US; rv:1.8.0.4) Gecko/20060508 Firefox/1.5.0.4",
    u"Mozilla/4.0 (Windows 95;US) Opera 3.60  [en]",
    u"Opera/6.0 (Linux 2.4.18-6mdk i586; U)  [en]",
    u"Opera/6.03 (Windows ME; U)  [de]",
    u"Mozilla/4.0 (compatible; MSIE 5.0; Windows XP) Opera 6.05  [en]",
    u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en) Opera 8.54",
    u"Mozilla/2.0 (compatible; MSIE 3.0; Windows 95)",
    u"Mozilla/4.0 (compatible; MSIE 4.0; Windows 98)",
    u"Mozilla/4.0 (compatible; MSIE 5.0; Windows 98)",
    u"Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)",
    u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)",
};

// Appended only to agent lists whose version is below 59910.
const char16_t* const kOlderAgents[] = {
    u"Mozilla/5.0 (Windows; U; Win98; en-US; rv:1.1) Gecko/20020826",
    u"Opera/6.05 (Windows 2000; U)  [en]",
    u"ExampleSearchBot/2.1 (+http://search.example.com/bot.html)",
    u"SampleCrawler/1.0 (crawler@search.example.net)",
    u"WebIndexer/3.0 (+http://index.example.org/about-crawler)",
    u"Scooter/3.2.SF0",
    u"WebCopier v3.2a",
    u"WebFetch",
};

// Appended to every agent list whose version is below kAgentListVersion.
const char16_t* const kNewerAgents[] = {
    kNotSpecified,
    u"Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.0; WOW64; Trident/4.0; SLCC1; .NET CLR 2.0.50727; Media "
    u"Center PC 5.0; .NET CLR 3.5.30729; .NET CLR 3.0.30729)",
};

} // namespace

// Seeds empty lists after they are loaded. An empty language list also stamps the agent list's
// version, which UpgradeAgentList then compares against.
void AddDefaultWebLists(StringArrayStoreW& agents, StringArrayStoreW& languages) {
    if (languages.getCount() == 0) {
        for (const char16_t* language : kDefaultLanguages) languages.addString(language, nullptr, kFront);
        agents.version = 90191;
    }
    // The program's own agent goes in last with the front flags, so it is expected to head the
    // list and become the preselected agent.
    if (agents.getCount() == 0) {
        for (const char16_t* agent : kDefaultAgents) agents.addString(agent, nullptr, kFront);
        const StrStoreW own = NetworkConfigClassW::GetUserAgent(NetworkConfigClassW::AgentName |
                                                                NetworkConfigClassW::NoVersion);
        agents.addString(own.getString(), nullptr, kFront);
    }
}

// Frees room before appending. An old list needs 10 slots (8 older and 2 newer agents); any other
// list needs 2. If maxStrings were 30, an old list would be cut to 20 entries and a newer one to
// 28. A maxStrings below the room needed gives 0, which empties the list.
void UpgradeAgentList(StringArrayStoreW& agents) {
    if (agents.version >= kAgentListVersion) return;
    const int room = (agents.version < 59910 ? 8 : 0) + 2;
    const int32_t keep = qMax(0, agents.maxStrings - room);
    if (int32_t(agents.getCount()) > keep) agents.truncate(keep, PointerArrayManagerW::TruncateEnable | PointerArrayManagerW::TruncateDelete);
    if (agents.version < 59910)
        for (const char16_t* agent : kOlderAgents) agents.addString(agent, nullptr, kAppend);
    for (const char16_t* agent : kNewerAgents) agents.addString(agent, nullptr, kAppend);
    agents.version = kAgentListVersion;
}

QString NormalizeWebAddress(const QString& typed) {
    const QString address = typed.trimmed();
    if (address.isEmpty()) return address;
    // "http" alone is no scheme: a host named "httpbin.org" still needs one.
    if (address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return address;
    return QStringLiteral("http://") + address;
}

QString AddressForHistory(const QString& address) {
    const QUrl url(address);
    if (!url.isValid() || url.password().isEmpty()) return address;
    return url.toString(QUrl::RemovePassword);
}

// The title set here is replaced in FormShow, which chooses it from the Open bit.
TOpenFromWebForm::TOpenFromWebForm(QWidget* owner, int formmode) : QDialog(owner), mode(formmode) {
    setWindowTitle(mode & webformmode::Target ? QStringLiteral("Enter URL Target to Add")
                                              : QStringLiteral("Open From the Web"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setMinimumWidth(kMinimumWidth);

    auto* group = new QGroupBox(
        QStringLiteral("Enter HTTP request information (may require a network/Internet connection)"), this);
    auto* grid = new QGridLayout(group);
    // Every history combo is built the same way and is editable, so the user can type a value that
    // is not in the list.
    auto combo = [group](const char* name) {
        auto* c = new QComboBox(group);
        c->setObjectName(QLatin1String(name));
        // An address, an agent and a user name are what the user typed, letter case included.
        platform::makeHistoryCombo(c);
        c->setMaxVisibleItems(20);
        c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return c;
    };
    URLComboBox = combo("URLComboBox");
    AgentComboBox = combo("AgentComboBox");
    LangComboBox = combo("LangComboBox");
    UsernameComboBox = combo("UsernameComboBox");
    PasswordComboBox = combo("PasswordComboBox");
    // Both password fields start masked. FormShow shows only one of them, so both can share the
    // same layout row.
    PasswordComboBox->lineEdit()->setEchoMode(QLineEdit::Password);
    PasswordEdit = new QLineEdit(group);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);

    auto label = [group](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, group);
        l->setBuddy(buddy);
        return l;
    };
    AgentHelpButton = new QToolButton(group);
    AgentHelpButton->setObjectName(QStringLiteral("AgentHelpButton"));
    AgentHelpButton->setText(QStringLiteral("?"));
    AgentHelpButton->setToolTip(QStringLiteral("Agent Quick Help"));
    LangHelpButton = new QToolButton(group);
    LangHelpButton->setObjectName(QStringLiteral("LangHelpButton"));
    LangHelpButton->setText(QStringLiteral("?"));
    LangHelpButton->setToolTip(QStringLiteral("Accept-Language Quick Help"));
    UsernameLabel = label(QStringLiteral("&Username:"), UsernameComboBox);
    PasswordLabel = label(QStringLiteral("&Password:"), PasswordEdit);
    UseUPCheckBox = new QCheckBox(QStringLiteral("U&se username and password (required for some requests)"), group);
    UseUPCheckBox->setObjectName(QStringLiteral("UseUPCheckBox"));

    // One row each: the label, then its controls; the two text fields of the last row share its width.
    auto row = [grid](int at, QLabel* l, std::initializer_list<std::pair<QWidget*, int>> widgets) {
        auto* line = new QHBoxLayout;
        for (const auto& [w, stretch] : widgets) line->addWidget(w, stretch);
        grid->addWidget(l, at, 0);
        grid->addLayout(line, at, 1);
    };
    // Wide enough to show the not-specified marker in full, plus 48 pixels for the drop-down arrow
    // and frame.
    LangComboBox->setMinimumWidth(LangComboBox->fontMetrics().horizontalAdvance(QString::fromUtf16(kNotSpecified)) + 48);
    LangComboBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* langnote = new QLabel(QStringLiteral("If specified, sets the 'Accept-Language' header"), group);
    row(0, label(QStringLiteral("U&RL:"), URLComboBox), {{URLComboBox, 1}});
    row(1, label(QStringLiteral("&Agent:"), AgentComboBox), {{AgentComboBox, 1}, {AgentHelpButton, 0}});
    row(2, label(QStringLiteral("&Lang:"), LangComboBox), {{LangComboBox, 0}, {langnote, 1}, {LangHelpButton, 0}});
    grid->addWidget(UsernameLabel, 3, 0);
    auto* credentials = new QHBoxLayout;
    credentials->addWidget(UsernameComboBox, 1);
    credentials->addWidget(PasswordLabel);
    credentials->addWidget(PasswordEdit, 1);
    credentials->addWidget(PasswordComboBox, 1);
    grid->addLayout(credentials, 3, 1);
    // The check box sits under the credentials in the controls column, with no label of its own.
    grid->addWidget(UseUPCheckBox, 4, 1);
    grid->setColumnStretch(1, 1);

    OpenFromWebOptions = new QToolButton(this);
    OpenFromWebOptions->setObjectName(QStringLiteral("OpenFromWebOptions"));
    OpenFromWebOptions->setText(QStringLiteral("Open From &Web Options"));
    OpenFromWebOptions->setPopupMode(QToolButton::InstantPopup);
    OptionsMenu = new QMenu(OpenFromWebOptions);
    // The two progress options and their separator are kept as members, because FormShow hides
    // them outside Open mode.
    OpenFromWebCloseProgressWhenDone = OptionsMenu->addAction(QStringLiteral("Close Progress Dialog When Done"));
    OpenFromWebCloseProgressWhenDone->setCheckable(true);
    OpenFromWebKeepProgressOnTop = OptionsMenu->addAction(QStringLiteral("Keep Progress Dialog on Top"));
    OpenFromWebKeepProgressOnTop->setCheckable(true);
    ProgressSeparator = OptionsMenu->addSeparator();
    QAction* deleteitem = OptionsMenu->addAction(QStringLiteral("&Delete Passwords From Registry"));
    OptionsMenu->addSeparator();
    QAction* proxyitem = OptionsMenu->addAction(QStringLiteral("Edit/View &Proxy Options"));
    OptionsMenu->addSeparator();
    QAction* helpitem = OptionsMenu->addAction(QStringLiteral("&Help"));
    OpenFromWebOptions->setMenu(OptionsMenu);

    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OpenFromWebOptions);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The layout's own minimum (its contents, 569 pixels in a common font) would replace the form's: the
    // form is never narrower than 599 or than its contents, and it first opens at that size.
    layout->activate();
    setMinimumSize(std::max(kMinimumWidth, layout->minimumSize().width()), layout->minimumSize().height());
    // The width is the larger of the minimum and the preferred width; the height is the minimum
    // height.
    resize(std::max(minimumWidth(), sizeHint().width()), minimumHeight());

    connect(OKBtn, &QPushButton::clicked, this, &TOpenFromWebForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal fires only on user clicks, not on setChecked, so FormShow calls this
    // handler directly as well.
    connect(UseUPCheckBox, &QCheckBox::clicked, this, &TOpenFromWebForm::UseUPCheckBoxClick);
    connect(AgentHelpButton, &QToolButton::clicked, this, &TOpenFromWebForm::AgentHelpButtonClick);
    connect(LangHelpButton, &QToolButton::clicked, this, &TOpenFromWebForm::LangHelpButtonClick);
    // The check marks are read again from the flags each time the menu opens.
    connect(OptionsMenu, &QMenu::aboutToShow, this, &TOpenFromWebForm::OpenFromWebOptionsSubmenuPopup);
    connect(OpenFromWebCloseProgressWhenDone, &QAction::triggered, this,
            &TOpenFromWebForm::OpenFromWebCloseProgressWhenDoneClick);
    connect(OpenFromWebKeepProgressOnTop, &QAction::triggered, this,
            &TOpenFromWebForm::OpenFromWebKeepProgressOnTopClick);
    connect(deleteitem, &QAction::triggered, this, &TOpenFromWebForm::DeleteFromRegistryBtnClick);
    connect(proxyitem, &QAction::triggered, this, &TOpenFromWebForm::OpenFromWebEditViewProxyOptionsClick);
    connect(helpitem, &QAction::triggered, this, &TOpenFromWebForm::OpenFromWebHelpClick);
    connect(PasswordComboBox, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        // The item shows a mask; the field takes the password it stands for.
        PasswordComboBox->setEditText(PasswordComboBox->itemData(index).toString());
    });

    // Order matters. Stored lists load first, so the defaults only fill lists that are still
    // empty. The upgrade then runs on the result and is saved only if it changed the version.
    LoadLists();
    UseUPCheckBox->setChecked(Ui().interfaceflags40 & interfaceflag::UseWebLogin);
    AddDefaultWebLists(Ui().openfromwebagents, Ui().openfromwebacceptlanguages);
    const int32_t before = Ui().openfromwebagents.version;
    UpgradeAgentList(Ui().openfromwebagents);
    // The cap of 30 matches the one used when the agent list is loaded.
    if (Ui().openfromwebagents.version != before) SaveList(Ui().openfromwebagents, kAgents, 30);
    if (!Ui().openfromwebformposition.isEmpty()) RestoreFormPlacement(Ui().openfromwebformposition, this);
}

TOpenFromWebForm::~TOpenFromWebForm() {
    // Ui() would dereference null pointers once the program or its interface record is gone, so
    // the window placement is saved only while both exist.
    if (theprogram && theprogram->interfaceinfo) SaveFormPlacement(Ui().openfromwebformposition, this);
}

void TOpenFromWebForm::LoadLists() {
    interfaceclass& ui = Ui();
    // URLs, languages, user names and passwords are capped at 20 entries and agents at 30. Every
    // save uses the same caps.
    ui.openfromweburls.loadStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kUrls)), 20);
    ui.openfromwebagents.loadStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kAgents)), 30);
    ui.openfromwebacceptlanguages.loadStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kLanguages)), 20);
    ui.openfromwebusernames.loadStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kUsernames)), 20);
    ui.openfromwebpasswords.loadStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kPasswords)), 20);
}

// Writes the whole list under its subkey and keeps at most maximum entries.
void TOpenFromWebForm::SaveList(StringArrayStoreW& list, const char16_t* subkey, int32_t maximum) {
    list.saveStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(subkey)), maximum);
}

bool TOpenFromWebForm::AddToList(StringArrayStoreW& list, const QString& text, const char16_t* subkey,
                                 int32_t maximum) {
    // A return of zero from addString counts as failure. The error box is shown and the list is
    // not saved, so the settings keep their previous contents.
    if (list.addString(wideData(text), nullptr, kFront) == 0) {
        TaskMessageBox(this, u"addString() Error", u"Tagsmith: Error", platform::MB_SETFOREGROUND | platform::MB_ICONERROR, u"Error!");
        return false;
    }
    SaveList(list, subkey, maximum);
    return true;
}

// Spontaneous show events come from the window system, such as a restore after minimizing.
// Skipping them keeps FormShow from refilling the lists and wiping text the user has typed.
void TOpenFromWebForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TOpenFromWebForm::FormShow() {
    interfaceclass& ui = Ui();
    // 1.
    setWindowTitle(mode & webformmode::Open ? QStringLiteral("Open From the Web")
                                            : QStringLiteral("Enter URL Target to Add"));
    // The PasswordSecurity bit of mode mirrors the keep-no-passwords option on every show, and the
    // later steps read it through PasswordSecurityOn().
    if (ui.flags3 & interfaceflag::KeepNoPasswords)
        mode |= webformmode::PasswordSecurity;
    else
        mode &= ~webformmode::PasswordSecurity;
    // 2.
    PasswordEdit->setVisible(PasswordSecurityOn());
    PasswordComboBox->setVisible(!PasswordSecurityOn());
    PasswordLabel->setBuddy(PasswordSecurityOn() ? static_cast<QWidget*>(PasswordEdit) : PasswordComboBox);
    // 3.
    if (ui.openfromweburls.getCount() == 0) {
        // This edition opens http only: the first address offered is the home page's http form.
        QString home = MakerHomeAddress();
        if (home.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) home.replace(0, 5, QStringLiteral("http"));
        ui.openfromweburls.addString(wideData(home), nullptr, kFront);
    }
    Fill(URLComboBox, ui.openfromweburls);
    Fill(AgentComboBox, ui.openfromwebagents);
    Fill(LangComboBox, ui.openfromwebacceptlanguages);
    // 4.
    const bool open = mode & webformmode::Open;
    // The progress options only make sense when opening a document, so in target mode they are
    // hidden and disabled.
    for (QAction* item : {OpenFromWebCloseProgressWhenDone, OpenFromWebKeepProgressOnTop, ProgressSeparator}) {
        item->setVisible(open);
        item->setEnabled(open);
    }
    // 5.
    Fill(UsernameComboBox, ui.openfromwebusernames);
    // A password typed in the plain field is never kept across shows.
    PasswordEdit->clear();
    if (!PasswordSecurityOn()) FillPasswords();
    // 6.
    UseUPCheckBoxClick();
}

// Each stored entry is a reference, not a password. A placeholder row is added at once and
// ResolveWebPassword fills it in later, so rows keep the list's order. RememberPassword relies on
// that order when it matches rows to list entries.
void TOpenFromWebForm::FillPasswords() {
    PasswordComboBox->clear();
    PasswordComboBox->setEditText(QString());
    const StringArrayStoreW& list = Ui().openfromwebpasswords;
    // The dialog may be gone, or its combo cleared and refilled, by the time a callback runs. The
    // guard pointer and the row bound check make such a callback do nothing.
    QPointer<TOpenFromWebForm> self(this);
    for (uint32_t i = 0; i < list.getCount(); ++i) {
        const char16_t* entry = list.getText(int32_t(i));
        if (!entry) continue;
        const int row = PasswordComboBox->count();
        PasswordComboBox->addItem(QStringLiteral("********"), QString());
        ResolveWebPassword(QString::fromUtf16(entry), this, [self, row](const QString& password, bool found) {
            if (!self || row >= self->PasswordComboBox->count()) return;
            // The list shows a mask only; the password itself stays in the item's data.
            self->PasswordComboBox->setItemText(row, found ? QString(password.size(), QChar(0x25CF)) : QString());
            self->PasswordComboBox->setItemData(row, found ? password : QString());
            // The edit field is filled only if the first row is still the current one, so a
            // selection the user made meanwhile is kept. An unresolved entry leaves an empty mask
            // and empty data.
            if (row == 0 && self->PasswordComboBox->currentIndex() == 0)
                self->PasswordComboBox->setEditText(found ? password : QString());
        });
    }
}

// All five credential controls follow the box. This includes the hidden password field, so
// whichever one FormShow shows later has the right state.
void TOpenFromWebForm::UseUPCheckBoxClick() {
    const bool on = UseUPCheckBox->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(UsernameComboBox), static_cast<QWidget*>(PasswordEdit),
                       static_cast<QWidget*>(PasswordComboBox), static_cast<QWidget*>(UsernameLabel),
                       static_cast<QWidget*>(PasswordLabel)})
        w->setEnabled(on);
}

void TOpenFromWebForm::RememberPassword(const QString& password) {
    if (password.isEmpty()) return;
    // Already stored: its reference moves to the front instead of a second copy.
    StringArrayStoreW& list = Ui().openfromwebpasswords;
    // A row counts only if its index is within the list, because row n was filled from list entry
    // n. Re-adding that entry's reference with the front flags stores nothing new.
    for (int row = 0; row < PasswordComboBox->count(); ++row)
        if (PasswordComboBox->itemData(row).toString() == password && row < int(list.getCount())) {
            const QString reference = QString::fromUtf16(list.getText(row));
            AddToList(list, reference, kPasswords, 20);
            return;
        }
    // The callback does not capture the dialog, so the reference is still recorded after the
    // dialog has closed. It reaches the program through the global instead. An empty reference
    // means nothing was stored.
    StoreWebPassword(password, nullptr, parentWidget(), [](const QString& reference) {
        if (reference.isEmpty() || !theprogram) return;
        StringArrayStoreW& passwords = theprogram->interfaceinfo->openfromwebpasswords;
        passwords.addString(wideData(reference), nullptr, kFront);
        passwords.saveStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kPasswords)), 20);
    });
}

void TOpenFromWebForm::OKBtnClick() {
    interfaceclass& ui = Ui();
    // 1.
    const QString typed = URLComboBox->currentText();
    // The trimmed text replaces what was typed, so the field shows what will be used.
    if (typed.trimmed() != typed) URLComboBox->setEditText(typed.trimmed());
    // On a blank URL the dialog stays open, with result 0, and focus goes back to the URL field.
    if (typed.trimmed().isEmpty()) {
        TaskMessageBox(this, u"Please enter a URL.", u"Tagsmith: Enter URL", platform::MB_SETFOREGROUND | platform::MB_ICONERROR, u"URL needed.");
        setResult(0);
        URLComboBox->setFocus();
        return;
    }
    // 2.
    const QString address = NormalizeWebAddress(typed);
    // The field is updated only when normalizing added a scheme; the history and the request
    // record both read this text.
    if (address != URLComboBox->currentText()) URLComboBox->setEditText(address);
    // 3.
    AddToList(ui.openfromweburls, AddressForHistory(address), kUrls, 20);
    // 4.
    QString agent = AgentComboBox->currentText().trimmed();
    if (agent.isEmpty()) agent = QString::fromUtf16(kNotSpecified);
    // A blank agent or language is stored as the not-specified marker, so the history offers "no
    // header" next time. GetFileInfoExtraClass turns the marker back into an empty header.
    AddToList(ui.openfromwebagents, agent, kAgents, 30);
    QString language = LangComboBox->currentText().trimmed();
    if (language.isEmpty()) language = QString::fromUtf16(kNotSpecified);
    AddToList(ui.openfromwebacceptlanguages, language, kLanguages, 20);
    // 5. The box's state is the option from now on, so the next dialog starts with it.
    if (UseUPCheckBox->isChecked())
        ui.interfaceflags40 |= interfaceflag::UseWebLogin;
    else
        ui.interfaceflags40 &= ~interfaceflag::UseWebLogin;
    if (UseUPCheckBox->isChecked()) {
        // The user name is saved as typed, untrimmed. A password is remembered only when password
        // security is off.
        AddToList(ui.openfromwebusernames, UsernameComboBox->currentText(), kUsernames, 20);
        if (!PasswordSecurityOn()) RememberPassword(PasswordComboBox->currentText());
    }
    // The tip is shown whenever password security is on, whether or not credentials were used. The
    // meaning of the second argument is not shown here.
    if (PasswordSecurityOn())
        windowServices().ShowTipOnce(
            QStringLiteral("To remember username and passwords, go to 'Options->Editor Options' and disable password "
                           "security in the 'General 1' tab."),
            0x2000);
    // 6.
    accept();
}

// Meant to be read after OK, when the URL field already holds the trimmed, normalized address. The
// caller owns the returned record.
std::unique_ptr<fileinfoextraclass> TOpenFromWebForm::GetFileInfoExtraClass() {
    auto record = std::make_unique<fileinfoextraclass>();
    record->url = StrStoreW(URLComboBox->currentText().trimmed());
    const QString agent = AgentComboBox->currentText().trimmed();
    // The marker in any letter case, or a blank field, gives an empty value, meaning no header is
    // set.
    record->useragent = StrStoreW(IsNotSpecified(agent) ? QString() : agent);
    const QString language = LangComboBox->currentText().trimmed();
    record->acceptlanguage = StrStoreW(IsNotSpecified(language) ? QString() : language);
    record->username = StrStoreW(UsernameComboBox->currentText());
    // isHidden reflects only an explicit hide, unlike isVisible, which is false for every child
    // once the dialog has closed. So this finds the field FormShow showed even after accept.
    if (!PasswordEdit->isHidden()) {
        record->password = StrStoreW(PasswordEdit->text());
    } else if (!PasswordComboBox->isHidden()) {
        // The combo's edit text holds the real password, because choosing an item puts its data,
        // not its mask, into the field.
        record->password = StrStoreW(PasswordComboBox->currentText());
    } else {
        // Neither field is shown only if FormShow never ran. The error box appears and the record
        // keeps its default password.
        TaskMessageBox(this, u"Error 2004011400", u"Tagsmith: Error 2004011400", platform::MB_SETFOREGROUND | platform::MB_ICONERROR, u"Error!");
    }
    // Credentials are filled in either way; only this flag says whether they are sent.
    record->flags = UseUPCheckBox->isChecked() ? webflag::SendLogin : 0;
    return record;
}

void TOpenFromWebForm::AgentHelpButtonClick() {
    // The footer text is passed to the message box through this object.
    KvexTDInfo info;
    info.SetFooterInfo(u"If the web server doesn't care which agent is used (this is common), then the 'Agent' value "
        u"should not matter. Use \"(not specified)\" to NOT set an agent.");
    TaskMessageBox(this, StrStoreW(QStringLiteral(
            "The 'Agent' value sets the User-Agent header of the request, which tells the web server which browser "
            "(or other program) is asking. Some servers return different pages for different agents.\n\nSample "
            "agents:\n\nInternet Explorer 8: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.0)\nInternet Explorer 7: "
            "Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0)\nFirefox 1.5: Mozilla/5.0 (Windows; U; Windows NT "
            "5.1; en-US; rv:1.8.0.4) Gecko/20060508 Firefox/1.5.0.4\nOpera 9.62: Opera/9.62 (Windows NT 5.1; U; en) "
            "Presto/2.1.1")), u"Tagsmith: Agent Quick Help", platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"About the 'Agent' header...", &info);
}

void TOpenFromWebForm::LangHelpButtonClick() {
    KvexTDInfo info;
    info.SetFooterInfo(u"If the web server doesn't care which language is accepted/requested (this is common), then "
        u"the 'Accept-Language' value should not matter. Use \"(not specified)\" to NOT set a "
        u"language.");
    TaskMessageBox(this, StrStoreW(QStringLiteral("The 'Lang' value sets the Accept-Language header of the request, which tells the web server "
                       "which languages are preferred. A server with pages in several languages may use it to choose "
                       "the page it returns.\n\nSample values:\n\nde (German)\nen (English)\nen-gb (English, United "
                       "Kingdom)\nen-us (English, United States)\nen-us, en (United States English, then English)\nes "
                       "(Spanish)")), u"Tagsmith: Accept-Language Quick Help", platform::MB_SETFOREGROUND | platform::MB_ICONINFORMATION, u"About the 'Accept-Language' header...", &info);
}

// Asks first; anything but Yes leaves the lists and the stored logins alone.
void TOpenFromWebForm::DeleteFromRegistryBtnClick() {
    const int answer = TaskMessageBox(
        this,
        u"All stored usernames and passwords for opening documents from the web will be deleted, from the settings "
        u"and from the keyring.",
        u"Tagsmith: Delete Registry Entries?",
        platform::MB_SETFOREGROUND | platform::MB_ICONQUESTION | platform::MB_YESNO,
        u"Delete usernames and passwords from registry?", nullptr);
    if (answer != platform::IDYES) return;
    DeleteStoredWebLogins(this, 1, 1);
    interfaceclass& ui = Ui();
    // The in-memory lists are cleared and then loaded again, so they hold exactly what the
    // deletion left in the settings before the combos are rebuilt.
    ui.openfromwebusernames.clear(true);
    ui.openfromwebpasswords.clear(true);
    ui.openfromwebusernames.loadStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kUsernames)), 20);
    ui.openfromwebpasswords.loadStringArray(platform::HKEY_CURRENT_USER, wideData(ListPath(kPasswords)), 20);
    Fill(UsernameComboBox, ui.openfromwebusernames);
    // The password combo is hidden under password security, so it is refilled only when it is
    // shown.
    if (!PasswordSecurityOn()) FillPasswords();
}

void TOpenFromWebForm::OpenFromWebEditViewProxyOptionsClick() {
    OpenValidatorOptions(this, 2);
}

void TOpenFromWebForm::OpenFromWebHelpClick() {
    // The help entry point may be absent, in which case the menu item does nothing.
    if (engine::QuorinDisplayHelpW)
        engine::QuorinDisplayHelpW(EngineOwner(this), quorinid::kHelpTopic, u"validate_a_url.htm", 0);
}

void TOpenFromWebForm::OpenFromWebOptionsSubmenuPopup() {
    // Re-read from the flags on every opening, since the options can change elsewhere between
    // openings.
    OpenFromWebCloseProgressWhenDone->setChecked(Ui().flags4 & kProgressAutoClose);
    OpenFromWebKeepProgressOnTop->setChecked(Ui().flags4 & kProgressKeepOnTop);
}

// By the time triggered fires, the checkable action has already toggled, so isChecked gives the
// new state.
void TOpenFromWebForm::OpenFromWebCloseProgressWhenDoneClick() {
    if (OpenFromWebCloseProgressWhenDone->isChecked())
        Ui().flags4 |= kProgressAutoClose;
    else
        Ui().flags4 &= ~kProgressAutoClose;
}

void TOpenFromWebForm::OpenFromWebKeepProgressOnTopClick() {
    if (OpenFromWebKeepProgressOnTop->isChecked())
        Ui().flags4 |= kProgressKeepOnTop;
    else
        Ui().flags4 &= ~kProgressKeepOnTop;
}
