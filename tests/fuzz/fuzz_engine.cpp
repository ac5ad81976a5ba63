// libFuzzer target: one document through the engine's validation (the tokenizer, the nesting measure,
// libtidy on its own thread, the source checks and the message positions). The first byte picks the
// document kind and the level; the rest is the page as UTF-8, split into lines as the program hands
// them over. libtidy itself is the system's library, not instrumented: the engine's code around it is.
#include "EngineSettings.h"
#include "HtmlValidator.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int32_t kinds[4] = {6, 8, 10, 14};
    qengine::ValidationInput in;
    in.kind = kinds[data[0] & 3];
    in.level = (data[0] >> 2) % qengine::kLevelCount;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    std::vector<std::u16string> lines;
    for (const QStringView line : QStringView(text).split(u'\n'))
        lines.push_back(line.endsWith(u'\r') ? line.chopped(1).toString().toStdU16String()
                                             : line.toString().toStdU16String());
    in.lines = &lines;
    static const qengine::EngineSettings settings;
    const qengine::EngineResults results = qengine::validateDocument(in, settings);
    // Every message must point into the document it came from.
    for (const qengine::EngineMessage& m : results.messages)
        if (m.line < 0 || (m.line > 0 && size_t(m.line) > lines.size() + 1))
            __builtin_trap();
    return 0;
}
