/*
 * Forwards calls to the wavemill exports of the same names and keeps the caller's arrays intact
 * when an export refuses. Guarded first copies the arrays that the export rewrites, then runs it,
 * and writes the copies back if the result equals the refusal code given for that export. The
 * fits, whose inputs are const, take the same path with nothing to copy, and BXRemoveSpike
 * bypasses it. No state outlives a call.
 */
#include "model/wmbind/WavemillBinding.h"

#include "platform/messages/Messages.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace wmbind {

namespace {

// Copies of arrays that an export rewrites in place, put back when it fails.
class ClArrayBackup {
public:
    void Keep(float *array, int32_t count)
    {
        // Null and empty arrays are skipped, so the wrappers can hand over their arguments
        // unchecked and leave it to the export to judge them.
        if (array == nullptr || count <= 0)
            return;
        // If the copy on the next line throws, m_arrays is one entry longer than m_copies. Guarded
        // then returns without calling Restore, which relies on equal lengths.
        m_arrays.push_back(array);
        m_copies.emplace_back(array, array + count);
    }
    void Restore()
    {
        for (size_t i = 0; i < m_arrays.size(); ++i)
            std::copy(m_copies[i].begin(), m_copies[i].end(), m_arrays[i]);
    }

private:
    std::vector<float *> m_arrays;
    std::vector<std::vector<float>> m_copies;
};

// Runs call(); fill(backup) names the arrays the export rewrites in place,
// which are put back when it refuses (its work failed, or its input was
// refused before anything changed).
template <class Fill, class Call>
int32_t Guarded(const char *exportName, int32_t refusal, Fill fill, Call call)
{
    ClArrayBackup backup;
    // Only the copying is inside the try. The export has not run yet at that point, so returning
    // the refusal code here leaves the data as they were.
    try {
        fill(backup);
    } catch (const std::bad_alloc &) {
        ShowError(std::string("The signal library could not run ") + exportName +
                  ": not enough memory. The data were left unchanged.");
        return refusal;
    }
    const int32_t result = call();
    if (result == refusal)
        backup.Restore();
    return result;
}

void KeepNothing(ClArrayBackup &) {}

} // namespace

int32_t FFTSmooth(int32_t count, float *re, float *im, float fraction, int32_t periodic)
{
    return Guarded(
        "FFTSmooth", 0,
        [&](ClArrayBackup &b) {
            b.Keep(re, count);
            b.Keep(im, count);
        },
        [&] { return ::FFTSmooth(count, re, im, fraction, periodic); });
}

int32_t Smooth_FastFFT(int32_t count, float *re, float *im, float fraction, float scale, int32_t mirror)
{
    return Guarded(
        "Smooth_FastFFT", 0,
        [&](ClArrayBackup &b) {
            b.Keep(re, count);
            b.Keep(im, count);
        },
        [&] { return ::Smooth_FastFFT(count, re, im, fraction, scale, mirror); });
}

int32_t BXFrag_BaseLine(float *trace, int32_t count, int32_t start, int32_t window, int32_t unused)
{
    return Guarded(
        "BXFrag_BaseLine", 0, [&](ClArrayBackup &b) { b.Keep(trace, count); },
        [&] { return ::BXFrag_BaseLine(trace, count, start, window, unused); });
}

int32_t BXFrag_RefineMatrix(float **channels, int32_t channelCount, int32_t count, int32_t start,
                            int32_t window, int32_t minHeight, int32_t dyeOrderCheck)
{
    return Guarded(
        "BXFrag_RefineMatrix", 0,
        [&](ClArrayBackup &b) {
            // Every channel is copied, so 4 channels of 10000 floats take 160000 bytes for the
            // length of the call. Keep skips null channel entries.
            if (channels != nullptr)
                for (int32_t c = 0; c < channelCount; ++c)
                    b.Keep(channels[c], count);
        },
        [&] { return ::BXFrag_RefineMatrix(channels, channelCount, count, start, window, minHeight, dyeOrderCheck); });
}

int32_t LineFit_Float(const double *x, const double *y, int32_t count, double *coefficients, int32_t solver)
{
    // Coefficients is not backed up: after a refusal it holds whatever the export left there, so
    // use it only when the result is not 0.
    return Guarded("LineFit_Float", 0, KeepNothing,
                   [&] { return ::LineFit_Float(x, y, count, coefficients, solver); });
}

int32_t QuadraticFit_Float(const double *x, const double *y, int32_t count, double *coefficients,
                           int32_t solver)
{
    return Guarded("QuadraticFit_Float", 0, KeepNothing,
                   [&] { return ::QuadraticFit_Float(x, y, count, coefficients, solver); });
}

int32_t QuadraticFit_Int(const int32_t *x, const int32_t *y, int32_t count, double *coefficients,
                         int32_t solver)
{
    return Guarded("QuadraticFit_Int", 0, KeepNothing,
                   [&] { return ::QuadraticFit_Int(x, y, count, coefficients, solver); });
}

int32_t GaussFit_Float(const double *x, const double *y, int32_t count, double *parameters, double unused1,
                       double unused2)
{
    // The refusal code is -1 here, so a result of 0 is passed on like any other.
    return Guarded("GaussFit_Float", -1, KeepNothing,
                   [&] { return ::GaussFit_Float(x, y, count, parameters, unused1, unused2); });
}

int32_t BXRemoveSpike(float *trace, int32_t count)
{
    // The export puts the trace back itself when its work fails.
    ::BXRemoveSpike(trace, count);
    return 1;
}

} // namespace wmbind
