// The search engine over an edit document: a replace all's matches found in the document's own text.
// Plain searches run over the editor's UTF-8 bytes, so a big page is not copied into UTF-16 first;
// everything else reads the text once (or takes the copy read before).
#pragma once

#include "SearchEngine.h"

namespace platform {
class EditDocument;
}

namespace searchengine {

// Every match of a replace all in [rangeStart, rangeEnd) of the document's text (UTF-16 offsets, as
// everywhere in the main program), exactly as replaceAll over its text gives them. `kept` is the
// document's current text when the caller holds it already.
std::vector<Replacement> replaceAll(const Pattern& pattern, const platform::EditDocument& document,
                                    const QString& replacement, int64_t rangeStart, int64_t rangeEnd,
                                    const Subject* kept = nullptr);

} // namespace searchengine
