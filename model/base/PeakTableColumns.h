#pragma once
// The columns of the peak tables, shared by the peak records and the settings
// store that keeps their visibility.

enum En_PeakTableColumn {
    ptcDye = 0,
    ptcSize,
    ptcHeight,
    ptcHtRatio,
    ptcArea,
    ptcArRatio,
    ptcMarker,
    ptcAllele,
    ptcDifference,
    ptcQuality,
    ptcScore,
    ptcStart,
    ptcEnd,
    ptcComments,
    ptcQualityReasons,
};
inline constexpr int PeakTableColumnCount = 15;
