// The main window's document, preview, Tidy, external-program and insert commands; see the header.
#include "main_commands.h"
#include "UserFolders.h"
#include "text_tools.h"

#include "action_table.h"
#include "code_pages.h"
#include "DialogSeam.h"
#include "doc_commands.h"
#include "ExclusiveFile.h"
#include "ext_programs.h"
#include "files_man.h"
#include "ini_man.h"
#include "input_box.h"
#include "frmColors.h"
#include "insert_actions.h"
#include "insert_dialogs.h"
#include "main_form.h"
#include "msg_box.h"
#include "preview.h"

#include "ProcessLauncher.h"
#include "results_panel.h"
#include "SafeFileWriter.h"
#include "settings.h"
#include "SingleInstance.h"
#include "StandardDialogs.h"
#include "tidy_run.h"

#include <QApplication>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <QComboBox>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <QPrinter>

namespace mirex {

namespace {

// Opens a file or address with the desktop's program for it; when there is none, the user is told.
void OpenWithDesktopOrSay(QWidget *owner, const QString &target, const QString &what, const QString &caption)
{
    // The launcher's result decides: only when the desktop does not take the target is the user
    // told, with `what` and the target in the text.
    if (platform::ProcessLauncher::OpenWithDesktop(target))
        return;
    MessageBox(owner,
               QStringLiteral("Nie można otworzyć %1:\n%2\n\nW systemie nie ma programu skojarzonego z tym "
                              "rodzajem pliku lub adresu (przeglądarki, programu pocztowego).")
                   .arg(what, target),
               caption, MsgIcon::Error);
}

// The program's help file: its own path with ".html" (the pages a browser shows) or ".chm"; empty
// when there is none.
QString HelpFile()
{
    // "<exe>.html" is tried before "<exe>.chm", so with both present the HTML pages are opened.
    const QString exe = QCoreApplication::applicationFilePath();
    for (const QString &ext : {QStringLiteral(".html"), QStringLiteral(".chm")})
        if (QFileInfo(exe + ext).isFile())
            return exe + ext;
    return {};
}

// A private folder for files that have no document folder to go beside (the results file before any
// capture).
QString PrivateTempFolder()
{
    // The pointer is static, so the folder is made on the first call and kept for the rest of the
    // run. It goes only when the QTemporaryDir is destroyed at exit.
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        // The instance's runtime folder is preferred, and the system temporary folder is used when
        // it has none. QTemporaryDir fills the XXXXXX with a unique part.
        const QString base = platform::SingleInstance::runtimeFolder();
        dir = std::make_unique<QTemporaryDir>((base.isEmpty() ? QDir::tempPath() : base) +
                                              QStringLiteral("/mirex2-XXXXXX"));
    }
    // A folder that could not be made gives an empty path, which ResultsProgramExecute treats as
    // nothing to do.
    return dir->isValid() ? dir->path() : QString();
}

} // namespace

// The panels come first because CreateActions puts actions on the results tool bar and gives the
// preview its refresh action. UpdateActions then sets every state once.
TMainCommands::TMainCommands(TfrmMain &form) : form_(form)
{
    CreatePanels();
    CreateActions();
    form_.AddCommandUpdater([this] { UpdateCommandStates(); });
    form_.AddCommandUpdater([this] { UpdateFileStates(); }, true);
    UpdateActions();
}

TMainCommands::~TMainCommands() = default;

void TMainCommands::CreatePanels()
{
    // The results panel below the editor.
    // The results panel below the editor, with a splitter between them so the user can size it.
    splitter_ = new QSplitter(Qt::Vertical, form_.tsCode);
    splitter_->setObjectName(QStringLiteral("splValidator"));
    // Neither pane can be dragged down to zero height.
    splitter_->setChildrenCollapsible(false);
    pnValidator_ = new ResultsPanel(splitter_);
    // A change of the results text can enable or disable actSaveResults, so the form is asked for
    // a command update.
    connect(pnValidator_->memValidResults(), &QPlainTextEdit::textChanged, &form_, &TfrmMain::RequestCommandUpdate);
    if (auto *layout = qobject_cast<QVBoxLayout *>(form_.tsCode->layout())) {
        // The editor's index is read before addWidget moves the editor out of the layout. If the
        // editor is not in the layout, the splitter goes last.
        const int at = layout->indexOf(form_.SciEditor);
        layout->insertWidget(at < 0 ? layout->count() : at, splitter_, 1);
    }
    splitter_->addWidget(form_.SciEditor);
    splitter_->addWidget(pnValidator_);
    // Resizing the window grows or shrinks the editor, and the results panel keeps its height.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    // Only drags made while the panel is shown are remembered. The height goes both to the
    // settings and to resultsHeight_, which ApplyResultsHeight uses.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] {
        if (!pnValidator_->isHidden())
            Settings().TidyHeight = resultsHeight_ = pnValidator_->height();
    });
    // The panel starts hidden; ApplyConfiguration shows it when TidyVisible is set.
    pnValidator_->hide();
    connect(pnValidator_, &ResultsPanel::resultLineActivated, this, &TMainCommands::GoToResultLine);

    // The preview page.
    preview_ = new TPreviewPage(form_.tsPreview);
    if (form_.tsPreview->layout())
        form_.tsPreview->layout()->addWidget(preview_);
    // Status panel 5 gets the page's size text. The browser takes focus only if the preview page
    // (index 1) is still shown when loading ends.
    connect(preview_, &TPreviewPage::documentComplete, this, [this](bool, const QString &sizeText) {
        if (form_.StatusPanels[5])
            form_.StatusPanels[5]->setText(sizeText);
        if (form_.pcMain->currentIndex() == 1)
            preview_->wBrowser()->setFocus();
    });
    // An address typed into the preview reruns the preview of the active document. The text
    // entered is not used here.
    connect(preview_, &TPreviewPage::addressEntered, this, [this](const QString &) { actShowInIntExecute(); });
    connect(form_.pcMain, &QTabWidget::currentChanged, this, &TMainCommands::onPageChanged);
    // Any change of the text brings the code page back.
    connect(form_.SciEditor, &platform::EditView::textChanged, this, [this] {
        if (form_.pcMain->currentIndex() == 1)
            form_.pcMain->setCurrentIndex(0);
    });
}

