// libFuzzer target: any bytes, loaded with the detection the inserter files get, then read as a node tree
// the way the inserters read it. Must end without a crash, a hang or a leak; results are not checked.
#include "FileStoreW.h"
#include "KvexNodeClassW.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks whether text nodes are dropped; the whole input is the file.
    const int flags = kLoadSkipProlog | kLoadAsChildren | ((data[0] & 1) ? kLoadDropText : 0);
    FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file)
        return 0;
    FileStoreW store;
    if (store.loadFileEx(file, true, -1, FileStoreW::kHonourXmlEncoding) != 1)
        return 0;
    KvexNodeClassW root;
    LoadNodeTree(&root, &store, flags);
    // Walk what was built, as a caller would.
    for (int32_t i = 0; i < root.childCount(); ++i)
        if (KvexNodeClassW *child = root.childAt(i))
            child->GetAttributeValue(u"caption", KvexNodeClassW::kSkipName);
    return 0;
}
