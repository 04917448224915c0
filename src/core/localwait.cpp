#include "localwait.h"

#include <QtCore/QEventLoop>

void LocalWait::until(QEventLoop& loop, bool const& ended)
{
    while (!ended) {
        // exec answers -1 without running once the thread's loops are to
        // quit (QCoreApplication::exit); a quit of this loop answers 0.
        if (loop.exec() != -1)
            continue;
        while (!ended)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
}
