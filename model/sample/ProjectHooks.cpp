#include "model/sample/ProjectHooks.h"

namespace {

TProjectModifiedHandler &Handler()
{
    static TProjectModifiedHandler handler;
    return handler;
}

} // namespace

TProjectModifiedHandler SetProjectModifiedHandler(TProjectModifiedHandler handler)
{
    TProjectModifiedHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void MarkProjectModified()
{
    if (Handler())
        Handler()();
}
