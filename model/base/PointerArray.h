#pragma once
// ClPointerArray<T>: an ordered array of heap objects that it owns. Whatever is
// put into it is deleted by it. Derived lists override the hooks to keep their
// own state current when elements come and go.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

template <class T>
class ClPointerArray {
public:
    ClPointerArray() = default;

    // A deep copy. The OnAdd calls made while filling reach this class's own
    // (empty) hook, not a derived override.
    ClPointerArray(const ClPointerArray &source) { CopyFrom(source); }

    ClPointerArray &operator=(const ClPointerArray &source)
    {
        CopyFrom(source);
        return *this;
    }

    // Deletes every element; runs only this class's empty OnClear.
    virtual ~ClPointerArray() { Clear(); }

    int GetCount() const { return static_cast<int>(m_items.size()); }

    // Throws std::out_of_range("vector") for an index outside the array.
    T *GetItem(int index) const
    {
        if (static_cast<std::size_t>(index) >= m_items.size())
            throw std::out_of_range("vector");
        return m_items[static_cast<std::size_t>(index)];
    }

    // Index of the first slot holding exactly this pointer, or -1.
    int IndexOf(const T *item) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    // Takes ownership and appends; null is refused (returns null, no hook).
    T *Add(T *item)
    {
        if (!item)
            return nullptr;
        m_items.push_back(item);
        OnAdd(item);
        return item;
    }

    T *New()
    {
        auto item = std::make_unique<T>();
        m_items.push_back(item.get());
        T *added = item.release();
        OnAdd(added);
        return added;
    }

    // Appends a default-constructed element assigned from the source.
    T *AddCopy(const T *source)
    {
        if (!source)
            return nullptr;
        auto item = std::make_unique<T>();
        *item = *source;
        m_items.push_back(item.get());
        T *added = item.release();
        OnAdd(added);
        return added;
    }

    // Clear, then a copy of every source element in order. Copying an array
    // onto itself leaves it unchanged.
    void CopyFrom(const ClPointerArray &source)
    {
        if (&source == this)
            return;
        Clear();
        m_items.reserve(source.m_items.size());
        for (const T *item : source.m_items)
            AddCopy(item);
    }

    // Removes the slot, calls OnRemove with the element still alive, then
    // deletes it. A pointer the array does not hold is left alone.
    void Delete(T *item)
    {
        const int index = IndexOf(item);
        if (index >= 0)
            RemoveAndDelete(static_cast<std::size_t>(index));
    }

    bool DeleteAt(int index)
    {
        if (static_cast<std::size_t>(index) >= m_items.size())
            return false;
        RemoveAndDelete(static_cast<std::size_t>(index));
        return true;
    }

    // Deletes the elements in ascending order, empties the vector, then OnClear.
    void Clear()
    {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            delete m_items[i];
            m_items[i] = nullptr;
        }
        m_items.clear();
        OnClear();
    }

    // The array's own vector, for bulk reading and reordering in place. Never
    // add or remove elements through it.
    std::vector<T *> &GetVector() { return m_items; }
    const std::vector<T *> &GetVector() const { return m_items; }

protected:
    virtual void OnAdd(T *item) {}
    virtual void OnRemove(int index, T *item) {}
    virtual void OnClear() {}

private:
    void RemoveAndDelete(std::size_t index)
    {
        T *item = m_items[index];
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
        std::unique_ptr<T> doomed(item);
        OnRemove(static_cast<int>(index), item);
    }

    std::vector<T *> m_items;
};