void TMainCommands::CreateActions()
{
    // Looks an action up by name. A missing one trips the assertion in debug builds and is nullptr
    // otherwise.
    auto action = [this](const char *name) {
        QAction *a = form_.Action(QString::fromLatin1(name));
        Q_ASSERT(a);
        return a;
    };
    // The template actions 1 to 8 are taken by their position in kTemplateActionNames.
    for (int i = 0; i < 8; ++i)
        connect(action(kTemplateActionNames[i]), &QAction::triggered, this, [this, i] { NewFromTemplate(i + 1); });
    // Each named action's triggered signal calls the paired member function, which takes no
    // arguments.
    const std::pair<const char *, void (TMainCommands::*)()> commands[] = {
        {"tplUSER", &TMainCommands::tplUSERExecute},
        {"actReOpen", &TMainCommands::actReOpenExecute},
        {"actSaveAllFiles", &TMainCommands::actSaveAllFilesExecute},
        {"actSaveAsProject", &TMainCommands::actSaveAsProjectExecute},
        {"actSetCodePage", &TMainCommands::actSetCodePageExecute},
        {"actValidate", &TMainCommands::ValidateWithTidy},
        {"actPrintDoc", &TMainCommands::actPrintDocExecute},
        {"actToggleView", &TMainCommands::actToggleViewExecute},
        {"actShowInInt", &TMainCommands::actShowInIntExecute},
        {"actShowInExt", &TMainCommands::actShowInExtExecute},
        {"actShowCode", &TMainCommands::actShowCodeExecute},
        {"usSetServerPath", &TMainCommands::usSetServerPathExecute},
        {"actShowResults", &TMainCommands::actShowResultsExecute},
        {"actSaveResults", &TMainCommands::actSaveResultsExecute},
    };
    for (const auto &[name, handler] : commands)
        connect(action(name), &QAction::triggered, this, handler);
    connect(action("actRefreshPreview"), &QAction::triggered, this, [this] {
        if (form_.pcMain->currentIndex() == 1)
            preview_->Refresh();
    });
    // The preview gets the same action, so it can offer the refresh itself.
    preview_->SetRefreshAction(action("actRefreshPreview"));
    // The checked state is written straight to the settings. UpdateCommandStates sets it back from
    // them on each update.
    connect(action("usLocalServer"), &QAction::triggered, this, [](bool on) { Settings().UseServerPath = on; });

    // External programs: the actions exist always, visible while their program file exists.
    for (int slot = 0; slot < kExternalProgramCount; ++slot) {
        // Slot n drives "uBrowser(n+1)", which runs the program on the document, and
        // "uExternal(n+1)", which runs it on the results text. The slot is kept both in the
        // action's data and in the lambda.
        QAction *b = form_.Action(QStringLiteral("uBrowser%1").arg(slot + 1));
        b->setData(slot);
        connect(b, &QAction::triggered, this, [this, slot] { BrowserProgramExecute(slot); });
        QAction *e = form_.Action(QStringLiteral("uExternal%1").arg(slot + 1));
        e->setData(slot);
        connect(e, &QAction::triggered, this, [this, slot] { ResultsProgramExecute(slot); });
    }

    // The results panel's own commands on its tool bar.
    pnValidator_->ConsoleToolbar()->insertAction(nullptr, action("actShowResults"));
    pnValidator_->ConsoleToolbar()->addAction(action("actSaveResults"));
    pnValidator_->SetValidateAction(action("actValidate"));
    // InstantPopup opens the form's mnResultsPrograms menu on any click, with no separate arrow
    // part.
    auto *send = new QToolButton(pnValidator_->ConsoleToolbar());
    send->setText(QStringLiteral("Wyślij"));
    send->setToolTip(QStringLiteral("Wyślij zawartość pola wyników do programu zewnętrznego"));
    send->setPopupMode(QToolButton::InstantPopup);
    send->setMenu(form_.Menu(QStringLiteral("mnResultsPrograms")));
    pnValidator_->ConsoleToolbar()->addWidget(send);

    // Help.
    connect(action("hlpMainHelp"), &QAction::triggered, this, [this] {
        // The program's path is used only to name the expected file in the message.
        const QString exe = QCoreApplication::applicationFilePath();
        if (const QString help = HelpFile(); !help.isEmpty()) {
            OpenWithDesktopOrSay(&form_, help, QStringLiteral("pliku pomocy"), QStringLiteral("Pomoc"));
            return;
        }
        // The file went after the command was enabled.
        MessageBox(&form_,
                   QStringLiteral("Nie znaleziono pliku pomocy programu:\n%1.html").arg(exe),
                   QStringLiteral("Pomoc"), MsgIcon::Information);
    });
    connect(action("hlpHomePage"), &QAction::triggered, this, [this] {
        OpenWithDesktopOrSay(&form_, Settings().AuthorHomePage, QStringLiteral("strony domowej"),
                             QStringLiteral("Strona domowa"));
    });
    connect(action("hlpSendEmail"), &QAction::triggered, this, [this] {
        // The address carries a subject of "Mirex " followed by the version; %20 is the encoded
        // space.
        OpenWithDesktopOrSay(&form_,
                             QStringLiteral("mailto:") + Settings().AuthorMail + QStringLiteral("?subject=Mirex%20") +
                                 TfrmMain::GetProgramVersion(),
                             QStringLiteral("wiadomości do autora"), QStringLiteral("Wiadomość do autora"));
    });

    // Insert actions, one table, in the menus of their kind.
    TInsertHost host;
    // The host hands TInsertActions callbacks into this window: the editor, whether it may be
    // changed, a text prompt, a colour picker and the dialogs.
    host.editor = [this]() -> platform::EditView * { return form_.SciEditor; };
    // Inserts are allowed only on the code page (index 0), with a document that is neither marked
    // read-only nor shown read-only.
    host.editable = [this] {
        const TMirexDocument *doc = form_.ActiveDocument();
        return form_.pcMain->currentIndex() == 0 && doc && !doc->ReadOnly && !form_.SciEditor->isReadOnly();
    };
    host.askText = [this](const QString &caption, const QString &prompt, const QString &preset) {
        return InputQuery(&form_, caption, prompt, preset);
    };
    // Cancelling the picker gives nullopt and no insert. A chosen colour becomes WebColor, the
    // picker's start colour next time.
    host.pickColor = [this]() -> std::optional<QString> {
        const std::optional<QColor> c = platform::chooseColor(&form_, WebColor(), QStringLiteral("Kolor"));
        if (!c)
            return std::nullopt;
        WebColor() = *c;
        // The colour is turned into the BGR value that both the palette window and ColorToHtmlHex
        // take.
        const uint32_t bgr = FromQColor(*c);
        // The palette window shows the colour just inserted.
        if (TInsertDialogs *dialogs = InsertDialogsOf(form_))
            dialogs->Palette()->ShowColor(bgr);
        return ColorToHtmlHex(bgr);
    };
    // Each dialog operation goes to the window's TInsertDialogs. Before that is installed the
    // request does nothing, and any other operation is ignored.
    host.runDialog = [this](TInsertOp op) {
        TInsertDialogs *dialogs = InsertDialogsOf(form_);
        if (!dialogs)
            return;
        if (op == TInsertOp::LinkDialog)
            dialogs->InsertLink();
        else if (op == TInsertOp::ImageDialog)
            dialogs->InsertImage();
        else if (op == TInsertOp::TableDialog)
            dialogs->InsertImportedTable();
    };
    // Each insert action is made through the form's AddAction, so it becomes a named action of the
    // form.
    inserts_ = std::make_unique<TInsertActions>(
        &form_, host, [this](const QString &name, const QString &caption, const QString &category,
                             const QKeySequence &key) { return form_.AddAction(name, caption, category, key); });
    // One submenu per category, made when the first action of that category arrives.
    QHash<QString, QMenu *> menus;
    // For example, "Table" adds a submenu "Tabela" under mnXHTML, named mnTable. PHP and
    // JavaScript use the form's existing menus, and an unlisted category is titled by its own
    // name.
    auto menuFor = [&](const QString &category) -> QMenu * {
        if (QMenu *m = menus.value(category))
            return m;
        static const QHash<QString, QString> titles = {
            {QStringLiteral("Marks"), QStringLiteral("Znaczniki")},     {QStringLiteral("Inserts"), QStringLiteral("Wstaw")},
            {QStringLiteral("Table"), QStringLiteral("Tabela")},        {QStringLiteral("Forms"), QStringLiteral("Formularze")},
            {QStringLiteral("Entities"), QStringLiteral("Encje")},      {QStringLiteral("Lines"), QStringLiteral("Linie")},
            {QStringLiteral("Quotes"), QStringLiteral("Cudzysłowy i nawiasy")},
            {QStringLiteral("Attributes"), QStringLiteral("Atrybuty")},
        };
        QMenu *m = nullptr;
        if (category == QLatin1String("PHP"))
            m = form_.mnPHP;
        else if (category == QLatin1String("JavaScript"))
            m = form_.mnJavaScript;
        else
            m = form_.mnXHTML->addMenu(titles.value(category, category));
        // Named like the main menu's other submenus, so the menu layout can hide it.
        if (!m->objectName().startsWith(QLatin1String("mn")))
            m->setObjectName(QStringLiteral("mn") + category);
        menus.insert(category, m);
        return m;
    };
    // The actions keep their table order within each submenu.
    for (QAction *a : inserts_->Actions())
        menuFor(a->property("category").toString())->addAction(a);
}

