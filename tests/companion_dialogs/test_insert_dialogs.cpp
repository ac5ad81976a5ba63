// The insert dialogs and tool windows of mirex2 for real, on the main window with the dialog seam
// answering: the link dialog with the document's anchors and the copying keys, the image dialog with a
// real, a broken and a typed picture, the table dialog from pasted, loaded and moved data up to its
// largest grid, the palette window with its files and questions, and the entity window with its
// inserts and the repeated insert. Screenshots of each in build/artefacts.
#include "AddGraph.h"
#include "AddLink.h"
#include "AddTable.h"
#include "code_pages.h"
#include "entity_form.h"
#include "frmColors.h"
#include "insert_dialogs.h"
#include "insert_ops.h"
#include "main_commands.h"
#include "main_form.h"

#include "../support/Painted.h"
#include "../support/TestFiles.h"
#include "DialogSeam.h"
#include "EditDocument.h"
#include "EditView.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace mirex;
using platform::DialogAnswer;
using platform::DialogRequest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using platform::ScriptedDialogs;

namespace {

// Shows a dialog the seam holds back, as the user would see it, so keys reach its shortcuts.
void ShowActive(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// The next file dialog, answered with a name.
DialogAnswer Chosen(const QString& name) {
    DialogAnswer a;
    a.inputText = name;
    return a;
}

void WriteFile(const QString& path, const QByteArray& bytes) { QVERIFY(testsupport::WriteBytes(path, bytes)); }
QByteArray ReadAll(const QString& path) { return testsupport::FileBytes(path); }

} // namespace

class TestInsertDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString file(const QString& name) const { return dir_->filePath(name); }

