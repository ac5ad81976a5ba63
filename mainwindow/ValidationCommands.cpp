// The validation commands and the results views of the main window.
// For now a minimal path only: Validate (F6) runs the engine on the current tab's text and lists the
// messages under the editors, with the caret put on the first one; activating a row goes to its message.
// The full commands replace all of this.
#include "QuorinQEForm.h"

#include "Htmlquick.h"
#include "Options.h"

#include <edit/EditDocument.h>
#include <edit/EditView.h>

#include <QFileInfo>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTreeView>

namespace {
// Column 0 of each row keeps the engine's 1-based line and character for GoTo.
constexpr int kLineRole = Qt::UserRole;
constexpr int kCharRole = Qt::UserRole + 1;

void GoTo(platform::EditView* view, const QModelIndex& index)
{
    platform::EditDocument* doc = view ? view->editDocument() : nullptr;
    if (!doc || !index.isValid())
        return;
    const QModelIndex first = index.siblingAtColumn(0);
    // Line and character are 1-based: a line of 0 or one past the document is ignored, a character
    // of 0 means the line start, and a character past the line's end stops at it.
    const int line = first.data(kLineRole).toInt() - 1;
    const int ch = std::max(0, first.data(kCharRole).toInt() - 1);
    if (line < 0 || line >= doc->lineCount())
        return;
    view->setCaretOffset(doc->positions().offsetFromLineCharacter(line, std::min<int64_t>(ch, doc->lineText(line).size())));
    view->setFocus();
}
} // namespace

void TQuorinQEForm::ConnectValidationCommands()
{
    // Parented to ResultsListView, so the model lives as long as the view; the Validate lambda
    // keeps a raw pointer to it.
    auto* model = new QStandardItemModel(0, 4, ResultsListView);
    model->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Line"), QStringLiteral("Char"),
                                      QStringLiteral("Message")});
    ResultsListView->setModel(model);
    // Activating a row always moves the caret in LMDEdit1.
    connect(ResultsListView, &QTreeView::activated, this, [this](const QModelIndex& i) { GoTo(LMDEdit1, i); });

    actions->Connect(QStringLiteral("ToolsValidate"), [this, model] {
        platform::EditDocument* doc = CurrentEditDocument();
        if (!doc || doc->isEmpty()) {
            ShowStatusMessage(u"There is no document to validate.", noticeflag::Red);
            return;
        }
        QTabBar* tabs = GetCurrentTabControl();
        const QString path = TabDocumentName(tabs, tabs->currentIndex());
        const QString suffix = QFileInfo(path).suffix().toLower();
        // The job kind follows the suffix, case ignored: "style.CSS" runs the CSS job, "app.js"
        // the JavaScript one, and anything else the general validation.
        const int32_t kind = suffix == QLatin1String("css") ? quorinid::kJobCss
                             : suffix == QLatin1String("js") ? quorinid::kJobJavaScript
                                                             : quorinid::kJobValidate;
        // A negative handle means none was made, and nothing is shown then.
        const int32_t job = GetNewHandle(2);
        if (job < 0)
            return;
        // Each call must succeed for the next to run; the lines are sent one by one after
        // kJobLinesBegin, then kJobText and the name close the input.
        bool ok = SetInteger(job, quorinid::kJobKind, kind) >= 0 &&
                  SetFlag(job, quorinid::kGroupJob, quorinid::kJobValidate4000, 1) >= 0 &&
                  SetFlag(job, quorinid::kGroupJob, quorinid::kJobValidate8000, 1) >= 0 &&
                  SetInteger(job, quorinid::kJobLinesBegin, 0) >= 0;
        for (int i = 0; ok && i < doc->lineCount(); ++i) {
            const std::u16string line = doc->lineText(i).toStdU16String();
            ok = SetStringW(job, quorinid::kJobLine, line.c_str()) >= 0;
        }
        // Only an absolute path is sent as the name; any other gets a placeholder.
        const std::u16string name = (path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("Not Available")).toStdU16String();
        ok = ok && SetFlag(job, quorinid::kGroupJob, quorinid::kJobText, 1) >= 0 &&
             SetStringW(job, quorinid::kJobName, name.c_str()) >= 0;
        const int32_t results = ok ? RunJob(this, CurrentEngineHandle(), job, 0) : -1;
        // The job handle is freed whether the job ran or not.
        FreeHandle(job, 0);
        if (results < 0) {
            ShowStatusMessage(u"Validation failed.", noticeflag::Red);
            return;
        }
        // The old rows are cleared only after a run that succeeded, so a failure keeps the last
        // list.
        model->removeRows(0, model->rowCount());
        const int32_t n = engine::QuorinGetIntegerEZ(results, quorinid::kListCount);
        // Messages are numbered from 1 to n.
        for (int32_t i = 1; i <= n; ++i) {
            const int32_t type = engine::QuorinGetInteger2EZ(results, quorinid::kMsgType, i);
            const int32_t line = engine::QuorinGetInteger2EZ(results, quorinid::kMsgLine, i);
            const int32_t ch = engine::QuorinGetInteger2EZ(results, quorinid::kMsgChar, i);
            QList<QStandardItem*> row;
            row << new QStandardItem(EngineText(engine::QuorinGetString6W(quorinid::kTypeName, type)).toQString());
            row << new QStandardItem(QString::number(line));
            // A character of 0 or less is left blank, and GoTo then uses the line start.
            row << new QStandardItem(ch > 0 ? QString::number(ch) : QString());
            row << new QStandardItem(EngineText(engine::QuorinGetString2W(results, quorinid::kMsgText, i)).toQString());
            row[0]->setData(line, kLineRole);
            row[0]->setData(ch, kCharRole);
            model->appendRow(row);
        }
        const int32_t errors = engine::QuorinGetIntegerEZ(results, quorinid::kErrorCount);
        const int32_t warnings = engine::QuorinGetIntegerEZ(results, quorinid::kWarningCount);
        // The counts are read before the results handle is freed.
        FreeHandle(results, 0);
        MessagesPanel->hide();
        ResultsListView->show();
        ShowStatusMessage(QStringLiteral("%1 errors, %2 warnings, %3 messages").arg(errors).arg(warnings).arg(n),
                          errors ? noticeflag::Red : noticeflag::Green);
        // The first message is selected and the caret is put on it.
        if (model->rowCount() > 0) {
            ResultsListView->setCurrentIndex(model->index(0, 0));
            GoTo(LMDEdit1, model->index(0, 0));
        }
    });
    actions->Connect(QStringLiteral("OptionsValidatorEngineOptionsItem"), [this] { OpenValidatorOptions(this, 0); });
}
