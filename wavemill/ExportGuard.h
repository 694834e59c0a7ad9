#pragma once
// The error boundary of the exports: nothing but statuses crosses the C
// interface. An error that an export's work lets out (an index outside a work
// array, a matrix that cannot be computed, exhausted memory) becomes the
// export's refusal, and its text the calling thread's WavemillLastError. An
// export called by another leaves its errors to the outermost one, as if it
// were an internal routine.

#include <utility>

namespace wavemill {

// Keeps the text of the error being handled; called inside a catch block.
void KeepExportError() noexcept;

// One export call in progress on this thread; the outermost clears the text.
class ClExportScope {
public:
    ClExportScope() noexcept;
    ~ClExportScope();
    ClExportScope(const ClExportScope &) = delete;
    ClExportScope &operator=(const ClExportScope &) = delete;
    bool Outermost() const { return m_outermost; }

private:
    bool m_outermost;
};

template <class R, class Body>
R GuardedExport(R refusal, Body &&body)
{
    const ClExportScope scope;
    if (!scope.Outermost())
        return std::forward<Body>(body)();
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        KeepExportError();
        return refusal;
    }
}

template <class Body>
void GuardedExport(Body &&body)
{
    const ClExportScope scope;
    if (!scope.Outermost())
        return std::forward<Body>(body)();
    try {
        std::forward<Body>(body)();
    } catch (...) {
        KeepExportError();
    }
}

} // namespace wavemill
