#pragma once
// Small owning arrays that hold the sections of an SCF file.

#include <algorithm>
#include <cstddef>
#include <new>

struct XArray_FailedToCreate {};
struct XArray_FailedToResize {};
struct XArrayRef_Overflow {
    size_t index;
};

// Count, element pointer and checked element access.
template <class T>
class ArrayRef {
public:
    size_t GetCount() const { return m_count; }
    T *GetData() { return m_data; }
    const T *GetData() const { return m_data; }

    T &operator[](size_t index)
    {
        if (index >= m_count)
            throw XArrayRef_Overflow{index};
        return m_data[index];
    }
    const T &operator[](size_t index) const
    {
        if (index >= m_count)
            throw XArrayRef_Overflow{index};
        return m_data[index];
    }

protected:
    ArrayRef() = default;
    ~ArrayRef() = default;
    T *m_data = nullptr;
    size_t m_count = 0;
};

// Owns its elements. New elements (construction with a count, the part a
// resize adds) are value-initialised, so they read as zero until written.
template <class T>
class Array : public ArrayRef<T> {
public:
    Array() = default;
    explicit Array(size_t count)
    {
        if (count == 0)
            return;
        this->m_data = new (std::nothrow) T[count]();
        if (!this->m_data)
            throw XArray_FailedToCreate{};
        this->m_count = count;
    }
    Array(const Array &other) : Array(other.m_count)
    {
        std::copy(other.m_data, other.m_data + other.m_count, this->m_data);
    }
    Array &operator=(const Array &other)
    {
        if (this != &other) {
            if (this->m_count != other.m_count)
                Resize(other.m_count);
            std::copy(other.m_data, other.m_data + other.m_count, this->m_data);
        }
        return *this;
    }
    ~Array() { delete[] this->m_data; }

    void Resize(size_t count)
    {
        if (count == this->m_count)
            return;
        T *data = nullptr;
        if (count > 0) {
            data = new (std::nothrow) T[count]();
            if (!data)
                throw XArray_FailedToResize{};
            std::copy(this->m_data, this->m_data + std::min(count, this->m_count), data);
        }
        delete[] this->m_data;
        this->m_data = data;
        this->m_count = count;
    }
};
