#pragma once
// Dense two-dimensional matrices held as a table of separately allocated rows,
// so that one row is a plain array and the row table is an array of channel
// pointers. Header-only and free of other project headers: the wavemill
// library compiles the same template. Defining PLEXO_MATRIX_CHECKED_AT makes
// At() check its indices and throw XMatrixComputeError.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

// Arithmetic that cannot be carried out. Carries no data.
class XMatrixComputeError {};

template <class T>
class ClMatrix {
public:
    // Copies source[i][j] into (i, j) when source is not null; the elements are
    // left uninitialised otherwise.
    ClMatrix(int rows = 0, int cols = 0, T *const *source = nullptr)
    {
        Allocate(rows, cols);
        if (source)
            for (int i = 0; i < m_rows; ++i)
                for (int j = 0; j < m_cols; ++j)
                    m_data[i][j] = source[i][j];
    }

    // Sets every element to the value (any arithmetic type, so that a literal
    // 0 means the value and not a null source).
    template <class V, std::enable_if_t<std::is_arithmetic_v<V>, int> = 0>
    ClMatrix(int rows, int cols, V value)
    {
        Allocate(rows, cols);
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < m_cols; ++j)
                m_data[i][j] = static_cast<T>(value);
    }

    ClMatrix(const ClMatrix &other) : ClMatrix(other.m_rows, other.m_cols, other.m_data) {}

    // Takes over the storage; the source is left empty (0 x 0).
    ClMatrix(ClMatrix &&other) noexcept : m_data(other.m_data), m_rows(other.m_rows), m_cols(other.m_cols)
    {
        other.m_data = nullptr;
        other.m_rows = 0;
        other.m_cols = 0;
    }

    ~ClMatrix() { Release(); }

    ClMatrix &operator=(ClMatrix &&other) noexcept
    {
        if (&other == this)
            return *this;
        Release();
        m_data = other.m_data;
        m_rows = other.m_rows;
        m_cols = other.m_cols;
        other.m_data = nullptr;
        other.m_rows = 0;
        other.m_cols = 0;
        return *this;
    }

    ClMatrix &operator=(const ClMatrix &other)
    {
        if (&other == this)
            return *this;
        if (other.m_rows != m_rows || other.m_cols != m_cols)
            Resize(other.m_rows, other.m_cols); // same shape: the storage is reused
        for (int i = 0; i < m_rows; ++i)
            std::copy(other.m_data[i], other.m_data[i] + m_cols, m_data[i]);
        return *this;
    }

    // Releases the storage and allocates rows by cols; the old contents are
    // lost, also when the dimensions do not change.
    void Resize(int rows, int cols)
    {
        Release();
        Allocate(rows, cols);
    }

    // Resize, then every element set to the value.
    template <class V, std::enable_if_t<std::is_arithmetic_v<V>, int> = 0>
    void Resize(int rows, int cols, V value)
    {
        Resize(rows, cols);
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < m_cols; ++j)
                m_data[i][j] = static_cast<T>(value);
    }

    int GetRowCount() const { return m_rows; }
    int GetColCount() const { return m_cols; }

    T *GetRow(int row) { return m_data[row]; }
    const T *GetRow(int row) const { return m_data[row]; }

    T &At(int row, int col)
    {
        CheckIndex(row, col);
        return m_data[row][col];
    }
    const T &At(int row, int col) const
    {
        CheckIndex(row, col);
        return m_data[row][col];
    }

    // The row table; valid until the next Resize, assignment or destruction.
    T **GetData() { return m_data; }
    T *const *GetData() const { return m_data; }

    // The product this by b; throws XMatrixComputeError when the inner
    // dimensions differ. The running sum is held in T.
    ClMatrix operator*(const ClMatrix &b) const
    {
        if (m_cols != b.m_rows)
            throw XMatrixComputeError();
        ClMatrix c(m_rows, b.m_cols);
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < b.m_cols; ++j) {
                c.m_data[i][j] = T(0);
                for (int k = 0; k < m_cols; ++k)
                    c.m_data[i][j] = c.m_data[i][j] + m_data[i][k] * b.m_data[k][j];
            }
        return c;
    }

    ClMatrix &operator*=(const T &factor)
    {
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < m_cols; ++j)
                m_data[i][j] *= factor;
        return *this;
    }

    ClMatrix Transpose() const
    {
        ClMatrix t(m_cols, m_rows);
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < m_cols; ++j)
                t.m_data[j][i] = m_data[i][j];
        return t;
    }

    // Exchanges two distinct rows inside the matrix.
    bool SwapRows(int a, int b)
    {
        if (a < 0 || a >= m_rows || b < 0 || b >= m_rows || a == b)
            return false;
        T *row = m_data[a];
        m_data[a] = m_data[b];
        m_data[b] = row;
        return true;
    }

    // Divides row r by its diagonal element; false for a zero (or NaN) pivot.
    bool DivideRowByPivot(int r)
    {
        const T pivot = m_data[r][r];
        if (IsZero(pivot))
            return false;
        for (int c = 0; c < m_cols; ++c)
            m_data[r][c] = m_data[r][c] / pivot;
        return true;
    }

    // Subtracts the multiple of row q that clears element (r, q).
    bool EliminateRow(int r, int q)
    {
        if (IsZero(m_data[q][q]))
            return false;
        const T factor = m_data[r][q] / m_data[q][q];
        for (int c = 0; c < m_cols; ++c)
            m_data[r][c] = m_data[r][c] - m_data[q][c] * factor;
        return true;
    }

    // Moves row i to place destination[i]; a negative entry or one equal to i
    // keeps the row. False, with nothing changed, when n differs from the row
    // count or the moves do not form a permutation of the rows.
    bool ReorderRows(const int *destination, int n)
    {
        if (n != m_rows || (n > 0 && !destination))
            return false;
        const auto count = static_cast<std::size_t>(n);
        std::vector<int> sourceOf(count);
        std::vector<bool> taken(count, false);
        for (int p = 0; p < n; ++p)
            sourceOf[static_cast<std::size_t>(p)] = p;
        for (int i = 0; i < n; ++i) {
            const int d = destination[i];
            if (d < 0 || d == i)
                continue;
            if (d >= n || taken[static_cast<std::size_t>(d)])
                return false;
            taken[static_cast<std::size_t>(d)] = true;
            sourceOf[static_cast<std::size_t>(d)] = i;
        }
        std::vector<bool> used(count, false);
        for (int s : sourceOf) {
            if (used[static_cast<std::size_t>(s)])
                return false;
            used[static_cast<std::size_t>(s)] = true;
        }
        std::vector<T *> old(m_data, m_data + n);
        for (std::size_t p = 0; p < count; ++p)
            m_data[p] = old[static_cast<std::size_t>(sourceOf[p])];
        return true;
    }

    static bool IsZero(const T &v)
    {
        if constexpr (std::is_floating_point_v<T>)
            return v == T(0) || std::isnan(v);
        else
            return v == T(0);
    }

