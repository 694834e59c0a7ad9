/*
 * Checks the matrix template ClMatrix and its float wrapper DynMatrix: shape, copying, moving,
 * arithmetic, row operations and inversion. Most tests build a matrix from nested vectors with
 * Make, run one operation and turn the result back with ToRows for an exact comparison. Tests of
 * storage compare row pointers instead, because code that holds such a pointer depends on when the
 * rows are reallocated. Row operations report a refusal by returning false and leave the values
 * alone, while products and inversion throw XMatrixComputeError.
 */
#include "wavemill/Matrix.h"

#include "common/AbifTestTraces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::vector<float>>;

// The width comes from the first row, so the other rows must be at least as long. No rows give a 0
// x 0 matrix.
ClMatrix<float> Make(const Rows &rows)
{
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    ClMatrix<float> m(static_cast<int>(rows.size()), cols);
    for (int i = 0; i < m.GetRowCount(); ++i)
        for (int j = 0; j < cols; ++j)
            m.At(i, j) = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
    return m;
}

// Relies on the values of one row lying next to each other in memory, as it copies the range from
// GetRow(i) on.
Rows ToRows(const ClMatrix<float> &m)
{
    Rows out(static_cast<size_t>(m.GetRowCount()));
    for (int i = 0; i < m.GetRowCount(); ++i)
        out[static_cast<size_t>(i)].assign(m.GetRow(i), m.GetRow(i) + m.GetColCount());
    return out;
}

TEST(MatrixTest, Dimensions)
{
    ClMatrix<float> empty;
    EXPECT_EQ(empty.GetRowCount(), 0);
    EXPECT_EQ(empty.GetColCount(), 0);
    // The row count is kept even when there are no columns to store.
    ClMatrix<float> noCols(3, 0);
    EXPECT_EQ(noCols.GetRowCount(), 3);
    EXPECT_EQ(noCols.GetColCount(), 0);

    DynMatrix dyn;
    EXPECT_EQ(dyn.GetRowCount(), 0);
    dyn.GetMatrix().Resize(5, 10);
    EXPECT_EQ(dyn.GetRowCount(), 5);
    EXPECT_EQ(dyn.GetColCount(), 10);
    dyn.Reset();
    EXPECT_EQ(dyn.GetRowCount(), 0);
    EXPECT_EQ(dyn.GetColCount(), 0);
}

TEST(MatrixTest, FillAndSourceConstructors)
{
    ClMatrix<float> filled(2, 3, 2.5f);
    EXPECT_EQ(ToRows(filled), (Rows{{2.5f, 2.5f, 2.5f}, {2.5f, 2.5f, 2.5f}}));
    ClMatrix<unsigned short> zeros(2, 2, 0);
    EXPECT_EQ(zeros.At(1, 1), 0);
    // Resizing with a fill value drops the old content: no 2.5 survives the change from 2 x 3 to 1
    // x 4.
    filled.Resize(1, 4, 0);
    EXPECT_EQ(ToRows(filled), (Rows{{0, 0, 0, 0}}));

    float r0[] = {1, 2}, r1[] = {3, 4};
    float *source[] = {r0, r1};
    ClMatrix<float> copied(2, 2, source);
    // Changing the source after construction shows that the values were copied and not the row
    // pointers.
    r0[0] = 9;
    EXPECT_EQ(ToRows(copied), (Rows{{1, 2}, {3, 4}}));
}

