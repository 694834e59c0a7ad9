#pragma once
// A multi-capillary SpectruMedix run held in memory and served through the
// reader's two entries while the object lives.

#include "platform/quillfeed/Quillfeed.h"

#include <vector>

class ClScriptedSmxRun {
public:
    // Value of capillary c, row r, scan s: c * 100000 + r * 1000 + s.
    ClScriptedSmxRun(int capillaries, int rows, int scans, int headerDyes);
    ~ClScriptedSmxRun();
    ClScriptedSmxRun(const ClScriptedSmxRun &) = delete;
    ClScriptedSmxRun &operator=(const ClScriptedSmxRun &) = delete;

    void SetUsableScans(int capillary, int first, int last);
    // A reader that finds no run.
    bool Unreadable = false;
    int Loads = 0;
    int Releases = 0;

private:
    static St_SmxIOData *Load(const char *path);
    static void Release(St_SmxIOData *data);

    St_SmxRunHeader m_header{};
    std::vector<std::vector<float>> m_values;
    std::vector<std::vector<float *>> m_rows;
    std::vector<St_SmxFloatMatrix> m_matrices;
    std::vector<St_SmxCapillaryInfo> m_infos;
    std::vector<St_SmxCapillary> m_capillaries;
    St_SmxIOData m_data{};
};
