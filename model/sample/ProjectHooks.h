#pragma once
// What the sample model tells the project shell: that the open project changed.
// The shell installs the handler while a project is open.

#include <functional>

using TProjectModifiedHandler = std::function<void()>;

// Returns the previous handler; an empty one means no project is open.
TProjectModifiedHandler SetProjectModifiedHandler(TProjectModifiedHandler handler);

// Sets the open project's modified flag; nothing when no project is open.
// Inside a ClDeferredProjectMarks on the same thread, only that records it.
void MarkProjectModified();

// The marks of work off the window's thread: while an instance lives on a
// thread, MarkProjectModified there is recorded here for the window's thread
// to pass on.
class ClDeferredProjectMarks {
public:
    ClDeferredProjectMarks();
    ~ClDeferredProjectMarks();
    ClDeferredProjectMarks(const ClDeferredProjectMarks &) = delete;
    ClDeferredProjectMarks &operator=(const ClDeferredProjectMarks &) = delete;

    bool Marked() const { return m_marked; }

private:
    friend void MarkProjectModified();
    bool m_marked = false;
    ClDeferredProjectMarks *m_outer;
};