TEST(MatrixTest, CopiesAreDeep)
{
    ClMatrix<float> big(5, 7, 1.0f);
    const ClMatrix<float> small = Make({{1, 2}, {3, 4}});
    big = small;
    EXPECT_EQ(ToRows(big), ToRows(small));
    big.At(0, 0) = 100;
    EXPECT_EQ(small.At(0, 0), 1);

    ClMatrix<float> same(2, 2, 9.0f);
    // Remembers the address of row 1 to show that assigning a matrix of the same shape does not
    // reallocate, so row pointers taken earlier stay valid.
    const float *const storage = same.GetRow(1);
    same = small; // same shape: every value overwritten in the same storage
    EXPECT_EQ(ToRows(same), ToRows(small));
    EXPECT_EQ(same.GetRow(1), storage);

    // The alias names the same object, so this is a self-assignment. It must not free the rows
    // before copying from them.
    ClMatrix<float> &alias = big;
    big = alias;
    EXPECT_EQ(ToRows(big), (Rows{{100, 2}, {3, 4}}));

    DynMatrix a;
    a.GetMatrix() = small;
    DynMatrix b(a);
    b.At(1, 1) = -1;
    EXPECT_EQ(a.At(1, 1), 4);
    DynMatrix c;
    c = b;
    EXPECT_EQ(c.At(1, 1), -1);
    EXPECT_NE(c.GetData(), b.GetData());
}

TEST(MatrixTest, MovesHandOverTheRowsAndLeaveTheSourceEmpty)
{
    ClMatrix<float> source = Make({{1, 2}, {3, 4}});
    // A move passes on the row storage itself, so this pointer must turn up unchanged in each new
    // owner. The source ends as 0 x 0 with null data and can be assigned to again.
    const float *row = source.GetRow(1);
    ClMatrix<float> moved(std::move(source));
    EXPECT_EQ(moved.GetRow(1), row);
    EXPECT_EQ(ToRows(moved), (Rows{{1, 2}, {3, 4}}));
    EXPECT_EQ(source.GetRowCount(), 0);
    EXPECT_EQ(source.GetColCount(), 0);
    EXPECT_EQ(source.GetData(), nullptr);

    ClMatrix<float> target(5, 7, 1.0f);
    target = std::move(moved);
    EXPECT_EQ(target.GetRow(1), row);
    EXPECT_EQ(moved.GetRowCount(), 0);
    // Moving a matrix onto itself must keep its content. Emptying the source after the transfer,
    // without a check for this case, would lose it.
    ClMatrix<float> &alias = target;
    target = std::move(alias);
    EXPECT_EQ(ToRows(target), (Rows{{1, 2}, {3, 4}}));

    source = target; // an emptied matrix takes a copy again
    EXPECT_EQ(ToRows(source), ToRows(target));

    DynMatrix a;
    a.GetMatrix() = std::move(target);
    DynMatrix b(std::move(a));
    EXPECT_EQ(b.GetRow(1), row);
    EXPECT_EQ(a.GetRowCount(), 0);
}

TEST(MatrixTest, Product)
{
    const ClMatrix<float> a = Make({{1, 2, 3}, {4, 5, 6}});
    // The last column is all ones, so it sums each row of a: 1 + 2 + 3 = 6 and 4 + 5 + 6 = 15.
    const ClMatrix<float> b = Make({{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}});
    EXPECT_EQ(ToRows(a * b), (Rows{{1, 2, 3, 6}, {4, 5, 6, 15}}));
    // 2 x 3 times 2 x 3 does not match: three columns on the left against two rows on the right.
    EXPECT_THROW(a * a, XMatrixComputeError);

    // Each element is a sum of no terms, so the 2 x 4 result must be set to zero and not left
    // uninitialised.
    const ClMatrix<float> c = ClMatrix<float>(2, 0) * ClMatrix<float>(0, 4);
    EXPECT_EQ(ToRows(c), (Rows{{0, 0, 0, 0}, {0, 0, 0, 0}}));
}

TEST(MatrixTest, ScaleAndTranspose)
{
    ClMatrix<float> m = Make({{2, 4, 6}, {-8, 1, 0}});
    m *= 0.5f;
    EXPECT_EQ(ToRows(m), (Rows{{1, 2, 3}, {-4, 0.5f, 0}}));
    EXPECT_EQ(ToRows(m.Transpose()), (Rows{{1, -4}, {2, 0.5f}, {3, 0}}));
}

