#pragma once
// The error boundary of the exports: nothing but statuses crosses the C
// interface. An error that an export's work lets out (an index outside a work
// array, a matrix that cannot be computed, exhausted memory) becomes the
// export's refusal. An export called by another leaves its errors to the
// outermost one, as if it were an internal routine.

#include <utility>

namespace wavemill {

// One export call in progress on this thread.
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
        return refusal;
    }
}

// For the exports without a status; onFailure puts back what the body changed.
template <class Body, class OnFailure>
void GuardedVoidExport(Body &&body, OnFailure &&onFailure)
{
    const ClExportScope scope;
    if (!scope.Outermost())
        return std::forward<Body>(body)();
    try {
        std::forward<Body>(body)();
    } catch (...) {
        onFailure();
    }
}

} // namespace wavemill
