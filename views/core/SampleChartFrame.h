#pragma once
// The chart of one sample's traces at one processing stage: X is the scan for
// raw data and the size in base pairs (ten points per base pair) after sizing,
// X runs along the top axis, the Y fit keeps a top of at least 200, and the
// saturated peaks are marked. The Qt frame adds the title bar through the hooks.

#include "views/core/ParentChartFrame.h"

#include <cstdint>
#include <string>

class ClSample;

class TSampleChartFrame : public TParentChartFrame {
public:
    TSampleChartFrame(IChartSurface &surface, int8_t stage);

    double GetXValue(int scan) const override;
    bool CalcYRange(int &yMin, int &yMax) override;
    void GetXRange(float &from, float &to) override;
    // The sample (null: the shared empty sample); always true.
    bool SetData(ClSample *sample) override;
    void ClearData() override;
    void UpdateView() override;
    void ShowMousePosition(const std::string &text) override;
    void SetActive(bool active) override;
    ClSample *GetData() const override { return m_sample; }

    ClSample *GetSample() const { return m_sample; }
    int8_t GetStage() const { return m_stage; }
    void UpdateSaturationMarks();

    // Title bar texts: the display name with prefixes (also the hint), the
    // sample name, the mouse read-out; and whether the chart is the active one.
    const std::string &FileTitle() const { return m_fileTitle; }
    const std::string &NameTitle() const { return m_nameTitle; }
    const std::string &MouseText() const { return m_mouseText; }
    bool IsActive() const { return m_active; }

protected:
    // Called after the titles, the read-out or the active state changed.
    virtual void TitleChanged() {}

private:
    int8_t m_stage;
    ClSample *m_sample = nullptr;
    std::string m_fileTitle;
    std::string m_nameTitle;
    std::string m_mouseText;
    bool m_active = false;
};
