// libFuzzer target: the loader's code-page detection and line splitting, then the cursor readers over
// what was loaded. The first byte picks the load flags and a forced code page; the rest is the file.
#include "FileStoreW.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static const int32_t forced[8] = {-1, -1, -1, 65001, 1200, 1201, 28591, 1250};
    const int flags = data[0] & 7;
    const int32_t codePage = forced[(data[0] >> 3) & 7];
    FILE *file = fmemopen(const_cast<uint8_t *>(data + 1), size - 1, "rb");
    if (!file)
        return 0;
    FileStoreW store;
    if (store.loadFileEx(file, true, codePage, flags) != 1)
        return 0;
    StrStoreW whole;
    store.getWholeText(&whole, FileStoreW::kJoinLines | FileStoreW::kJoinWithCrLf);
    store.looksLikeHtml();
    store.looksLikeCss();
    store.looksLikeJavaScript();

    // Every reader must make progress or stop; bound the loop so a hang shows as a failure.
    store.gotoLine(0);
    StrStoreExW token;
    FileStoreW lines;
    const int64_t limit = int64_t(size) * 4 + 16;
    for (int64_t i = 0; i < limit && !store.isAtEnd(); ++i) {
        switch (i % 5) {
        case 0:
            store.readToken(&token);
            break;
        case 1:
            store.readToText(&token, u"-->", FileStoreW::kReaderRequired | FileStoreW::kAcrossLines);
            break;
        case 2:
            store.readToCharAsLines(&lines, u'<', FileStoreW::kReaderRequired | FileStoreW::kDecodeAllReferences);
            break;
        case 3:
            store.readToTextAsLines(&lines, u"]]>", FileStoreW::kReaderRequired | FileStoreW::kDecodeBasicEntities);
            break;
        default:
            store.readToChar(&token, u'>', FileStoreW::kReaderRequired);
            store.skipWhiteSpace();
            store.readToken(&token);
            break;
        }
    }
    if (!store.isAtEnd()) {
        // Each pass above reads at least one character: not being at the end now means a reader stood still.
        __builtin_trap();
    }
    return 0;
}