    std::unique_ptr<TfrmMain> MakeForm(QStringList args = {}) {
        args.prepend(QStringLiteral("-INI:") + file(QStringLiteral("conf/")));
        auto form = std::make_unique<TfrmMain>(args);
        form->resize(900, 650);
        return form;
    }
    static TInsertDialogs& Dialogs(const TfrmMain& form) { return *InsertDialogsOf(form); }
    static QString Text(const TfrmMain& form) { return form.DocumentText(form.ActiveTab()); }
    static void Select(TfrmMain& form, int from, int to) { form.SciEditor->setSelectionOffsets(from, to); }
    static void Run(TfrmMain& form, const char* action) {
        form.Commands()->UpdateActions();
        QAction* a = form.Action(QLatin1String(action));
        QVERIFY2(a && a->isEnabled(), action);
        a->trigger();
    }

private slots:
    void init() {
        Settings() = TSettings{};
        dir_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(file(QStringLiteral("conf")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(file(QStringLiteral("data"))));
        LastInsert = TLastPack{};
    }

    void linkDialog() {
        WriteFile(file("strona.html"), "<a name=\"gora\"></a>\n<p>jan@example.pl</p>\n<a id='dol'></a>\n");
        auto form = MakeForm({file("strona.html")});
        form->show();
        const QString text = Text(*form);
        const int at = int(text.indexOf(QStringLiteral("jan@")));
        Select(*form, at, at + 14);

        ScriptedDialogs boxes;
        boxes.drive([&](DialogRequest& r) {
            // Checks in a function of their own: a failed one returns from it, not from the driver.
            const auto body = [&] {
                auto* d = qobject_cast<TAddLinkForm*>(r.dialog.data());
                // A selection with "@" starts as a mail address; the document's anchors are on the list.
                QCOMPARE(r.caption, QStringLiteral("Wstaw odnośnik"));
                QCOMPARE(d->cbHref->currentText(), QStringLiteral("mailto:jan@example.pl"));
                QVERIFY(d->cbHref->findText(QStringLiteral("#gora")) >= 0);
                QVERIFY(d->cbHref->findText(QStringLiteral("#dol")) >= 0);
                QCOMPARE(d->edAContent->text(), QStringLiteral("jan@example.pl"));
                ShowActive(d);
                // Ctrl+Down from the content copies it to the title; Ctrl+Up from the title back to the
                // content; Ctrl+Up elsewhere copies the content to the target.
                d->edAContent->setText(QStringLiteral("Napisz"));
                d->edAContent->setFocus();
                QTest::keyClick(d->edAContent, Qt::Key_Down, Qt::ControlModifier);
                QCOMPARE(d->edTitle->text(), QStringLiteral("Napisz"));
                QVERIFY(d->edTitle->hasFocus());
                d->edTitle->setText(QStringLiteral("Napisz do mnie"));
                QTest::keyClick(d->edTitle, Qt::Key_Up, Qt::ControlModifier);
                QCOMPARE(d->edAContent->text(), QStringLiteral("Napisz do mnie"));
                d->edStyleID->setText(QStringLiteral("top"));
                d->cbTarget->setEditText(QStringLiteral("_blank"));
                testsupport::saveShot(d, QStringLiteral("mirex2-link-dialog.png"));
                d->hide();
                d->findChild<QPushButton*>(QStringLiteral("btnInsert"))->click();
            };
            body();
            return DialogAnswer{IDOK, {}, {}};
        });
        Run(*form, "insLink");
        QVERIFY(boxes.allUsed());
        QVERIFY2(Text(*form).contains(
                     QStringLiteral("<a href=\"mailto:jan@example.pl\" id=\"top\" name=\"top\" "
                                    "title=\"Napisz do mnie\" target=\"_blank\">Napisz do mnie</a>")),
                 qPrintable(Text(*form)));

        // Next use: no selection gives "http://", title and target emptied, class and id kept; a file
        // chosen beside the document becomes a relative target, its backslashes turned.
        WriteFile(file("inna.html"), "x");
        form->SciEditor->setCaretOffset(0);
        boxes.drive([&](DialogRequest& r) {
            // Checks in a function of their own: a failed one returns from it, not from the driver.
            const auto body = [&] {
                auto* d = qobject_cast<TAddLinkForm*>(r.dialog.data());
                QCOMPARE(d->cbHref->currentText(), QStringLiteral("http://"));
                QVERIFY(d->edTitle->text().isEmpty());
                QVERIFY(d->cbTarget->currentText().isEmpty());
                QCOMPARE(d->edStyleID->text(), QStringLiteral("top"));
                d->edStyleID->clear();
                d->findChild<QPushButton*>(QStringLiteral("btnBrowse"))->click();
                QCOMPARE(d->cbHref->currentText(), QStringLiteral("inna.html"));
                d->edAContent->setText(QStringLiteral("Inna"));
            };
            body();
            return DialogAnswer{IDOK, {}, {}};
        });
        boxes.answer(Chosen(file("inna.html")));
        Run(*form, "insLink");
        QVERIFY(Text(*form).startsWith(QStringLiteral("<a href=\"inna.html\">Inna</a>")));
        // Cancel leaves the text alone.
        const QString before = Text(*form);
        boxes.answer(IDCANCEL);
        Run(*form, "insLink");
        QCOMPARE(Text(*form), before);
    }

    void imageDialog() {
        QImage picture(300, 120, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x80, 0xC0));
        QVERIFY(picture.save(file("logo.png")));
        WriteFile(file("zepsuty.png"), "\x89PNG\r\n\x1a\n to nie jest obraz");
        WriteFile(file("strona.html"), "Logo firmy\n");
        auto form = MakeForm({file("strona.html")});
        form->show();
        Select(*form, 0, 10);

        ScriptedDialogs boxes;
        boxes.drive([&](DialogRequest& r) {
            // Checks in a function of their own: a failed one returns from it, not from the driver.
            const auto body = [&] {
                auto* d = qobject_cast<TAddGraphForm*>(r.dialog.data());
                QCOMPARE(d->edAlt->text(), QStringLiteral("Logo firmy"));
                QCOMPARE(d->edTitle->text(), QStringLiteral("Logo firmy"));
                QPushButton* browse = d->findChild<QPushButton*>(QStringLiteral("btnBrowse"));
                // A broken picture: no preview, a message, no size.
                browse->click();
                QVERIFY(d->iPicture->pixmap().isNull());
                QVERIFY(!d->lblPictureInfo->text().isEmpty());
                QVERIFY(d->edWidth->text().isEmpty());
                QCOMPARE(d->edSrc->text(), QStringLiteral("zepsuty.png"));
                // A real one: preview, size, the source relative to the document.
                browse->click();
                QCOMPARE(d->edSrc->text(), QStringLiteral("logo.png"));
                QCOMPARE(d->edWidth->text(), QStringLiteral("300"));
                QCOMPARE(d->edHeight->text(), QStringLiteral("120"));
                QVERIFY(d->lblPictureInfo->text().isEmpty());
                ShowActive(d);
                d->resize(560, 380);
                QVERIFY(!d->iPicture->pixmap().isNull());
                // Only digits and "." go into the size boxes.
                d->edWidth->clear();
                QTest::keyClicks(d->edWidth, QStringLiteral("3a0.5x"));
                QCOMPARE(d->edWidth->text(), QStringLiteral("30.5"));
                d->edWidth->setText(QStringLiteral("300"));
                QTest::keyClick(d->edTitle, Qt::Key_Up, Qt::ControlModifier);
                testsupport::saveShot(d, QStringLiteral("mirex2-image-dialog.png"));
                d->hide();
                // A path typed by hand with backslashes.
                d->edSrc->setText(QStringLiteral("img\\logo.png"));
                d->edTitle->clear();
            };
            body();
            return DialogAnswer{IDOK, {}, {}};
        });
        boxes.answer(Chosen(file("zepsuty.png")));
        boxes.answer(Chosen(file("logo.png")));
        Run(*form, "insGraph");
        QVERIFY(boxes.allUsed());
        QVERIFY2(Text(*form).startsWith(QStringLiteral(
                     "<img src=\"img/logo.png\" alt=\"Logo firmy\" width=\"300\" height=\"120\" />")),
                 qPrintable(Text(*form)));
    }

