/*
 * Replaces the element accessors of std::vector with range-checked ones by hiding them, not
 * overriding them, so iterators, data() and calls through a std::vector reference still go
 * unchecked.
 */
#pragma once
// Work arrays of the library: a std::vector whose element access checks the
// index and throws std::out_of_range("vector") outside the array.

#include <cstddef>
#include <stdexcept>
#include <vector>

template <class T>
class ClWorkArray : public std::vector<T> {
public:
    using std::vector<T>::vector;

    T &operator[](std::ptrdiff_t i)
    {
        // The index is signed, so a computed offset such as -1 is caught here before the cast
        // could wrap it; with size 5, 4 passes and 5 throws.
        if (i < 0 || static_cast<std::size_t>(i) >= this->size())
            throw std::out_of_range("vector");
        return std::vector<T>::operator[](static_cast<std::size_t>(i));
    }
    const T &operator[](std::ptrdiff_t i) const
    {
        if (i < 0 || static_cast<std::size_t>(i) >= this->size())
            throw std::out_of_range("vector");
        return std::vector<T>::operator[](static_cast<std::size_t>(i));
    }
    T &back()
    {
        // std::vector leaves back() undefined on an empty array, hence the test first.
        if (this->empty())
            throw std::out_of_range("vector");
        return std::vector<T>::back();
    }
    const T &back() const
    {
        if (this->empty())
            throw std::out_of_range("vector");
        return std::vector<T>::back();
    }
    T &front()
    {
        if (this->empty())
            throw std::out_of_range("vector");
        return std::vector<T>::front();
    }
    const T &front() const
    {
        if (this->empty())
            throw std::out_of_range("vector");
        return std::vector<T>::front();
    }
    // Signed, so on an empty array Count() - 1 is -1, which operator[] refuses.
    int Count() const { return static_cast<int>(this->size()); }
};
