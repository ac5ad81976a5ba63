// The title of the page mirex2's preview shows, asked of its browser. Header only; include it as
// "../support/PreviewTitle.h" in a test that links mirex2's code.
#pragma once

#include "preview.h"

#include <QString>
#include <QTest>
#include <QVariant>

namespace testsupport {

// "<no answer>" when the browser gives none within ten seconds.
inline QString previewTitle(mirex::TPreviewPage& page)
{
    QString title;
    bool done = false;
    page.Browser()->RunJavaScript(QStringLiteral("document.title"), [&](const QVariant& v) {
        title = v.toString();
        done = true;
    });
    return QTest::qWaitFor([&] { return done; }, 10000) ? title : QStringLiteral("<no answer>");
}

} // namespace testsupport
