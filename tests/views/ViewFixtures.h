#pragma once
// Test support of the trace views: the real Identifiler runs in a sample list,
// and a small trace matrix built by hand.

#include "app/project/SampleArray.h"
#include "wavemill/Matrix.h"

#include <cstring>
#include <functional>
#include <type_traits>
#include <vector>

// Keeps a setting's value and puts it back when the test leaves the scope.
template <class T>
class ScopedValue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit ScopedValue(T &value) : m_value(value) { std::memcpy(m_saved, &value, sizeof(T)); }
    ~ScopedValue() { std::memcpy(&m_value, m_saved, sizeof(T)); }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_value;
    unsigned char m_saved[sizeof(T)];
};

// Counts the project-modified notices while it lives.
struct ModifiedCounter {
    ModifiedCounter();
    ~ModifiedCounter();
    ModifiedCounter(const ModifiedCounter &) = delete;
    ModifiedCounter &operator=(const ModifiedCounter &) = delete;
    int count = 0;
    std::function<void()> previous;
};

// Loads the four Identifiler runs copies times each (ladder first), the size
// standard in dye 4. Throws when a run cannot be read.
void LoadIdentifilerSamples(ClSampleArray &samples, int copies = 1);

// A channels x scans matrix from rows of values.
DynMatrix MakeTraces(const std::vector<std::vector<float>> &rows);