private:
    void Allocate(int rows, int cols)
    {
        m_data = new T *[static_cast<std::size_t>(rows)];
        int made = 0;
        try {
            for (; made < rows; ++made)
                m_data[made] = new T[static_cast<std::size_t>(cols)];
        } catch (...) {
            for (int i = 0; i < made; ++i)
                delete[] m_data[i];
            delete[] m_data;
            m_data = nullptr;
            m_rows = 0;
            m_cols = 0;
            throw;
        }
        m_rows = rows;
        m_cols = cols;
    }

    void Release()
    {
        for (int i = 0; i < m_rows; ++i)
            delete[] m_data[i];
        delete[] m_data;
        m_data = nullptr;
        m_rows = 0;
        m_cols = 0;
    }

    void CheckIndex(int row, int col) const
    {
#ifdef PLEXO_MATRIX_CHECKED_AT
        if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
            throw XMatrixComputeError();
#endif
    }

    T **m_data = nullptr;
    int m_rows = 0;
    int m_cols = 0;
};

// Gauss-Jordan inverse of a square matrix. Throws XMatrixComputeError when the
// matrix is not square or no usable pivot is found; never changes a.
template <class T>
ClMatrix<T> InvertMatrix(const ClMatrix<T> &a)
{
    const int n = a.GetRowCount();
    if (a.GetColCount() != n)
        throw XMatrixComputeError();
    ClMatrix<T> work(n, 2 * n, T(0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            work.At(i, j) = a.At(i, j);
        work.At(i, n + i) = T(1);
    }
    for (int j = 0; j < n; ++j) {
        if (ClMatrix<T>::IsZero(work.At(j, j))) {
            int k = j + 1;
            while (k < n && ClMatrix<T>::IsZero(work.At(k, j)))
                ++k;
            if (k == n)
                throw XMatrixComputeError();
            work.SwapRows(j, k);
        }
        work.DivideRowByPivot(j);
        for (int m = 0; m < n; ++m)
            if (m != j && !ClMatrix<T>::IsZero(work.At(m, j)))
                work.EliminateRow(m, j);
    }
    ClMatrix<T> inverse(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            inverse.At(i, j) = work.At(i, n + j);
    return inverse;
}

// The trace matrix of one sample layer: one row per dye channel, one column
// per scan point.
class DynMatrix {
public:
    DynMatrix() = default;
    DynMatrix(const DynMatrix &) = default;
    DynMatrix &operator=(const DynMatrix &) = default;
    DynMatrix(DynMatrix &&) noexcept = default;
    DynMatrix &operator=(DynMatrix &&) noexcept = default;
    virtual ~DynMatrix() = default;

    ClMatrix<float> &GetMatrix() { return m_matrix; }
    const ClMatrix<float> &GetMatrix() const { return m_matrix; }
    int GetRowCount() const { return m_matrix.GetRowCount(); }
    int GetColCount() const { return m_matrix.GetColCount(); }
    float &At(int channel, int scan) { return m_matrix.At(channel, scan); }
    const float &At(int channel, int scan) const { return m_matrix.At(channel, scan); }
    float *GetRow(int channel) { return m_matrix.GetRow(channel); }
    const float *GetRow(int channel) const { return m_matrix.GetRow(channel); }
    float **GetData() { return m_matrix.GetData(); }
    void Reset() { m_matrix.Resize(0, 0); }

private:
    ClMatrix<float> m_matrix;
};
