// The link dialog: builds an "a" element from a target, a content and the optional title, target,
// class and id, and the pure pieces it stands on (the element's text, the first target proposed, the
// document's anchors as list entries, a chosen file as a path relative to the document).
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace mirex {

struct TLinkFields {
    QString Href;
    QString Content;
    QString Title;
    QString Target;
    QString StyleClass;
    QString StyleId;
    bool Slashes = true; // every "\" of the target becomes "/"
};

// The element in its fixed attribute order: href, id and name, class, title, target.
QString BuildLinkTag(const TLinkFields& f);
// The target proposed for a selection: "mailto:" and the selection when it holds "@", else "http://".
QString InitialHref(const QString& linkText);
// The list entries of the document's anchor targets (one line each, as CollectAnchorTargets gives
// them): each trimmed line from its first "#" up to its first double quote; empty ones dropped.
QStringList AnchorTargetsForList(const QString& targets);
// A chosen file as the target: relative to the document's folder, or the full path without a document.
QString RelativeToDocument(const QString& file, const QString& documentFileName);

class TAddLinkForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddLinkForm(QWidget* parent = nullptr);

    // In: the selection; out: the finished element.
    QString LinkText;
    // The document's path, base of relative targets.
    QString DocumentFileName;
    // Where the browse dialog starts.
    QString BrowseFolder;

    QComboBox* cbHref = nullptr;
    QLineEdit* edAContent = nullptr;
    QLineEdit* edTitle = nullptr;
    QComboBox* cbTarget = nullptr;
    QLineEdit* edStyleClass = nullptr;
    QLineEdit* edStyleID = nullptr;
    QCheckBox* CheckBox1 = nullptr;

    // Adds a target to the list unless it holds it already.
    void AddHref(const QString& href);
    // Resets the fields as every showing does (the show handler).
    void PrepareShow();
    // Shows the dialog modally through the dialog seam; true when "Wstaw" built LinkText.
    bool Execute();
    // The "Wstaw" button.
    void InsertClicked();
    // "Przeglądaj...".
    void BrowseClicked();

private:
    void CopyDown();
    void CopyUp();
};

} // namespace mirex
