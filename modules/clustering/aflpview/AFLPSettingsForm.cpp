/*
 * Moves the AFLP cluster options into editable dialog state and back. FromOption turns the numbers
 * into texts and button flags, lets MeasureClicked settle the buttons and lists the panel's loci.
 * CopyTo parses the texts without catching a failure, so FirstInvalidField should return -1 before
 * it is called.
 */
#include "modules/clustering/aflpview/AFLPSettingsForm.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakRecords.h"
#include "panels/model/Panel.h"

#include <exception>

St_AFLPSettingsForm St_AFLPSettingsForm::FromOption(St_AFLPClusterOption &option)
{
    St_AFLPSettingsForm form;
    form.blockRule = option.byBlockNumber != 0;
    form.blockText = std::to_string(option.blockNumber);
    form.similarityText = FloatToText(option.minSimilarity, 3);
    form.dissimilarity = option.isDissimilarity != 0;
    form.sameGenotype = option.measure == 0;
    form.pearson = option.measure == 1;
    form.euclidean = option.measure == 2;
    form.MeasureClicked();
    form.linkage = option.linkage;
    form.bySimilarity = option.bySimilarity != 0;
    form.reportMeasure = option.reportMeasure;
    if (option.panel != nullptr) {
        const int loci = option.panel->Loci.GetCount();
        if (option.markerSelected.size() != size_t(loci))
            option.markerSelected.assign(size_t(loci), true);
        // The outer loop over the dyes groups the rows by dye, while m stays the locus's index in
        // the panel. A locus whose DyeIndex is outside 0 to AFLPDyeCount - 1 gets no row, and
        // CopyTo leaves its flag as it was.
        for (int dye = 0; dye < AFLPDyeCount; ++dye)
            for (int m = 0; m < loci; ++m) {
                const ClLocus *locus = option.panel->Loci.GetItem(m);
                if (locus->DyeIndex == dye)
                    form.markers.push_back(
                        {m, dye, DyeNames[dye], locus->GetMarkerTitle(), bool(option.markerSelected[size_t(m)])});
            }
    }
    return form;
}

void St_AFLPSettingsForm::MeasureClicked()
{
    // A record with measure 2 sets neither similarity button. Pearson is filled in, so CopyTo
    // writes measure 1 if dissimilarity is then turned off.
    if (!pearson && !sameGenotype)
        pearson = true;
    euclidean = true;
}

std::string St_AFLPSettingsForm::ThresholdCaption() const
{
    if (!dissimilarity)
        return sameGenotype ? "Min Percentage" : "Min Correlation";
    return "Max Distance";
}

int St_AFLPSettingsForm::FirstInvalidField() const
{
    try {
        if (TextToInt(blockText) <= 0)
            return 0;
    } catch (const std::exception &) {
        return 0;
    }
    try {
        // The tolerance accepts a zero that parses slightly negative: -0.0000005 passes, -0.001
        // does not.
        if (TextToFloat(similarityText.c_str()) < -0.000001)
            return 1;
    } catch (const std::exception &) {
        return 1;
    }
    return -1;
}

void St_AFLPSettingsForm::CopyTo(St_AFLPClusterOption &option) const
{
    option.byBlockNumber = blockRule ? 1 : 0;
    option.blockNumber = TextToInt(blockText);
    option.minSimilarity = float(TextToFloat(similarityText.c_str()));
    option.linkage = linkage;
    if (!dissimilarity) {
        option.isDissimilarity = 0;
        option.measure = sameGenotype ? 0 : 1;
    } else {
        option.isDissimilarity = 1;
        option.measure = 2;
    }
    // Cleared first, then set again by the checked rows: one checked marker is enough to show its
    // dye.
    for (uint8_t &shown : option.dyeShown)
        shown = 0;
    for (const St_AFLPMarkerRow &row : markers) {
        if (size_t(row.locus) < option.markerSelected.size())
            option.markerSelected[size_t(row.locus)] = row.checked;
        if (row.checked)
            option.dyeShown[row.dye] = 1;
    }
    option.bySimilarity = bySimilarity ? 1 : 0;
    option.reportMeasure = reportMeasure;
}
