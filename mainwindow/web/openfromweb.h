// The open-from-the-web dialog: the address of a web document and the request details (user agent,
// Accept-Language, optional user name and password), each kept in a history list in the settings; it
// builds the web request record that the transfer fetches. Stored passwords live in the secret store;
// the password list holds references only.
#pragma once

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class StringArrayStoreW;
class fileinfoextraclass;

// Mode flags of the dialog.
namespace webformmode {
inline constexpr int Target = 0x1;            // "Enter URL Target to Add": no progress options
inline constexpr int Open = 0x2;              // "Open From the Web"
inline constexpr int PasswordSecurity = 0x4;  // passwords are never stored
} // namespace webformmode

// The value that means "send no such header".
inline constexpr const char16_t* kNotSpecified = u"(not specified)";
// The agents list's version once it has every default and upgrade.
inline constexpr int32_t kAgentListVersion = 90230;

// Adds the default languages and agents to empty lists (each at the front, so the lists end in the
// reverse of the order given), then upgrades an agents list of an older version. Pure list work.
void AddDefaultWebLists(StringArrayStoreW& agents, StringArrayStoreW& languages);
void UpgradeAgentList(StringArrayStoreW& agents);
// The address as the dialog sends it: trimmed, and "http://" in front unless it is already an http or
// https address. Empty when nothing but blanks was typed.
QString NormalizeWebAddress(const QString& typed);
// The address as the history keeps it: without a password in its user part.
QString AddressForHistory(const QString& address);

class TOpenFromWebForm : public QDialog {
    Q_OBJECT
public:
    explicit TOpenFromWebForm(QWidget* owner, int mode = webformmode::Open);
    ~TOpenFromWebForm() override;

    // A new record filled from the controls; the caller owns it.
    std::unique_ptr<fileinfoextraclass> GetFileInfoExtraClass();

    void OKBtnClick();
    void FormShow();
    void UseUPCheckBoxClick();
    void AgentHelpButtonClick();
    void LangHelpButtonClick();
    void DeleteFromRegistryBtnClick();
    void OpenFromWebEditViewProxyOptionsClick();
    void OpenFromWebHelpClick();
    void OpenFromWebOptionsSubmenuPopup();
    void OpenFromWebCloseProgressWhenDoneClick();
    void OpenFromWebKeepProgressOnTopClick();

    int mode = webformmode::Open;

    QComboBox* URLComboBox = nullptr;
    QComboBox* AgentComboBox = nullptr;
    QComboBox* LangComboBox = nullptr;
    QComboBox* UsernameComboBox = nullptr;
    QLineEdit* PasswordEdit = nullptr;
    QComboBox* PasswordComboBox = nullptr;
    QLabel* UsernameLabel = nullptr;
    QLabel* PasswordLabel = nullptr;
    QCheckBox* UseUPCheckBox = nullptr;
    QToolButton* AgentHelpButton = nullptr;
    QToolButton* LangHelpButton = nullptr;
    QToolButton* OpenFromWebOptions = nullptr;
    QMenu* OptionsMenu = nullptr;
    QAction* OpenFromWebCloseProgressWhenDone = nullptr;
    QAction* OpenFromWebKeepProgressOnTop = nullptr;
    QAction* ProgressSeparator = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LoadLists();
    void SaveList(StringArrayStoreW& list, const char16_t* subkey, int32_t maximum);
    bool AddToList(StringArrayStoreW& list, const QString& text, const char16_t* subkey, int32_t maximum);
    void FillPasswords();
    void RememberPassword(const QString& password);
    bool PasswordSecurityOn() const { return mode & webformmode::PasswordSecurity; }
};
