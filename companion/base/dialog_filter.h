// The open and save dialogs' filters: the form the configuration stores them in
// ("Caption (*.a;*.b)|*.a;*.b|Caption|*.c|...", caption and masks in turns) turned into the form a file
// dialog takes.
#pragma once

#include <QString>

namespace mirex {

// A filter of the stored form as a file dialog takes it: "Caption (*.a *.b);;Caption (*.c)". Qt reads
// the masks between the parentheses separated by blanks, so "*.a;*.b" there would be one pattern that
// no file matches. The "(...)" in which a caption repeats its masks gives way to the blank-separated
// list; "*.*" becomes "*" so that "all files" also lists names without a dot.
QString DialogFilterForQt(const QString& stored);

} // namespace mirex
