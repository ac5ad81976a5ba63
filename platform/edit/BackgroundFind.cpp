// The find thread of BackgroundFind.h.
#include "BackgroundFind.h"

#include <QThread>

namespace searchengine {

QThread* makeFindThread(std::shared_ptr<FindJob> job) {
    QThread* thread = QThread::create([job] {
        FindJob& j = *job;
        j.match = find(j.pattern, j.text, j.from, j.forward, j.rangeStart, j.rangeEnd, &j.control);
        if (!j.match.found() && j.wrap && !j.control.stopped()) {
            j.match = find(j.pattern, j.text, j.forward ? j.rangeStart : j.rangeEnd, j.forward, j.rangeStart,
                           j.rangeEnd, &j.control);
            j.wrapped = j.match.found();
        }
        if (j.control.stopped()) {
            j.match = Match();
            j.wrapped = false;
        }
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return thread;
}

} // namespace searchengine
