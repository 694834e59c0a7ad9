#pragma once
// The samples of one project: owned, numbered by position, with their common
// dye count and size-standard dye, loading from run files, sorting, grouping
// and the batch pipeline over them.

#include "model/base/PointerArray.h"
#include "model/sample/Sample.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class ClLocus;
class ClSampleArray;
class ClPanel;
class ClSizeStandard;
struct St_DataProcOption;
struct St_GroupInfo;
struct St_SmxIOData;

// The colour-count question asked when a run of another dye count is loaded:
// (current count, new count) -> the count to load. Without one installed the
// current count stays.
using TColorCountQuestion = std::function<int(int currentCount, int newCount)>;
TColorCountQuestion SetColorCountQuestion(TColorCountQuestion question);

// The SpectruMedix reader's two entries; the linked reader unless replaced.
struct St_SmxReader {
    St_SmxIOData *(*Load)(const char *path) = nullptr;
    void (*Release)(St_SmxIOData *data) = nullptr;
};
St_SmxReader SetSmxReader(const St_SmxReader &reader);

// The file-name group tool of the grouping library over the samples' display
// names (none without samples); its result is not used. A library that cannot
// be bound is reported.
void RunBatchwiseTool(const ClSampleArray *samples);

// Dye names by channel index; "" outside 0 to 4.
const char *DyeName(int dye);

// Shell sorts (gaps n/2, n/4, ... 1); descending is ascending, then reversed.
void SortFloats(float *a, int n, bool ascending);
void SortFloatsWithIndex(float *a, int *index, int n, bool ascending);

// Position (in the given order) of the first of the best third of the scores
// whose score lies within the spread + 1 of their mean; the best score when
// there are fewer than three; -1 for none.
int PickTypicalScore(const std::vector<int> &scores);

class ClSampleArray : public ClPointerArray<ClSample> {
public:
    ClSampleArray() = default;
    ClSampleArray(const ClSampleArray &) = delete;
    ClSampleArray &operator=(const ClSampleArray &) = delete;
    ~ClSampleArray() override;

    ClSample *AddNewSample();
    // Null (and nothing added) when the file cannot be loaded.
    ClSample *LoadSample(const std::string &path, std::string *error = nullptr);
    void DeleteSample(ClSample *sample);

    // Number loaded, 0 when cancelled, -1 for count <= 0. flags[k] is 1 for a
    // loaded file.
    int LoadFiles(const std::vector<std::string> &paths, std::vector<int16_t> &flags);
    // One sample per capillary; 0 when the run cannot be read, has no
    // capillary or does not fit the list (nothing is added then).
    int LoadSpectruMedixRun(const std::string &path);

    int RefreshAlleleLists();
    int GetEnabledSamples(std::vector<ClSample *> &samples) const;
    void ScaleRawChannels(uint8_t stage, const float *factors);
    // The raw layer's data start of every sample from its standard dye.
    void DetectDataStarts();
    void ResetForRun(bool keepAnalyses);
    int Renumber(int first);
    void SortSamples();
    // Negative, zero or positive by the sample-sort settings.
    static int CompareSamples(const ClSample &a, const ClSample &b);
    bool SetGroupInfo(const std::vector<const St_GroupInfo *> &groups);
    // Hands the display names to the grouping library and sorts by the result.
    bool GroupByFileName(bool flag);

    // The batch pipeline.
    int ProcessSamples(const St_DataProcOption &options, int ladderIndex, int analysisType);
    int ProcessNewSamples(const St_DataProcOption &options, int analysisType, const std::vector<ClSample *> &newSamples);
    int CheckCalibration(const St_DataProcOption &options, std::vector<bool> &flags, int alignMethod,
                         const std::vector<ClSample *> *list);
    int CallAlleles(const St_DataProcOption &options, int analysisType, ClLocus *marker, const uint8_t *dyeSelection,
                    const std::vector<ClSample *> *list);
    void NormalizeTraceHeights(const std::vector<bool> &dyeFlags);

    // Ranks the ladder candidates by how well their peaks fit the panel's
    // bins, optionally moving the bins onto them; the best index or -1.
    int FindBestLadder(ClPanel *panel, const std::vector<int> &candidates, bool adjust, int span);
    // Moves each bin to the mean of the ladder peaks in its window; distances
    // receive, per ladder and bin, the peak's distance from the moved bin.
    int AdjustPanelFromLadders(ClPanel *panel, const std::vector<std::vector<int>> &positions,
                               std::vector<std::vector<int>> &distances);
    // A sample whose match score of the standard is typical of the best
    // third, or null (also when cancelled). The samples keep their own size
    // standards.
    ClSample *FindTypicalStandardMatch(const ClSizeStandard &standard, int dye);
    ClSample *FindTypicalStandardMatchQuiet(const ClSizeStandard &standard, int dye);

    // The sample-list block of project files. False on a short or damaged
    // block; the list is then empty.
    bool ReadFromStream(std::istream &stream);
    bool WriteToStream(std::ostream &stream) const;

    int ProcessState = -1; // -1 new, 0 loaded, 3 processed
    int DyeCount = 0;
    int StandardDye = 0;
    std::string SourcePath;
    std::vector<int32_t> LadderRanking;
    // What modules keep for the whole list (their compare sets); reset by
    // ResetForRun and when samples leave the list.
    ClSampleResults Results;

protected:
    void OnAdd(ClSample *item) override;
    void OnRemove(int index, ClSample *item) override;
    void OnClear() override { Results.Reset(); }

private:
    std::vector<int> ChooseAflpDyes() const;
    ClSample *FindTypicalMatch(const ClSizeStandard &standard, int dye, bool quiet);
};
