// Built into its own program with PLEXO_MATRIX_CHECKED_AT, as in the wavemill library.
#include "wavemill/Matrix.h"

#include <gtest/gtest.h>

namespace {

TEST(MatrixCheckedTest, AtOutsideTheMatrixThrows)
{
    struct Case {
        int row, col;
        bool inside;
    };
    const Case cases[] = {{0, 0, true}, {1, 2, true}, {-1, 0, false}, {0, 3, false}, {2, 0, false}, {0, -1, false}};
    ClMatrix<double> m(2, 3, 1.5);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.col);
        if (c.inside)
            EXPECT_EQ(m.At(c.row, c.col), 1.5);
        else
            EXPECT_THROW(m.At(c.row, c.col), XMatrixComputeError);
    }
}

} // namespace
