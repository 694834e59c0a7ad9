#pragma once
// The base of every report's settings record.

#include <string>

struct St_ReportSettings {
    bool Vertical = false; // transposed: samples run across the columns
    int Style = 0;         // the report style index

    St_ReportSettings() = default;
    St_ReportSettings(const St_ReportSettings &) = default;
    St_ReportSettings &operator=(const St_ReportSettings &) = default;
    virtual ~St_ReportSettings() = default;

    virtual std::string GetStyleName() const { return "Base Report"; }
};
