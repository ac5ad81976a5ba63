// Menu and toolbar items of features this edition does not offer: hidden and disabled by group, over a
// lookup from the item names the program gives its actions and widgets to the objects themselves, so the
// core needs no knowledge of how a window builds its items.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// Group bits of HideUnavailableItems.
namespace unavailablegroup {
inline constexpr int MainWindow = 0x1;        // batch wizard, browser, structure and configuration items
inline constexpr int ResultsMessagesOnly = 0x2; // the results window reduced to its message page
inline constexpr int ShellButtons = 0x8;      // the shell and browser toolbar buttons
inline constexpr int DragDropWindow = 0x20;   // batch wizard and configuration items of the drop window
}  // namespace unavailablegroup

// The object of an item name (a QAction or a QWidget), null when the owner has no such item.
using ItemLookup = std::function<QObject*(const QString& name)>;

// The owners of the groups' items. An unset lookup is an owner that does not exist: its groups are skipped.
struct UnavailableItemOwners {
    ItemLookup mainwindow;  // groups 1, 2 and 8 ("ResultsPageControl" and "MessagesSheet" are asked here)
    ItemLookup dragdropwindow;
};

// The owners the main window gives: items found by object name below each root (a null root is none).
UnavailableItemOwners OwnersByObjectName(QObject* mainwindow, QObject* dragdropwindow = nullptr);

// The main window's constructor calls it with groups 1 | 2 | 8. Returns 0.
int HideUnavailableItems(int groups, const UnavailableItemOwners& owners);
// Disables and hides one menu or toolbar item (an action or a widget); null is ignored.
void HideItem(QObject* item);

// The item names of a group, in the order they are hidden (group 2 names its page and button).
const QStringList& UnavailableItemNames(int group);
