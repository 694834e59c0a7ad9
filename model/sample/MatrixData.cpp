#include "model/sample/MatrixData.h"

#include <algorithm>

int ClMatrixData::ScaleChannels(const float *factors, int count)
{
    const int n = std::min(Traces.GetRowCount(), count);
    for (int c = 0; c < n; ++c) {
        float *row = Traces.GetRow(c);
        for (int s = 0; s < Traces.GetColCount(); ++s)
            row[s] *= factors[c];
    }
    return n;
}
