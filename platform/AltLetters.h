// Alt letters for menus and dialogs whose captions were written without them. Each entry of a menu, and
// each control of a dialog (a labelled field, a check box, a radio button, a button, a group box), gets a
// letter of its caption, unique within its menu or within what the dialog shows together (its own
// controls and one page of its tabs), as desktop programs mark them: an "&" in the caption. A letter the
// caption already has is kept when no other control took it first; otherwise the first free letter
// that starts a word of the caption, else any free letter of it. Only ASCII letters and digits are
// chosen: those the Alt key reaches on every keyboard layout.
//
// The captions change by the "&" alone; code that compares captions or stores them strips it (as it
// must for any caption with a letter).
#pragma once

class QMenu;
class QWidget;

namespace platform {

// Gives the entries of `menu` their letters now (the shown ones; a hidden entry takes none).
void giveMenuLetters(QMenu* menu);

// Gives every menu below `window` (a main window's menu bar menus, submenus and pop-ups) its letters
// each time it is about to show, so entries whose captions change at run time (recent files, programs,
// templates) have them too. Safe to call again for menus made later: a menu is watched once.
void keepMenuLetters(QWidget* window);

// Gives the controls of a dialog their letters now.
void giveDialogLetters(QWidget* dialog);

// Whether runModalDialog gives every dialog its letters before it shows (off unless a program asks).
void setDialogLettersGiven(bool on);
bool dialogLettersGiven();

} // namespace platform