TEST(MatrixTest, RowOperations)
{
    // The pivot of row i is the element (i, i). Row 0 is divided by 2; row 1 has a 0 there and is
    // refused, although its last value is 1.
    ClMatrix<float> m = Make({{2, 4, 6}, {0, 0, 1}});
    EXPECT_TRUE(m.DivideRowByPivot(0));
    EXPECT_EQ(ToRows(m)[0], (std::vector<float>{1, 2, 3}));
    EXPECT_FALSE(m.DivideRowByPivot(1));
    EXPECT_EQ(ToRows(m)[1], (std::vector<float>{0, 0, 1}));

    // A NaN compares unequal to zero, so a plain test for zero would let it through and spread NaN
    // over the row.
    ClMatrix<float> nanPivot = Make({{std::numeric_limits<float>::quiet_NaN(), 1}});
    EXPECT_FALSE(nanPivot.DivideRowByPivot(0));
    EXPECT_EQ(nanPivot.At(0, 1), 1);

    // Row 1 loses 4 / 2 = 2 times row 0, so {4, 6} becomes {0, 4}. With a zero in the pivot place
    // there is no factor, and both rows stay as they are.
    ClMatrix<float> e = Make({{2, 1}, {4, 6}});
    EXPECT_TRUE(e.EliminateRow(1, 0));
    EXPECT_EQ(ToRows(e), (Rows{{2, 1}, {0, 4}}));
    ClMatrix<float> z = Make({{0, 1}, {4, 6}});
    EXPECT_FALSE(z.EliminateRow(1, 0));
    EXPECT_EQ(ToRows(z), (Rows{{0, 1}, {4, 6}}));
}

TEST(MatrixTest, SwapRows)
{
    struct Case {
        int a, b;
        bool ok;
    };
    // Swapping a row with itself returns false, just like an index out of range.
    const Case cases[] = {{0, 2, true}, {2, 0, true}, {1, 1, false}, {-1, 0, false}, {0, 3, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        ClMatrix<float> m = Make({{0}, {1}, {2}});
        EXPECT_EQ(m.SwapRows(c.a, c.b), c.ok);
        // Each row holds its own starting index, so after the swap place a must contain the value
        // b.
        if (c.ok)
            EXPECT_EQ(m.At(c.a, 0), c.b);
        else
            EXPECT_EQ(ToRows(m), (Rows{{0}, {1}, {2}}));
    }
}

TEST(MatrixTest, ReorderRows)
{
    struct Case {
        std::vector<int> table;
        bool ok;
        std::vector<float> result; // first column after the call
    };
    // Entry i says where row i goes. With {3, 0, 2, 1} row 0 goes to place 3, row 1 to 0, row 2
    // stays and row 3 goes to 1, so the first column reads 1, 3, 2, 0. Once negative entries have
    // been replaced by their own index, each place must be filled exactly once; otherwise nothing
    // moves.
    const Case cases[] = {
        {{3, 0, 2, 1}, true, {1, 3, 2, 0}},     // MegaBACE order: (A,B,C,D) -> (B,D,C,A)
        {{0, 1, 2, 3}, true, {0, 1, 2, 3}},
        {{-1, 2, 1, -5}, true, {0, 2, 1, 3}},   // negative entries keep their row
        {{1, 0, 3, 2}, true, {1, 0, 3, 2}},
        {{3, 0, 2, 1, 4}, false, {0, 1, 2, 3}}, // wrong entry count
        {{3, 0, 2}, false, {0, 1, 2, 3}},
        {{4, 0, 2, 1}, false, {0, 1, 2, 3}},    // destination outside the matrix
        {{1, 1, 2, 3}, false, {0, 1, 2, 3}},    // row 0 leaves, nobody fills place 0
        {{2, 2, 0, 3}, false, {0, 1, 2, 3}},    // two rows sent to one place
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.table));
        ClMatrix<float> m = Make({{0, 10}, {1, 11}, {2, 12}, {3, 13}});
        // The array of row pointers must stay at the same address, so a caller may hold on to it
        // across the call. The second column is the first plus 10, which shows that whole rows
        // move.
        float *const *before = m.GetData();
        EXPECT_EQ(m.ReorderRows(c.table.data(), static_cast<int>(c.table.size())), c.ok);
        EXPECT_EQ(m.GetData(), before);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m.At(i, 0), c.result[static_cast<size_t>(i)]);
            EXPECT_EQ(m.At(i, 1), c.result[static_cast<size_t>(i)] + 10);
        }
    }
    ClMatrix<float> m(2, 1, 0.0f);
    EXPECT_FALSE(m.ReorderRows(nullptr, 2));
}

