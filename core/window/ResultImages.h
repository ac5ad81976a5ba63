// The images of the results views: five row images of the results list (12 x 12) and five tab images of
// the results pages (8 x 8). They are drawn here rather than loaded, so they need no files and stay sharp
// on screens with a high pixel ratio.
#pragma once

#include <QIcon>
#include <QPixmap>

class QTabWidget;
class QWidget;

// Row images of the results list, by a message's image index.
namespace resultimage {
inline constexpr int Error = 0;
inline constexpr int Warning = 1;
inline constexpr int Comment = 2;
inline constexpr int Message = 3;
inline constexpr int Other = 4;
inline constexpr int Count = 5;
// The tab image of the message page.
inline constexpr int MessagesPage = 4;
}  // namespace resultimage

inline constexpr int kResultListImageSize = 12;
inline constexpr int kResultsPageImageSize = 8;

// Image i of the results list ("LISTVIEWVALRESULTIMAGE0" to "4"); a null pixmap or icon for an index out of
// range. The pixmap is drawn for the given pixel ratio (1 by default).
QPixmap ResultListImage(int index, qreal pixelRatio = 1.0);
QIcon ResultListIcon(int index);
// Image i of the results pages ("RESULTSPAGECONTROLIMAGE0" to "4").
QPixmap ResultsPageImage(int index, qreal pixelRatio = 1.0);
QIcon ResultsPageIcon(int index);

// Gives the results pages their image size and the message page its image (4); null arguments are
// skipped. The results list asks ResultListIcon for its rows. Returns 0.
int LoadResultImages(QTabWidget* resultspagecontrol, QWidget* messagessheet);