    void tableDialog() {
        auto form = MakeForm();
        form->show();
        form->ActiveDocument()->Doc.replaceText(QStringLiteral("  "));
        form->SciEditor->setCaretOffset(2);
        QApplication::clipboard()->setText(QStringLiteral("x;y\n"));

        ScriptedDialogs boxes;
        boxes.drive([&](DialogRequest& r) {
            // Checks in a function of their own: a failed one returns from it, not from the driver.
            const auto body = [&] {
                auto* d = qobject_cast<TImportTableForm*>(r.dialog.data());
                QCOMPARE(d->Indent, 2);
                QVERIFY(d->btnPaste->isEnabled());
                // Paste into an empty memo asks nothing; into a full one it asks: No adds at the caret,
                // Cancel does nothing, Yes replaces.
                d->btnPaste->click();
                QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("x;y\n"));
                d->btnPaste->click();
                QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("x;y\nx;y\n"));
                d->btnPaste->click();
                QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("x;y\nx;y\n"));
                QApplication::clipboard()->setText(QStringLiteral("a;b\nc\nd;e;f;\n"));
                d->btnPaste->click();
                QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("a;b\nc\nd;e;f;\n"));

                // The data is saved and read back through files; a file that cannot be read is told.
                d->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
                QCOMPARE(ReadAll(file("dane.txt")), QByteArray("a;b\r\nc\r\nd;e;f;\r\n"));
                d->Memo1->clear();
                d->findChild<QPushButton*>(QStringLiteral("btnLoad"))->click();
                QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("a;b\nc\nd;e;f;\n"));
                d->findChild<QPushButton*>(QStringLiteral("btnLoad"))->click();
                QCOMPARE(d->Memo1->toPlainText(), QStringLiteral("a;b\nc\nd;e;f;\n"));

                d->pcPages->setCurrentIndex(1);
                d->rgSeparator->button(2)->setChecked(true);
                ShowActive(d);
                d->resize(700, 600);
                testsupport::saveShot(d, QStringLiteral("mirex2-table-dialog-data.png"));
                // Entering the separator box chooses it.
                d->edSeparator->setFocus();
                QCOMPARE(d->rgSeparator->checkedId(), 3);
                d->rgSeparator->button(2)->setChecked(true);
                d->pcPages->setCurrentIndex(0);
                d->findChild<QAction*>(QStringLiteral("actImport"))->trigger();
                QCOMPARE(d->SpinEdit5->value(), 3);
                QCOMPARE(d->SpinEdit4->value(), 3);
                QCOMPARE(d->Model->rowCount(), 3);
                QCOMPARE(d->Model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toInt(), 3);

                // Moving a column by its header moves the data; the numbers stay in order.
                QHeaderView* columns = d->StringGrid1->horizontalHeader();
                columns->moveSection(0, 2);
                QCOMPARE(columns->logicalIndex(0), 0);
                QCOMPARE(d->Grid.Cell(0, 2), QStringLiteral("a"));
                QCOMPARE(d->Grid.Cell(0, 0), QStringLiteral("b"));
                columns->moveSection(2, 0);
                // Transposing twice and reversing twice change nothing; the spin boxes follow.
                d->findChild<QAction*>(QStringLiteral("actTranspose"))->trigger();
                d->findChild<QAction*>(QStringLiteral("actTranspose"))->trigger();
                d->findChild<QAction*>(QStringLiteral("actReverseRows"))->trigger();
                d->findChild<QAction*>(QStringLiteral("actReverseRows"))->trigger();
                QCOMPARE(d->Grid.Cell(2, 1), QStringLiteral("e"));

                // Editing a cell by a double click.
                const QModelIndex cell = d->Model->index(1, 1);
                d->StringGrid1->setCurrentIndex(cell);
                const QPoint at = d->StringGrid1->visualRect(cell).center();
                QTest::mouseClick(d->StringGrid1->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(d->StringGrid1->viewport(), Qt::LeftButton, {}, at);
                QLineEdit* editor = nullptr;
                QVERIFY(QTest::qWaitFor([&] {
                    editor = d->StringGrid1->viewport()->findChild<QLineEdit*>();
                    return editor && editor->isVisible();
                }));
                editor->setText(QStringLiteral("ż"));
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_COMPARE(d->Grid.Cell(1, 1), QStringLiteral("ż"));

                d->chbInsHeader->setChecked(true);
                d->chbSeparateRow->setChecked(false);
                QVERIFY(!d->chbSeparateCell->isEnabled());
                d->chbSeparateRow->setChecked(true);
                QVERIFY(d->chbSeparateCell->isEnabled());
                d->chbFillEmpty->setChecked(true);
                QVERIFY(d->edFillChar->isEnabled());
                testsupport::saveShot(d, QStringLiteral("mirex2-table-dialog.png"));

                // The largest grid: no cell made for it, and it is refused as a text of gigabytes.
                d->SpinEdit5->setValue(TTableData::kMaxSize);
                d->SpinEdit4->setValue(TTableData::kMaxSize);
                QCOMPARE(d->Model->rowCount(), TTableData::kMaxSize);
                QVERIFY(d->Grid.StoredCells() < 10);
                d->StringGrid1->scrollToBottom();
                QCoreApplication::processEvents();
                d->findChild<QPushButton*>(QStringLiteral("btnInsert"))->click();
                QCOMPARE(d->result(), int(QDialog::Rejected));
                d->SpinEdit5->setValue(3);
                d->SpinEdit4->setValue(3);
                d->hide();
                d->findChild<QPushButton*>(QStringLiteral("btnInsert"))->click();
            };
            body();
            return DialogAnswer{IDOK, {}, {}};
        });
        boxes.answerIf(QStringLiteral("Zastąpić istniejącą zawartość?"), IDNO)
            .answerIf(QStringLiteral("Zastąpić istniejącą zawartość?"), IDCANCEL)
            .answerIf(QStringLiteral("Zastąpić istniejącą zawartość?"), IDYES)
            .answer(Chosen(file("dane")))
            .answer(Chosen(file("dane.txt")))
            .answer(Chosen(file("brak.txt")))
            .answerIf(QStringLiteral("Nie udało się wczytać wskazanego pliku!"), IDOK)
            .answerIf(QStringLiteral("najwyżej 1000000"), IDOK);
        Run(*form, "tabImportTable");
        QVERIFY(boxes.allUsed());
        // The table's lines end as the document's do.
        QString table = Text(*form);
        table.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QVERIFY2(
            table.startsWith(QStringLiteral("  <table cellspacing=\"0\" summary=\"\">\n  <thead>\n    ")),
            qPrintable(table));
        QVERIFY2(table.contains(QStringLiteral("<th>a</th><th>b</th><th>&nbsp;</th>")), qPrintable(table));
        QVERIFY2(table.contains(QStringLiteral("<td>c</td><td>ż</td><td>&nbsp;</td>")), qPrintable(table));
        QVERIFY(table.endsWith(QStringLiteral("  </tbody>\n  </table>")));
    }

    void paletteWindow() {
        const QString folder = file(QStringLiteral("data/mirex2/palettes"));
        QDir().mkpath(folder);
        WriteFile(folder + "/web.pal", "Paleta\r\n---\r\n255 0 0\r\n0 255 0\r\n");
        WriteFile(folder + "/gimp.gpl", "GIMP Palette\nName: g\n#\n  0   0 255\tBlue\n");
        WriteFile(folder + "/zla.pal", "naglowek\r\nbez kolorow\r\n");
        WriteFile(file("strona.html"), "");
        auto form = MakeForm({file("strona.html")});
        form->show();
        TfrmPallette* pal = Dialogs(*form).Palette();
        QVERIFY(pal->isHidden());
        Run(*form, "usPaleta");
        QVERIFY(pal->isVisible());
        QVERIFY(form->Action(QStringLiteral("usPaleta"))->isChecked());
        QVERIFY(Settings().ShowPalette);
        // PAL files first, then GPL files.
        QCOMPARE(pal->cbPals->count(), 3);
        QCOMPARE(pal->cbPals->itemText(2), QStringLiteral("gimp"));

        ScriptedDialogs boxes;
        // Choosing a palette fills the grid row by row.
        pal->cbPals->setCurrentIndex(pal->cbPals->findText(QStringLiteral("web")));
        emit pal->cbPals->activated(pal->cbPals->currentIndex());
        QCOMPARE(pal->Cells()[0], PaletteColor(255, 0, 0));
        QCOMPARE(pal->Cells()[1], PaletteColor(0, 255, 0));
        QCOMPARE(pal->Cells()[2], kPaletteWhite);
        // Selecting a cell shows its colour; "Do palety" with a colour held already adds nothing.
        pal->sgPallette->setCurrentCell(0, 1);
        QCOMPARE(pal->edColor->text(), QStringLiteral("#00ff00"));
        pal->findChild<QPushButton*>(QStringLiteral("btnAddColor"))->click();
        QVERIFY(!pal->Changed());
        QCOMPARE(pal->Cells()[2], kPaletteWhite);
        // A new colour from the colour dialog goes to the first free place.
        boxes.answer(DialogAnswer{IDOK, {}, QStringLiteral("#123456")});
        pal->findChild<QPushButton*>(QStringLiteral("btnOtherColor"))->click();
        pal->findChild<QPushButton*>(QStringLiteral("btnAddColor"))->click();
        QCOMPARE(pal->Cells()[2], PaletteColor(0x12, 0x34, 0x56));
        QVERIFY(pal->Changed());
        // Another palette over unsaved changes asks first: No keeps them.
        boxes.answerIf(QStringLiteral("Nie zapisałeś jeszcze zmienionej palety"), IDNO);
        pal->cbPals->setCurrentIndex(2);
        emit pal->cbPals->activated(2);
        QCOMPARE(pal->Cells()[2], PaletteColor(0x12, 0x34, 0x56));
        QCOMPARE(pal->cbPals->currentIndex(), pal->cbPals->findText(QStringLiteral("web")));
        // "Wstaw kolor" puts the colour in the editor.
        pal->findChild<QPushButton*>(QStringLiteral("btnInsertColor"))->click();
        QCOMPARE(Text(*form), QStringLiteral("#123456"));
        pal->resize(264, 640);
        testsupport::saveShot(pal, QStringLiteral("mirex2-palette.png"));

        // Saved, then read back the same.
        boxes.answer(Chosen(file("moja")));
        QVERIFY(pal->SaveClicked());
        QVERIFY(!pal->Changed());
        const std::vector<uint32_t> saved = pal->Cells();
        pal->ClearPaletteClicked();
        QCOMPARE(pal->Cells()[0], kPaletteWhite);
        QVERIFY(pal->LoadPalette(file("moja.pal")));
        QCOMPARE(pal->Cells(), saved);
        // A damaged file is refused and the grid stays empty; a GPL palette reads.
        boxes.answerIf(QStringLiteral("uszkodzony"), IDOK);
        QVERIFY(!pal->LoadPalette(folder + "/zla.pal"));
        QCOMPARE(pal->Cells(), std::vector<uint32_t>(kPaletteSize, kPaletteWhite));
        QVERIFY(pal->LoadPalette(folder + "/gimp.gpl"));
        QCOMPARE(pal->Cells()[0], PaletteColor(0, 0, 255));

        // The colour command of the insert menu shows its colour here.
        boxes.answer(DialogAnswer{IDOK, {}, QStringLiteral("#A0B0C0")});
        form->ActiveDocument()->Doc.replaceText(QString());
        Run(*form, "insColor");
        QCOMPARE(Text(*form), QStringLiteral("#a0b0c0"));
        QCOMPARE(pal->edColor->text(), QStringLiteral("#a0b0c0"));

        // Closing with unsaved changes asks; auto-adding warns when ticked.
        boxes.answerIf(QStringLiteral("Musisz pamiętać o ręcznym zapisywaniu palety"), IDOK);
        pal->chbAutoInsert->setChecked(true);
        pal->findChild<QPushButton*>(QStringLiteral("btnAddColor"))->click();
        boxes.answerIf(QStringLiteral("Nie zapisałeś jeszcze zmienionej palety"), IDNO);
        Run(*form, "usPaleta");
        QVERIFY(pal->isVisible());
        boxes.answerIf(QStringLiteral("Nie zapisałeś jeszcze zmienionej palety"), IDYES);
        Run(*form, "usPaleta");
        QVERIFY(pal->isHidden());
        QVERIFY(!Settings().ShowPalette);
        QVERIFY(boxes.allUsed());
    }

    void entityWindowAndTheRepeatedInsert() {
        WriteFile(file("strona.html"), "");
        auto form = MakeForm({file("strona.html")});
        form->show();
        TfrmEntities* ent = Dialogs(*form).Entities();
        Run(*form, "usShowEntity");
        QVERIFY(ent->isVisible());
        QVERIFY(Settings().ShowEntities);
        const auto& table = EntityTable();
        auto rowOf = [&](const char* name) {
            for (int i = 0; i < int(table.size()); ++i)
                if (table[size_t(i)].Name == QLatin1String(name)) return i;
            return -1;
        };
        QCOMPARE(ent->sgEnt->rowCount(), int(table.size()));
        QCOMPARE(ent->sgEnt->horizontalHeaderItem(0)->text(), QStringLiteral("Numer"));

        // By the selected column: the name; then the repeat command inserts it again.
        ent->sgEnt->setCurrentCell(rowOf("&Aacute;"), 1);
        ent->findChild<QPushButton*>(QStringLiteral("btnInsert"))->click();
        QCOMPARE(Text(*form), QStringLiteral("&Aacute;"));
        Run(*form, "insLastInsert");
        QCOMPARE(Text(*form), QStringLiteral("&Aacute;&Aacute;"));

        // As a character: above 255 the numeric reference; é fits the document's code page.
        form->ActiveDocument()->Doc.replaceText(QString());
        ent->cbKindOfPaste->setCurrentIndex(3);
        ent->sgEnt->setCurrentCell(rowOf("&rArr;"), 0);
        ent->findChild<QPushButton*>(QStringLiteral("btnInsert"))->click();
        QCOMPARE(Text(*form), QStringLiteral("&#8658;"));
        form->ActiveDocument()->CodePage = cpWin1250;
        // A double click inserts too.
        const QModelIndex eacute = ent->sgEnt->model()->index(rowOf("&eacute;"), 0);
        ent->sgEnt->scrollTo(eacute);
        const QPoint at = ent->sgEnt->visualRect(eacute).center();
        QTest::mouseClick(ent->sgEnt->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(ent->sgEnt->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(Text(*form), QStringLiteral("&#8658;é"));
        ent->sgEnt->setCurrentCell(rowOf("&yen;"), 0);
        ent->findChild<QPushButton*>(QStringLiteral("btnInsert"))->click();
        QCOMPARE(Text(*form), QStringLiteral("&#8658;é&#165;"));
        ent->cbKindOfPaste->setCurrentIndex(1);
        ent->findChild<QPushButton*>(QStringLiteral("btnInsert"))->click();
        QVERIFY(Text(*form).endsWith(QStringLiteral("&#165;&#165;")));

        ent->resize(300, 420);
        ent->sgEnt->setCurrentCell(rowOf("&copy;"), 1);
        testsupport::saveShot(ent, QStringLiteral("mirex2-entities.png"));
        // Esc closes it.
        ent->sgEnt->setFocus();
        QTest::keyClick(ent, Qt::Key_Escape);
        QVERIFY(ent->isHidden());
        QVERIFY(!Settings().ShowEntities);
    }

    void toolWindowsFromTheConfiguration() {
        auto form = MakeForm();
        Settings().ShowEntities = true;
        Settings().DockEntities = true;
        Settings().ShowPalette = false;
        Dialogs(*form).ApplyConfiguration();
        form->show();
        QVERIFY(Dialogs(*form).Entities()->isVisible());
        QVERIFY(!Dialogs(*form).Entities()->isFloating());
        QVERIFY(form->Action(QStringLiteral("usShowEntity"))->isChecked());
        QVERIFY(Dialogs(*form).Palette()->isHidden());
        // A read-only document takes no insert from the dialogs.
        form->ActiveDocument()->ReadOnly = true;
        form->Commands()->UpdateActions();
        QVERIFY(!form->Action(QStringLiteral("insLink"))->isEnabled());
        QVERIFY(!Dialogs(*form).Entities()->InsertSelected());
    }
};

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestInsertDialogs t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_insert_dialogs.moc"
