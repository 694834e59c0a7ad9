#pragma once
// The program-wide hub of change events: a part that changes a shared object
// raises the event with the object, and every subscriber is called at once,
// first subscribed first.

#include <cstddef>
#include <vector>

class ClPanel;
class ClSample;
struct St_SampleAllele;

// A method bound to its object, comparable by method and object. Make one with
// ClEventClosure<A>::Bind<&Class::Method>(object).
template <class A> class ClEventClosure {
public:
    template <auto Method, class T> static ClEventClosure Bind(T *object)
    {
        return ClEventClosure(object, [](void *target, A argument) { (static_cast<T *>(target)->*Method)(argument); });
    }

    void operator()(A argument) const { m_code(m_object, argument); }
    bool operator==(const ClEventClosure &) const = default;

private:
    using Code = void (*)(void *, A);
    ClEventClosure(void *object, Code code) : m_object(object), m_code(code) {}

    void *m_object;
    Code m_code;
};

// The listeners of one event, in subscription order.
template <class F, class A> class EventHandleManager {
public:
    // No duplicate check: a closure added twice is called twice.
    void AddHandler(const F &handler) { m_handlers.push_back(handler); }

    // Removes every entry equal to the closure.
    void RemoveHandler(const F &handler) { std::erase(m_handlers, handler); }

    // Calls every listener with the argument; the list's length is read again
    // before each call. Returns the number of calls.
    int Raise(A argument)
    {
        int calls = 0;
        for (std::size_t i = 0; i < m_handlers.size(); ++i) {
            const F handler = m_handlers[i];
            handler(argument);
            ++calls;
        }
        return calls;
    }

    std::size_t GetCount() const { return m_handlers.size(); }

private:
    std::vector<F> m_handlers;
};

class PXEvents {
public:
    using PanelClosure = ClEventClosure<const ClPanel *>;
    using SampleClosure = ClEventClosure<ClSample *>;
    using SampleAlleleClosure = ClEventClosure<St_SampleAllele *>;

    // The current project's panel was replaced (the argument may be null).
    EventHandleManager<PanelClosure, const ClPanel *> PanelChanged;
    // A sample changed; an allele of a sample changed. Nothing raises these yet.
    EventHandleManager<SampleClosure, ClSample *> SampleChanged;
    EventHandleManager<SampleAlleleClosure, St_SampleAllele *> SampleAlleleChanged;
};

// The one hub of the program.
extern PXEvents AppEvents;
