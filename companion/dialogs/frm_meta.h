// The meta-section editor: the head of an HTML document read into a form (title, content type, language,
// description, keywords, author, contact, generator, robots, dates, refresh, navigation links) and
// written back in a fixed order. Reading and writing the head are pure functions on text; the dialog
// only shows the fields. Nothing outside the head is ever changed.
#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QTreeWidget;
class QWidget;

namespace mirex {

// "code|Polish name", 118 of them, "pl|polski" among them.
const QStringList& MetaLanguages();
// The robots rules, "index,nofollow" the initial one.
const QStringList& MetaRobotsRules();
// The link types of the navigation page, "Start (Strona główna)" ... "Alternate (Kanał RSS)".
const QStringList& MetaLinkTypes();

inline const QString kHeadPlaceholder = QStringLiteral("#MIREX_HEADER#");

struct TMetaField {
    bool Checked = false;
    QString Value;
};

// What the form shows. Fields the document does not fill keep what they held before.
struct THeadFields {
    TMetaField Title, Description, Keywords, Author, ReplyTo, Creation, Expires;
    TMetaField Generator{false, QStringLiteral("Mirex")};
    TMetaField Authoring{false, QStringLiteral("Mirex")};
    QString ContentType = QStringLiteral("text/html; charset=iso-8859-2");
    bool ContentTypeFound = false;
    bool LanguageChecked = false;
    QString Language = QStringLiteral("pl"); // the code of the chosen language
    bool RobotsChecked = false;
    QString Robots = QStringLiteral("index,nofollow");
    bool RefreshChecked = false;
    int RefreshSeconds = 0;
    QString RefreshUrl;
    std::vector<std::pair<QString, QString>> Navigation; // rel and href, sorted by rel
    QStringList OtherHead; // head lines the form does not edit, trimmed and indented
};

// The document with the head's content cut out and the placeholder in its place at `At`.
struct THeadCut {
    QString Text;
    qsizetype At = -1;
    QString LineBreak = QStringLiteral("\n"); // the document's own
};

// Cuts the head's content out of the document and fills the fields from it. A head start tag may carry
// attributes; a missing "</head>" ends the head before "<body" (else at the end); a document without a
// head gets an empty one after its "<html>" start tag (else at the front).
THeadCut ParseHead(const QString& document, THeadFields& fields, int tabWidth);
// The head's content as written back: each element on its own line after `indent`.
QString BuildHead(const THeadFields& fields, const QString& indent, const QString& lineBreak);
// The document with `head` in place of the placeholder.
QString InsertHead(const THeadCut& cut, const QString& head);

// Dates of the date fields: English ("Mon, 05 Feb 2024 13:01:02 +0100") or the system's short form.
QString FormatMetaDate(const QDateTime& when, bool english);
// Characters 6-7 the day, 9-11 the English month, 13-16 the year, 18-25 the time; each part that is
// not valid comes from `now`.
QDateTime ReadMetaDate(const QString& value, const QDateTime& now);

class TfrmMeta : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMeta(QWidget* parent = nullptr);

    QString DocumentText;
    QString DocumentFileName;
    // The editor's tab width: the indentation in blanks.
    int TabWidth = 4;

    // Cuts the head out of DocumentText and fills the form.
    void ParseHead();
    // On close (OK and Cancel alike): the rebuilt head back into DocumentText.
    void FinishHead();

    THeadFields Fields() const;
    void SetFields(const THeadFields& fields);

    QTabWidget* pcMeta = nullptr;
    QCheckBox *chbTitle, *chbLang, *chbDesc, *chbKeywords, *chbAuthor, *chbReplyTo, *chbGenerator, *chbAuthoring,
        *chbRobots, *chbCreation, *chbExpires, *chbRefresh, *chbAddTabs;
    QLineEdit *edTitle, *edCodepage, *edAuthor, *edReply, *edGenerator, *edAuthoring, *edCreation, *edExpires,
        *edRefreshUrl, *edHref;
    QPlainTextEdit *memDesc, *memKeywords;
    QComboBox *cbLang, *cbRobots, *cbRel;
    QSpinBox* seRefresh;
    QDateEdit *dtCreation, *dtExpires;
    QTimeEdit *tmCreation, *tmExpires;
    QTreeWidget* lvNav;
    QPushButton *btnAddNav, *btnDelNav, *btnClearNav;

    // The navigation page's commands.
    void AddNavigationRow();
    void DeleteNavigationRows();
    void ClearNavigation();
    void ReadNavigationRow();

private:
    void updateEnabled();
    void setDateFromText(QLineEdit* text, QDateEdit* date, QTimeEdit* time);
    THeadCut cut_;
    bool cutDone_ = false;
};

} // namespace mirex
