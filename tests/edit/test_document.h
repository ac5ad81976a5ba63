// The edit document tests' class and the schemes they load, shared by test_document.cpp (text, marks,
// state, schemes per view, folding, key bindings), test_document_views.cpp (views: their settings over
// documents, wrapping, layouts, the caret, braces, printing) and test_document_loads.cpp (text handed
// over or loaded when shown).
#pragma once

#include "EditDocument.h"
#include "EditPrinter.h"
#include "EmbeddedCss.h"
#include "LiveSpelling.h"
#include "EditView.h"
#include "EditWidget.h"
#include "PositionMarks.h"
#include "SchemeLexer.h"

#include <QAccessible>
#include <QTemporaryDir>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QAction>
#include <QMainWindow>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace platform;
using SB = QsciScintillaBase;

namespace {
// A colour scheme that loadSchemes registers under the name "default", which tests later pass to
// setColorScheme.
const QByteArray kColors = R"(<colorscheme name="default">
  <class name="default"/>
  <class name="comment" fg="#008000" italic="1"/>
  <class name="tag" fg="#000080" bold="1"/>
</colorscheme>)";
// An HTML syntax scheme with folding on; style ids 1 and 9 name the "tag" and "comment" classes of
// kColors, and tests select it as "HTML".
const QByteArray kHtml = R"(<syntaxscheme name="HTML" lexer="hypertext" casesensitive="0">
  <property name="fold" value="1"/>
  <property name="fold.html" value="1"/>
  <keywords set="0">html body div p</keywords>
  <style id="1" class="tag"/>
  <style id="9" class="comment"/>
</syntaxscheme>)";

// A failing QVERIFY2 returns from this helper, not from the calling test: QtTest records the
// failure, but the caller goes on running its next lines.
inline void loadSchemes(EditDocument &doc)
{
    // Filled by a failed loadFromData and shown as the failure message; both loads share it.
    QString error;
    QVERIFY2(doc.colorSchemes().add(QStringLiteral("default"))->loadFromData(kColors, &error), qPrintable(error));
    QVERIFY2(doc.syntaxSchemes().add(QStringLiteral("HTML"))->loadFromData(kHtml, &error), qPrintable(error));
}

inline QByteArray lexerLanguage(QsciScintillaBase *view)
{
    // A 64-byte zero-filled buffer receives the lexer name written by SCI_GETLEXERLANGUAGE.
    QByteArray name(64, '\0');
    view->SendScintilla(SB::SCI_GETLEXERLANGUAGE, 0ul, name.data());
    // Building from constData stops at the first NUL, so the zero padding is dropped and only the
    // name is returned.
    return QByteArray(name.constData());
}
}  // namespace

// Each private slot is run by QtTest as a test; a slot ending in _data supplies the rows for the
// slot of the same name.
class DocumentTest : public QObject {
    Q_OBJECT
private slots:
    void positionMarksFollowEdits_data();
    void positionMarksFollowEdits();
    void marksMoveThroughDocumentEdits();
    void twoViewsShareTextAndMarks();
    void marksKeepTheirColoursUnderTheCaret();
    void lineEndsShowTheFilesOwnBreaks();
    void plainTextIsStyledToItsEnd();
    void documentWithoutViewUsesWorker();
    void editsReachDocumentAndViews_data();
    void editsReachDocumentAndViews();
    void modifiedFlag();
    void emptinessIsReadWithoutMovingTheText();
    void bracesBesideTheCaretAreMarkedWithoutRepaintingTheView();
    void printsTheColoursButNotTheEditingMarks();
    void layoutsKeptFollowTheLineCount();
    void caretOnALongLineDoesNotBlink();
    void bigDocumentsStyleAsShown_data();
    void bigDocumentsStyleAsShown();
    void readOnlyHoldsInEveryView();
    void wordSeparators();
    void schemesApplyPerView();
    void folding();
    void foldsStayFoldedThroughReplaceRanges();
    void viewStateSurvivesDocumentSwitch();
    void tabWidthsHoldForEveryDocumentShown();
    void wrappingHoldsThroughDocumentAndSchemeChanges();
    void typingWhileTheRestWraps();
    void utf8TextIsTakenAsALoad();
    void textLoadedWhenShownIsThereForEveryQuestion();
    void textLoadedWhenShownKeepsWhatTheLoadFound();
    void removedKeyBindingReachesWindow();
    void destroyedDocumentLeavesViewsBlank();
    void lineNumberMarginFitsLargestNumber();
    void bigDocumentWrapsWhatItShows();
};
