/*
 * Routes "project changed" signals to one process-wide handler, or to the innermost recorder
 * living on the calling thread.
 */
#include "model/sample/ProjectHooks.h"

namespace {

TProjectModifiedHandler &Handler()
{
    static TProjectModifiedHandler handler;
    return handler;
}

thread_local ClDeferredProjectMarks *t_deferred = nullptr;

} // namespace

TProjectModifiedHandler SetProjectModifiedHandler(TProjectModifiedHandler handler)
{
    TProjectModifiedHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

// Recorders nest: each remembers the one it covers and its destructor reinstates it, so they must
// end in reverse order.
ClDeferredProjectMarks::ClDeferredProjectMarks() : m_outer(t_deferred) { t_deferred = this; }

ClDeferredProjectMarks::~ClDeferredProjectMarks() { t_deferred = m_outer; }

void MarkProjectModified()
{
    if (t_deferred) {
        t_deferred->m_marked = true;
        return;
    }
    if (Handler())
        Handler()();
}