void TMainCommands::ApplyConfiguration()
{
    const TSettings &s = Settings();
    // A stored height of 0 or less falls back to 200 pixels.
    resultsHeight_ = s.TidyHeight > 0 ? s.TidyHeight : 200;
    pnValidator_->setVisible(s.TidyVisible);
    // The height is applied after the visibility, since ApplyResultsHeight only sets the
    // splitter's sizes.
    ApplyResultsHeight();
    preview_->SetServer(s.ServerPath, s.ServerPrefix);
    UpdateActions();
}

void TMainCommands::UpdateActions()
{
    UpdateCommandStates();
    UpdateFileStates();
}

void TMainCommands::UpdateCommandStates()
{
    const TMirexDocument *doc = form_.ActiveDocument();
    const bool hasFile = doc && doc->hasFile();
    auto enable = [this](const char *name, bool on) {
        if (QAction *a = form_.Action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    enable("actReOpen", hasFile);
    enable("actSetCodePage", doc && !doc->ReadOnly);
    enable("actValidate", hasFile && tidyFound_);
    // Saving results makes sense only with text in the panel; before the panel exists the action
    // stays off.
    enable("actSaveResults", pnValidator_ && !pnValidator_->IsEmpty());
    if (QAction *server = form_.Action(QStringLiteral("usLocalServer")))
        server->setChecked(Settings().UseServerPath);
    if (QAction *show = form_.Action(QStringLiteral("actShowResults"))) {
        const bool visible = pnValidator_ && !pnValidator_->isHidden();
        // The caption follows the panel: "hide" while it is shown, "show" while it is hidden.
        const QString caption = visible ? QStringLiteral("Ukryj pole wyników") : QStringLiteral("Wyświetl pole wyników");
        // Set only when it changes: the menu gives the caption its Alt letter as it opens.
        if (QString(show->text()).remove(QLatin1Char('&')) != caption)
            show->setText(caption);
    }
    if (inserts_)
        inserts_->UpdateActions();
}

void TMainCommands::UpdateFileStates()
{
    // Checks that touch the disk are kept here, apart from the other states; tidyFound_ is read
    // again by UpdateCommandStates.
    tidyFound_ = QFileInfo(Settings().TidyPath).isFile();
    // The help command is there only when its file is.
    if (QAction *help = form_.Action(QStringLiteral("hlpMainHelp")))
        help->setEnabled(!HelpFile().isEmpty());
    const TMirexDocument *doc = form_.ActiveDocument();
    if (QAction *a = form_.Action(QStringLiteral("actValidate")))
        a->setEnabled(doc && doc->hasFile() && tidyFound_);
    // ExternalProgramUpdate: a slot's actions are visible while its program file exists.
    for (int slot = 0; slot < kExternalProgramCount; ++slot) {
        const TExtBrowser &p = Settings().Browsers[size_t(slot)];
        // A slot with no path or a path that is no regular file hides both of its actions. The
        // caption is refreshed either way.
        const bool exists = !p.Path.isEmpty() && QFileInfo(p.Path).isFile();
        const QString caption = ProgramCaption(p);
        for (const QString &name : {QStringLiteral("uBrowser%1"), QStringLiteral("uExternal%1")})
            if (QAction *a = form_.Action(name.arg(slot + 1))) {
                a->setVisible(exists);
                a->setText(caption);
            }
    }
}

// ---------------------------------------------------------------- document commands

void TMainCommands::NewFromTemplate(int number)
{
    // User templates are looked up in a "templates" folder beside the configuration file. A user
    // template wins over the built-in one; with neither, nothing opens.
    const QString folder = QFileInfo(Settings().ConfigFileName).absolutePath() + QStringLiteral("/templates");
    const QString user = FindTemplateFile(folder, number);
    if (!user.isEmpty()) {
        OpenDocument(form_, user, true, QStringLiteral(".html"), -1);
        return;
    }
    const TBuiltInTemplate builtIn = BuiltInTemplate(number);
    if (!builtIn.Resource.isEmpty())
        OpenDocument(form_, builtIn.Resource, true, builtIn.DefaultExt, -1);
}

void TMainCommands::tplUSERExecute()
{
    QString name = Settings().UserTemplate;
    // A stored user template that is missing or no longer a file is replaced by one chosen now;
    // cancelling ends the command.
    if (name.isEmpty() || !QFileInfo(name).isFile()) {
        name = platform::chooseOpenFile(&form_, QStringLiteral("Szablon użytkownika"), Settings().WorkPath,
                                        DialogFilterForQt(Settings().DialogFilter));
        if (name.isEmpty())
            return;
    }
    OpenDocument(form_, name, true, QStringLiteral(".html"), -1);
}

void TMainCommands::actReOpenExecute()
{
    const TMirexDocument *doc = form_.ActiveDocument();
    if (!doc || !doc->hasFile())
        return;
    // Reading the file again drops the unsaved edits: only with the user's word.
    if (doc->Modified &&
        MessageBox(&form_,
                   QStringLiteral("Plik %1\nbył zmieniany, lecz zmiany nie zostały zapisane.\n\n"
                                  "Czy chcesz porzucić zmiany i wczytać plik ponownie z dysku?")
                       .arg(doc->FileName),
                   QStringLiteral("Otwórz ponownie"), MsgIcon::Warning, MsgButtons::YesNo, platform::IDNO) != platform::IDYES)
        return;
    // The file is read again into the active tab, in place of the document shown there.
    OpenDocument(form_, doc->FileName, false, QString(), form_.ActiveTab());
}

void TMainCommands::actSaveFileAsExecute()
{
    TMirexDocument *doc = form_.ActiveDocument();
    if (!doc)
        return;
    const QString start = doc->hasFile() ? doc->FileName : Settings().WorkPath;
    const QString filter = DialogFilterForQt(Settings().DialogFilter);
    // The filter index goes in and out of the dialog. SaveAsTargetName uses it, with the
    // language's default extension, to complete the name.
    int filterIndex = 1;
    const QString chosen = platform::chooseSaveFile(&form_, QStringLiteral("Zapisz plik jako..."), start, filter,
                                                    &filterIndex);
    if (chosen.isEmpty())
        return;
    const QString target = SaveAsTargetName(chosen, filterIndex, DefaultExtForLanguage(doc->Language));
    // The dialog asked about the name typed; a name that only now gained its extension may be another
    // existing file, which is not replaced without asking.
    if (target != chosen && QFileInfo::exists(target)) {
        // The question defaults to No, so a hasty Enter keeps the existing file.
        const int answer = MessageBox(&form_,
                                      QStringLiteral("Plik ") + target + QStringLiteral(" już istnieje.\n\nCzy chcesz go zastąpić?"),
                                      QStringLiteral("Zapisz plik jako"), MsgIcon::Warning, MsgButtons::YesNo,
                                      platform::IDNO);
        if (answer != platform::IDYES)
            return;
    }
    SaveDocument(form_, target, form_.ActiveTab());
}

void TMainCommands::actSaveAllFilesExecute()
{
    // Each document is made active in turn because actSaveFile works on the active one. The tab
    // active before is restored at the end.
    const int active = form_.ActiveTab();
    for (int tab = 0; tab < form_.DocumentCount(); ++tab) {
        form_.ActivateTab(tab);
        if (QAction *save = form_.Action(QStringLiteral("actSaveFile")))
            save->trigger();
    }
    form_.ActivateTab(active);
}

void TMainCommands::actSaveAsProjectExecute()
{
    const QString filter = DialogFilterForQt(QStringLiteral("Projekt programu Mirex|*.mirex"));
    QString name = platform::chooseSaveFile(&form_, QStringLiteral("Zapisz otwarte pliki jako projekt..."),
                                            Settings().WorkPath, filter);
    if (name.isEmpty())
        return;
    // For example, "site" becomes "site.mirex", while "site.xml" is kept as typed.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".mirex");
    SaveProjectFile(form_, name);
}

void TMainCommands::actSetCodePageExecute()
{
    TMirexDocument *doc = form_.ActiveDocument();
    if (!doc)
        return;
    TfrmConvert dialog(&form_);
    // The source list gets the code pages plus a final "niezdefiniowane" item; the target list has
    // only the code pages.
    dialog.cbSource->addItems(CodePageNames());
    dialog.cbSource->addItem(QStringLiteral("niezdefiniowane"));
    dialog.cbTarget->addItems(CodePageNames());
    // Rewriting the declaration is offered, and checked, only when the current code page is known.
    const bool known = doc->CodePage != cpUnknown;
    dialog.chbChangeCharset->setEnabled(known);
    dialog.chbChangeCharset->setChecked(known);
    dialog.cbSource->setCurrentIndex(CodePageSourceIndex(doc->CodePage));
    dialog.cbTarget->setCurrentIndex(CodePageTargetIndex(doc->CodePage));
    // Cancelling leaves the document untouched.
    if (!platform::runModalDialog(&dialog, QStringLiteral("TfrmConvert")))
        return;
    const int source = dialog.cbSource->currentIndex();
    // A source index of 4 is passed as cpUnknown; every other index, and the target's index, is
    // passed as a code page number.
    ConvertDocumentCodePage(source == 4 ? cpUnknown : uint8_t(source), uint8_t(dialog.cbTarget->currentIndex()),
                            dialog.chbChangeCharset->isChecked());
    doc->Caption = DocumentTabCaption(*doc);
    // The document is marked modified even when ConvertDocumentCodePage returned early because
    // source and target were equal.
    doc->Modified = true;
    doc->Doc.setModified(true);
    form_.RepaintTabs();
}

void TMainCommands::ConvertDocumentCodePage(uint8_t source, uint8_t target, bool changeDeclaration)
{
    TMirexDocument *doc = form_.ActiveDocument();
    if (!doc || source == target)
        return;
    // The editor holds Unicode text whatever the file's code page, so what the user sees stays; only
    // the declaration inside the text and the code page the file is written in change.
    if (source != cpUnknown && changeDeclaration) {
        const QString text = doc->Doc.text();
        const QString rewritten = RewriteCodePageDeclaration(text, source, target);
        // One undo step for the whole rewrite.
        if (rewritten != text)
            doc->Doc.replaceText(rewritten);
    }
    doc->CodePage = target;
    // The file's own form (a signature kept before bytes that were not UTF-8, UTF-16 without one) was
    // for its old code page; the new one is written as a new file would be.
    doc->FileSignature = Signature::None;
    doc->Modified = true;
}

void TMainCommands::actPrintDocExecute()
{
    // The editor formats the pages; black on white is its own print mode, not the printer's.
    const std::unique_ptr<QPrinter> printer = platform::EditView::makePrinter();
    QPrintDialog dialog(printer.get(), &form_);
    if (platform::runModalDialog(&dialog, QStringLiteral("PrintDialog")))
        form_.SciEditor->print(*printer, Settings().PrintMono);
}

// ---------------------------------------------------------------- Tidy and the results panel

void TMainCommands::ValidateWithTidy()
{
    // The Tidy settings are copied before the checks. Without a document file or an existing Tidy
    // program, nothing happens.
    const TMirexDocument *doc = form_.ActiveDocument();
    TTidySettings tidy;
    tidy.TidyPath = Settings().TidyPath;
    tidy.TidyParams = Settings().TidyParams;
    tidy.TidyReOpenAfter = Settings().TidyReOpenAfter;
    if (!doc || !doc->hasFile() || !QFileInfo(tidy.TidyPath).isFile())
        return;
    const QString path = doc->FileName;
    // The tab is recorded before the run, so the file read back afterwards goes into the tab that
    // was checked.
    const int tab = form_.ActiveTab();
    pnValidator_->ShowValidateButton(true);
    // The panel is shown through actShowResultsExecute, which also records its visibility and
    // height in the settings.
    if (pnValidator_->isHidden())
        actShowResultsExecute();
    TConsoleLimits limits;
    limits.scriptDelayMs = Settings().ScriptDelay;
    limits.owner = &form_;
    limits.keepAnswering = true;
    RunTidyCheck(*pnValidator_, path, tidy, limits);
    if (tidy.TidyReOpenAfter)
        OpenDocument(form_, path, false, QString(), tab);
    UpdateActions();
}

void TMainCommands::actShowResultsExecute()
{
    // The height is taken while the panel is still shown; it is the value restored the next time.
    if (!pnValidator_->isHidden()) {
        resultsHeight_ = pnValidator_->height();
        pnValidator_->hide();
    } else {
        pnValidator_->show();
        ApplyResultsHeight();
    }
    Settings().TidyVisible = !pnValidator_->isHidden();
    Settings().TidyHeight = resultsHeight_;
    UpdateActions();
}

void TMainCommands::ApplyResultsHeight()
{
    // Before the splitter has a height, the code tab's height stands in for it.
    const int total = splitter_->height() > 0 ? splitter_->height() : form_.tsCode->height();
    // Example: a 500-pixel splitter and 600 wanted gives min(600, max(420, 60)), so the panel gets
    // 420 and the editor 80. A 100-pixel splitter with 200 wanted gives a 60-pixel panel and a
    // 40-pixel editor.
    const int panel = std::min(resultsHeight_, std::max(total - 80, 60));
    splitter_->setSizes({std::max(total - panel, 1), panel});
}

void TMainCommands::actSaveResultsExecute()
{
    const TMirexDocument *doc = form_.ActiveDocument();
    const QString start = doc && doc->hasFile() ? QFileInfo(doc->FileName).absolutePath() : Settings().WorkPath;
    const QString filter =
        DialogFilterForQt(QStringLiteral("Pliki tekstowe (*.txt)|*.txt|Wszystkie pliki (*.*)|*.*"));
    QString name = platform::chooseSaveFile(&form_, QStringLiteral("Zapisz..."), start, filter);
    if (name.isEmpty())
        return;
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    const QByteArray bytes = pnValidator_->FileBytes();
    QString error;
    if (!platform::WriteFileSafely(name, bytes, &error)) {
        // errno is read right after the failed write, before the message box can change it.
        const int number = errno;
        MessageBox(&form_, QStringLiteral("Podczas zapisu pliku wystąpił błąd.\n\n") + WriteFailureText(number, error),
                   QStringLiteral("Błąd nr ") + QString::number(number), MsgIcon::Error);
    }
}

void TMainCommands::GoToResultLine(const QString &DocumentName, const QString &Line)
{
    // A line that names no place to jump to does nothing.
    const TResultJump jump = ParseResultLine(DocumentName, Line);
    if (jump.kind == TResultJump::None)
        return;
    int found = -1;
    for (int tab = 0; tab < form_.DocumentCount(); ++tab)
        if (form_.Document(tab)->FileName == jump.documentName)
            found = tab; // the last one in tab order wins
    if (found >= 0) {
        form_.ActivateTab(found);
    } else {
        const int answer = MessageBox(&form_, QStringLiteral("Plik został już zamknięty. Otworzyć go ponownie?"),
                                      QStringLiteral("Przejdź do linii z błędem"), MsgIcon::Warning, MsgButtons::YesNo);
        if (answer != platform::IDYES)
            return;
        OpenDocument(form_, jump.documentName, false, QStringLiteral(".html"), -1);
        const TMirexDocument *doc = form_.ActiveDocument();
        // If the open failed or another document ended up active, no jump is made.
        if (!doc || doc->FileName != jump.documentName)
            return;
    }
    platform::EditView *ed = form_.SciEditor;
    const platform::EditDocument *text = ed->editDocument();
    // The result line number is 1-based. One outside the document only gives the editor focus.
    if (text && jump.line >= 1 && jump.line <= text->lineCount()) {
        ed->setCaretOffset(text->positions().lineStartOffset(jump.line - 1));
        ed->ensureLineVisible(jump.line - 1);
    }
    ed->setFocus();
}

// ---------------------------------------------------------------- preview and external programs

bool TMainCommands::SaveFirstIfWanted()
{
    if (Settings().SaveBeforePreview)
        if (QAction *save = form_.Action(QStringLiteral("actSaveFile")))
            save->trigger();
    return true;
}

void TMainCommands::actShowInIntExecute()
{
    const TMirexDocument *doc = form_.ActiveDocument();
    // A document that may not be previewed ends the command, and the DontPreviewExt setting is
    // left as it was.
    if (!doc || !CanPreview(doc->FileName, Settings().DontPreviewExt))
        return;
    Settings().DontPreviewExt = NormalisedDontPreviewExt(Settings().DontPreviewExt);
    SaveFirstIfWanted();
    // The active document is read again after the save rather than reusing the earlier pointer.
    doc = form_.ActiveDocument();
    // A document with a file is previewed from that file; one without a file is previewed from its
    // text.
    PreviewDocument(doc->FileName, true, doc->hasFile(), -1);
}

void TMainCommands::actShowInExtExecute()
{
    SaveFirstIfWanted();
    const TMirexDocument *doc = form_.ActiveDocument();
    if (doc && doc->hasFile())
        PreviewDocument(doc->FileName, false, true, -1);
}

void TMainCommands::actShowCodeExecute()
{
    form_.pcMain->setCurrentIndex(0);
}

void TMainCommands::actToggleViewExecute()
{
    if (form_.pcMain->currentIndex() == 0)
        actShowInIntExecute();
    else
        actShowCodeExecute();
}

void TMainCommands::onPageChanged(int index)
{
    // pageGuard_ is set around each tab switch this class makes itself, so the currentChanged it
    // causes is ignored here.
    if (pageGuard_)
        return;
    if (index == 1) {
        // The page switch is refused for documents that are not previewed.
        const TMirexDocument *doc = form_.ActiveDocument();
        // A refused switch goes back to shownPage_, the last page accepted.
        if (!doc || !CanPreview(doc->FileName, Settings().DontPreviewExt)) {
            pageGuard_ = true;
            form_.pcMain->setCurrentIndex(shownPage_);
            pageGuard_ = false;
            return;
        }
        shownPage_ = 1;
        pageGuard_ = true;
        // The guard keeps PreviewDocument's own switch to page 1 from coming back into this
        // handler.
        actShowInIntExecute();
        pageGuard_ = false;
    } else {
        shownPage_ = index;
    }
}

void TMainCommands::usSetServerPathExecute()
{
    const std::optional<QString> answer = InputQuery(&form_, QStringLiteral("Zmiana ścieżki"),
                                                     QStringLiteral("Podaj ścieżkę lokalnego serwera WWW:"),
                                                     Settings().ServerPath);
    if (!answer)
        return;
    // An empty answer, or one that names no folder, gives an error, and the server settings stay
    // as they were.
    const QString path = platform::withTrailingSlash(*answer);
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        Settings().ServerPath = path;
        Settings().UseServerPath = true;
        preview_->SetServer(Settings().ServerPath, Settings().ServerPrefix);
    } else {
        MessageBox(&form_, QStringLiteral("Podana ścieżka jest niepoprawna (nie istnieje)"),
                   QStringLiteral("Błędna ścieżka"), MsgIcon::Error);
    }
    UpdateActions();
}

void TMainCommands::PreviewDocument(const QString &FileName, bool Internal, bool FromFile, int Slot)
{
    // The server box and a console program's wait process events; a second preview started from
    // inside them would work on the state of the first.
    if (previewBusy_)
        return;
    // The scope guard clears the flag on every return path below.
    previewBusy_ = true;
    const auto release = qScopeGuard([this] { previewBusy_ = false; });
    // The previous capture file is removed before a new preview starts.
    if (!form_.PreviewTempFile.isEmpty())
        QFile::remove(form_.PreviewTempFile);
    TSettings &s = Settings();
    // A server that is not running turns server use off, for this preview and later ones, and the
    // user is told.
    if (s.UseServerPath && !IsLocalServerRunning(s.ServerName, s.ServerPrefix)) {
        s.UseServerPath = false;
        MessageBox(&form_, QStringLiteral("Nie znaleziono aktywnego lokalnego serwera WWW."),
                   QStringLiteral("Brak lokalnego serwera WWW"), MsgIcon::Error);
    }
    QString address = FileName;
    if (s.UseServerPath && !FileName.isEmpty())
        address = LocalServerAddress(FileName, s.ServerPath, s.ServerPrefix, Internal);

    if (Internal) {
        // The server folder decides what a page of the site may show; the options may have changed it.
        preview_->SetServer(s.ServerPath, s.ServerPrefix);
        if (form_.pcMain->currentIndex() == 0) {
            pageGuard_ = true;
            form_.pcMain->setCurrentIndex(1);
            shownPage_ = 1;
            pageGuard_ = false;
        }
        // Tag is 0 when the preview shows a file and 1 when it shows the editor's text.
        if (FromFile) {
            preview_->Tag = 0;
            preview_->ShowFile(address);
        } else {
            preview_->Tag = 1;
            preview_->ShowText(form_.DocumentText(form_.ActiveTab()));
        }
        return;
    }
    // A slot of -1 means the desktop's default program. Slots past kExternalProgramCount, and
    // slots whose program file is missing, do nothing.
    if (Slot < 0) {
        OpenWithDesktopOrSay(&form_, address, QStringLiteral("dokumentu w programie zewnętrznym"),
                             QStringLiteral("Podgląd w programie zewnętrznym"));
        return;
    }
    if (Slot >= kExternalProgramCount)
        return;
    const TExtBrowser &program = s.Browsers[size_t(Slot)];
    if (program.Path.isEmpty() || !QFileInfo(program.Path).isFile())
        return;
    // The results file is recognised by its name alone, whatever its folder.
    const bool fromResults = QFileInfo(FileName).fileName() == kResultsFileName;
    RunExternalProgram(program, address, FileName, fromResults);
}

void TMainCommands::RunExternalProgram(const TExtBrowser &program, const QString &address, const QString &fileRunOn,
                                       bool fromResults)
{
    const QStringList args = ExternalProgramArguments(program.Params, address);
    const QString folder = QFileInfo(fileRunOn).absolutePath();
    switch (program.ShowMode) {
    case smOwnWindow:
        // The program runs in its own window, in the file's folder, and nothing is captured.
        platform::ProcessLauncher::StartDetached(program.Path, args, folder);
        break;
    case smPreview:
    case smResults:
    case smNewDocument: {
        // The capture path is kept on the form, so the next preview removes the file.
        form_.PreviewTempFile = CaptureFileFor(fileRunOn);
        QByteArray output;
        TConsoleLimits limits;
        limits.scriptDelayMs = Settings().ScriptDelay;
        limits.owner = &form_;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RunConsoleProgram(program.Path, args, folder, output, limits);
        QApplication::restoreOverrideCursor();
        // Any old file at the capture path is removed, and a new one is written only when there
        // was output. No output means no file, so nothing is shown or opened.
        QFile::remove(form_.PreviewTempFile);
        if (!output.isEmpty())
            WriteCaptureFile(form_.PreviewTempFile, OutputAsTextLines(output));
        if (!QFileInfo::exists(form_.PreviewTempFile))
            break;
        if (program.ShowMode == smPreview) {
            preview_->Tag = 0;
            if (form_.pcMain->currentIndex() == 0) {
                pageGuard_ = true;
                form_.pcMain->setCurrentIndex(1);
                shownPage_ = 1;
                pageGuard_ = false;
            }
            preview_->ShowFile(form_.PreviewTempFile);
        } else if (program.ShowMode == smResults) {
            pnValidator_->ShowValidateButton(false);
            // The panel gets the decoded output. Its first line is then set to the file's path, so
            // a double click on a finding can reach the document.
            pnValidator_->SetText(DecodeProgramOutput(output));
            // The document's own path, so that a double click on a finding jumps within it (an address
            // of the local server names no open document).
            pnValidator_->InsertFirstLine(fileRunOn);
            if (pnValidator_->isHidden())
                actShowResultsExecute();
        } else {
            // smNewDocument opens the captured output as a new document.
            OpenDocument(form_, form_.PreviewTempFile, true, QStringLiteral(".html"), -1);
        }
        break;
    }
    // Any other mode returns before the reload and the action update.
    default:
        return;
    }
    // A run on the results text reloads nothing: that file is no document, and reloading it into the
    // active tab would replace the user's document.
    if (program.Reload && !fromResults)
        OpenDocument(form_, fileRunOn, false, QString(), form_.ActiveTab());
    UpdateActions();
}

void TMainCommands::BrowserProgramExecute(int slot)
{
    SaveFirstIfWanted();
    const TMirexDocument *doc = form_.ActiveDocument();
    if (doc && doc->hasFile())
        PreviewDocument(doc->FileName, false, true, slot);
}

void TMainCommands::ResultsProgramExecute(int slot)
{
    // The results file goes beside the last capture file when there is one; otherwise it goes in
    // the private temporary folder.
    QString folder = form_.PreviewTempFile.isEmpty() ? PrivateTempFolder()
                                                     : QFileInfo(form_.PreviewTempFile).absolutePath();
    if (folder.isEmpty())
        return;
    const QString file = QDir(folder).filePath(kResultsFileName);
    const QByteArray bytes = pnValidator_->FileBytes();
    // If the file cannot be written, the command ends without a message.
    if (!WriteCaptureFile(file, bytes))
        return;
    // The file carries kResultsFileName, so PreviewDocument marks the run as one on the results,
    // which reloads no document afterwards.
    PreviewDocument(file, false, true, slot);
}

} // namespace mirex