TEST(MatrixTest, ReorderRowsMovesRealTraces)
{
    const St_AbifTestRun run = LoadAbifTestRun(TestDataPath("runs/identifiler/Identifiler LADDER.fsa"));
    ASSERT_EQ(run.channels.size(), 5u);
    const int scans = static_cast<int>(run.channels[0].size());
    DynMatrix traces;
    traces.GetMatrix().Resize(5, scans);
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < scans; ++s)
            traces.At(c, s) = run.channels[static_cast<size_t>(c)][static_cast<size_t>(s)];
    // Row 0 goes to the end and the others move up by one. The loop below therefore looks for
    // channel c in row order[c].
    const int order[] = {4, 0, 1, 2, 3};
    ASSERT_TRUE(traces.GetMatrix().ReorderRows(order, 5));
    for (int c = 0; c < 5; ++c)
        for (int s = 0; s < scans; s += 97)
            ASSERT_EQ(traces.At(order[c], s), run.channels[static_cast<size_t>(c)][static_cast<size_t>(s)]);
}

// The ASSERT leaves only this helper, so the calling test carries on after it. Rows of expected
// must be at least as long as those of actual.
void ExpectNear(const Rows &actual, const Rows &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        for (size_t j = 0; j < actual[i].size(); ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], 1e-5) << i << "," << j;
}

TEST(MatrixTest, InvertMatrix)
{
    struct Case {
        Rows a;
        Rows inverse;
    };
    // The first two have a zero as first pivot, so they need a row exchange. For {{4, 7}, {2, 6}}
    // the determinant is 24 - 14 = 10, which gives {{6, -7}, {-2, 4}} / 10. The last case lists no
    // inverse and is checked just through the product.
    const Case cases[] = {
        {{{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}},
        {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{{2, 0}, {0, 4}}, {{0.5f, 0}, {0, 0.25f}}},
        {{{4, 7}, {2, 6}}, {{0.6f, -0.7f}, {-0.2f, 0.4f}}},
        {{{1, 0.05f, 0.01f}, {0.2f, 1, 0.03f}, {0, 0.1f, 1}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.a));
        const ClMatrix<float> a = Make(c.a);
        const ClMatrix<float> inv = InvertMatrix(a);
        EXPECT_EQ(ToRows(a), c.a);
        if (!c.inverse.empty())
            ExpectNear(ToRows(inv), c.inverse);
        const Rows product = ToRows(a * inv);
        Rows identity(c.a.size(), std::vector<float>(c.a.size(), 0));
        for (size_t i = 0; i < identity.size(); ++i)
            identity[i][i] = 1;
        ExpectNear(product, identity);
    }
}

TEST(MatrixTest, InvertMatrixRefusesSingularAndNonSquare)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // {{1, 2}, {2, 4}} shows its singularity only after elimination, when the second row becomes
    // zeros. In the last case no usable pivot is left, as the whole first column is NaN.
    const Rows cases[] = {
        {{0, 1}, {0, 1}},
        {{1, 2}, {2, 4}},
        {{0, 0}, {0, 0}},
        {{1, 2, 3}, {4, 5, 6}},
        {{nan, 1}, {nan, 2}},
    };
    for (const Rows &rows : cases) {
        SCOPED_TRACE(testing::PrintToString(rows));
        const ClMatrix<float> a = Make(rows);
        EXPECT_THROW(InvertMatrix(a), XMatrixComputeError);
    }
}

} // namespace
