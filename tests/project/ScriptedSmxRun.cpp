/*
 * Serves an invented run from memory in place of a file. The constructor builds the traces, links
 * them by pointer into one data block and installs the reader functions. These take no object, so
 * they reach the current one through g_run, which allows one run at a time.
 */
#include "ScriptedSmxRun.h"

#include "app/project/SampleArray.h"

namespace {
ClScriptedSmxRun *g_run = nullptr;
}

ClScriptedSmxRun::ClScriptedSmxRun(int capillaries, int rows, int scans, int headerDyes)
{
    m_header.CapillaryCount = capillaries;
    m_header.DyeCount = headerDyes;
    m_header.ScanCount = scans;
    m_values.resize(static_cast<std::size_t>(capillaries * rows));
    m_rows.resize(static_cast<std::size_t>(capillaries));
    m_matrices.resize(static_cast<std::size_t>(capillaries));
    m_infos.resize(static_cast<std::size_t>(capillaries));
    m_capillaries.resize(static_cast<std::size_t>(capillaries));
    for (int c = 0; c < capillaries; ++c) {
        for (int r = 0; r < rows; ++r) {
            std::vector<float> &row = m_values[static_cast<std::size_t>(c * rows + r)];
            // Each value tells its place: capillary 2, row 1, scan 5 holds 201005. The row is
            // filled completely before data() is taken, since growth could move it.
            for (int s = 0; s < scans; ++s)
                row.push_back(static_cast<float>(c * 100000 + r * 1000 + s));
            m_rows[c].push_back(row.data());
        }
        m_matrices[c] = St_SmxFloatMatrix{m_rows[c].data(), rows, scans};
        m_infos[c].FirstScan = 10;
        m_infos[c].LastScan = scans - 10;
        m_capillaries[c].Traces = &m_matrices[c];
        m_capillaries[c].Info = &m_infos[c];
    }
    m_data.Header = &m_header;
    m_data.Capillaries = m_capillaries.data();
    g_run = this;
    SetSmxReader(St_SmxReader{Load, Release});
}

ClScriptedSmxRun::~ClScriptedSmxRun()
{
    SetSmxReader(St_SmxReader{});
    g_run = nullptr;
}

void ClScriptedSmxRun::SetUsableScans(int capillary, int first, int last)
{
    m_infos[capillary].FirstScan = first;
    m_infos[capillary].LastScan = last;
}

St_SmxIOData *ClScriptedSmxRun::Load(const char *)
{
    // Counted before the Unreadable test, so refused loads are included.
    ++g_run->Loads;
    return g_run->Unreadable ? nullptr : &g_run->m_data;
}

void ClScriptedSmxRun::Release(St_SmxIOData *)
{
    ++g_run->Releases;
}
