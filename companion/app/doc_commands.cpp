// The document commands of the main window; see the header.
#include "doc_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace mirex {

QString SaveAsExtensionForFilter(int filterIndex, const QString &languageDefaultExt)
{
    static const char *const byIndex[] = {".html", ".php", ".css", ".js", ".xml", ".sql",
                                          ".vbs",  ".ini", ".bat", ".conf", ".txt"};
    if (filterIndex == 1)
        return languageDefaultExt;
    if (filterIndex >= 2 && filterIndex <= 12)
        return QString::fromLatin1(byIndex[filterIndex - 2]);
    return {};
}

QString SaveAsTargetName(const QString &chosen, int filterIndex, const QString &languageDefaultExt)
{
    if (QFileInfo::exists(chosen))
        return chosen;
    const QFileInfo fi(chosen);
    const QString suffix = fi.suffix();
    if (!suffix.isEmpty() && !fi.fileName().startsWith(QLatin1Char('.') + suffix))
        return chosen.left(chosen.size() - suffix.size()) + suffix.toLower();
    QString ext = SaveAsExtensionForFilter(filterIndex, languageDefaultExt).toLower();
    if (chosen.endsWith(QLatin1Char('.')) && ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    return chosen + ext;
}

int CodePageSourceIndex(uint8_t codePage)
{
    return codePage <= 3 ? codePage : 4;
}

int CodePageTargetIndex(uint8_t codePage)
{
    switch (codePage) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    default: return 1;
    }
}

QString FindTemplateFile(const QString &templatesFolder, int number)
{
    const QString pattern = QStringLiteral("%1.*").arg(number, 2, 10, QLatin1Char('0'));
    const QStringList found = QDir(templatesFolder).entryList({pattern}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : QDir(templatesFolder).filePath(found.first());
}

TBuiltInTemplate BuiltInTemplate(int number)
{
    switch (number) {
    case 1: return {QStringLiteral("HTML"), QStringLiteral(".html")};
    case 2: return {QStringLiteral("XHTMLS"), QStringLiteral(".html")};
    case 3: return {QStringLiteral("XHTMLT"), QStringLiteral(".html")};
    case 4: return {QStringLiteral("XHTMLF"), QStringLiteral(".html")};
    case 5: return {QStringLiteral("XHTML11"), QStringLiteral(".html")};
    case 6: return {QStringLiteral("WML"), QStringLiteral(".wml")};
    case 7: return {QStringLiteral("CSS"), QStringLiteral(".css")};
    case 8: return {QStringLiteral("RSS"), QStringLiteral(".xml")};
    default: return {};
    }
}

TfrmConvert::TfrmConvert(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConvert"));
    setWindowTitle(QStringLiteral("Kodowanie"));
    auto *form = new QFormLayout(this);
    cbSource = new QComboBox(this);
    cbSource->setObjectName(QStringLiteral("cbSource"));
    cbTarget = new QComboBox(this);
    cbTarget->setObjectName(QStringLiteral("cbDestination"));
    chbChangeCharset = new QCheckBox(QStringLiteral("Zmień definicję &strony kodowej"), this);
    chbChangeCharset->setObjectName(QStringLiteral("chbChangeCharset"));
    // The captions as they are, with an Alt letter that leads to the list.
    auto *sourceLabel = new QLabel(QStringLiteral("&Kodowanie źródłowe"), this);
    sourceLabel->setBuddy(cbSource);
    auto *targetLabel = new QLabel(QStringLiteral("Kodowanie &docelowe"), this);
    targetLabel->setBuddy(cbTarget);
    form->addRow(sourceLabel, cbSource);
    form->addRow(targetLabel, cbTarget);
    form->addRow(chbChangeCharset);
    // A row of plain buttons: a button box would make "Zmień" the default again as it shows.
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&Zmień"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("&Anuluj"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    // The target comes preselected, but a conversion rewrites the whole file: Return converts only once
    // the user has chosen in the dialog (a list, the check box). Until then no button is the default (a
    // dialog would make its first button the default on showing) and Return does nothing.
    for (QPushButton *b : {btnOK, btnCancel})
        b->setAutoDefault(false);
    const auto chosen = [this] { btnOK->setDefault(true); };
    connect(cbSource, &QComboBox::activated, this, chosen);
    connect(cbTarget, &QComboBox::activated, this, chosen);
    connect(chbChangeCharset, &QCheckBox::clicked, this, chosen);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    form->addRow(buttons);
    // The keyboard starts in the choice the dialog is for.
    cbTarget->setFocus(Qt::OtherFocusReason);
}

} // namespace mirex
