#include "dialog_filter.h"

#include <QStringList>

namespace mirex {

QString DialogFilterForQt(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString caption = parts[i].trimmed();
        // The stored caption repeats its masks in the ";"-form; a caption's other parentheses stay.
        const QString repeated = QStringLiteral("(") + parts[i + 1] + QLatin1Char(')');
        if (caption.endsWith(repeated))
            caption = caption.left(caption.size() - repeated.size()).trimmed();
        QStringList masks;
        for (const QString& mask : parts[i + 1].split(QLatin1Char(';'))) {
            const QString m = mask.trimmed();
            if (m.isEmpty())
                continue;
            masks << (m == QLatin1String("*.*") ? QStringLiteral("*") : m);
        }
        // Every entry stays, even one without masks: Save As takes the extension from the entry's place.
        const QString list = masks.join(QLatin1Char(' '));
        filters << (caption.isEmpty() ? list : caption + QStringLiteral(" (") + list + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

} // namespace mirex
