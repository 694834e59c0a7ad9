/*
 * Keeps the samples of one project and fills the list from single files, batches of files or
 * SpectruMedix runs. Additions and removals go through hooks that renumber samples by position;
 * removals also reset the list-wide results. Batch loading may read files on workers, but it
 * changes the list on the calling thread in the order given, holding the files it keeps to one dye
 * count. Grouping passes display names to a library bound at run time, stores the groups it
 * returns and then sorts, and each sort ends in renumbering.
 */
#include "app/project/SampleArray.h"

#include "settings/FragConfig.h"
#include "app/project/DynamicDLL.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleRun.h"
#include "app/project/SampleSteps.h"
#include "model/base/PeakSites.h"
#include "platform/batchwise/GroupInfo.h"
#include "platform/batchwise/Batchwise.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "platform/quillfeed/Quillfeed.h"
#include "platform/workers/WorkerPool.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

TColorCountQuestion &ColorQuestion()
{
    static TColorCountQuestion question;
    return question;
}

St_SmxReader &SmxReader()
{
    static St_SmxReader reader{SmxLoadFile, ReleaseSmxIOData};
    return reader;
}

std::string FileNameOf(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

std::string WithoutCharacters(std::string text, const std::string &characters)
{
    std::erase_if(text, [&](char c) { return characters.find(c) != std::string::npos; });
    return text;
}

// Compares byte by byte, and the first difference decides. When one text is the start of the
// other, the shorter comes first: "ab" against "abc" gives -1.
int CompareTexts(const std::string &a, const std::string &b, bool caseSensitive)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The cast keeps bytes above 127 positive. std::tolower requires this, as a negative value
        // other than EOF is undefined behaviour there.
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        if (!caseSensitive) {
            ca = std::tolower(ca);
            cb = std::tolower(cb);
        }
        if (ca != cb)
            return ca - cb;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

TColorCountQuestion SetColorCountQuestion(TColorCountQuestion question)
{
    TColorCountQuestion previous = std::move(ColorQuestion());
    ColorQuestion() = std::move(question);
    return previous;
}

St_SmxReader SetSmxReader(const St_SmxReader &reader)
{
    const St_SmxReader previous = SmxReader();
    // The pair is taken only when both entries are set, so that data loaded by one reader is not
    // released by another. A default St_SmxReader therefore brings the linked reader back.
    SmxReader() = reader.Load && reader.Release ? reader : St_SmxReader{SmxLoadFile, ReleaseSmxIOData};
    return previous;
}

const char *DyeName(int dye)
{
    static const char *const names[5] = {"Blue", "Green", "Yellow", "Red", "Orange"};
    return dye >= 0 && dye < 5 ? names[dye] : "";
}

void SortFloatsWithIndex(float *a, int *index, int n, bool ascending)
{
    if (a && n > 0)
        ShellSortWithIndex(a, index, n, ascending);
}

void SortFloats(float *a, int n, bool ascending)
{
    SortFloatsWithIndex(a, nullptr, n, ascending);
}

// Results is emptied while the samples still exist. Clear has to run here too: once this
// destructor ends, virtual calls from the base no longer reach this class's OnRemove and OnClear.
ClSampleArray::~ClSampleArray()
{
    Results.Clear();
    Clear();
}

void ClSampleArray::OnAdd(ClSample *)
{
    Renumber(GetCount() - 1);
}

// Samples before index keep their numbers and those after it have moved down one place, so
// numbering resumes at index: with the third of five removed, positions 2 and 3 are renumbered.
void ClSampleArray::OnRemove(int index, ClSample *)
{
    Results.Reset();
    Renumber(index);
}

ClSample *ClSampleArray::AddNewSample()
{
    return New();
}

// The sample joins the list before it is read and is deleted again on failure. Dye counts are
// neither compared nor stored here, unlike in LoadFiles.
ClSample *ClSampleArray::LoadSample(const std::string &path, std::string *error)
{
    ClSample *sample = AddNewSample();
    if (!sample->LoadSampleFile(path)) {
        if (error)
            *error = sample->GetLoadError();
        DeleteSample(sample);
        return nullptr;
    }
    return sample;
}

void ClSampleArray::DeleteSample(ClSample *sample)
{
    Delete(sample);
}

int ClSampleArray::Renumber(int first)
{
    const int count = GetCount();
    for (int i = std::max(first, 0); i < count; ++i)
        GetItem(i)->Index = i;
    return count;
}

// Loads files through RunSamplesInOrder: Work reads a file into a sample outside the list, and End
// alone adds it, checks its dye count and logs the outcome. As End runs in list order on the
// calling thread, the list, DyeCount and failed need no lock.
int ClSampleArray::LoadFiles(const std::vector<std::string> &paths, std::vector<int16_t> &flags)
{
    const int count = static_cast<int>(paths.size());
    if (count <= 0)
        return -1;
    flags.assign(paths.size(), 0);
    ClProgressModel &progress = *ProgressDlg;
    progress.Start("Loading Files...", true);
    progress.Show();
    const bool wasEmpty = GetCount() == 0;
    // A list that already has samples fixes the dye count, so no question is asked and files of
    // another count are excluded. For an empty list the first file that loads sets it, and the
    // question comes up at most once.
    bool decided = !wasEmpty;
    if (wasEmpty)
        DyeCount = 0;
    int failed = 0;
    bool cancelled = false;
    bool countChanged = false;
    // Each run file is read into a sample of its own on the run's workers and
    // joins the list at its turn.
    struct St_Read {
        std::unique_ptr<ClSample> Sample;
        bool Loaded = false;
        std::string Error;
    };
    std::vector<St_Read> read(paths.size());
    St_SampleRunSteps run;
    run.Start = [](int) { return true; };
    run.Begin = [&](int k) { progress.AddEvent(FileNameOf(paths[std::size_t(k)]), k * 100 / count); };
    run.Work = [&](int k) {
        St_Read &r = read[std::size_t(k)];
        r.Sample = std::make_unique<ClSample>();
        r.Loaded = r.Sample->LoadSampleFile(paths[std::size_t(k)]);
        if (!r.Loaded)
            r.Error = r.Sample->GetLoadError();
    };
    run.End = [&](int k) {
        St_Read &r = read[std::size_t(k)];
        ClSample *sample = r.Loaded ? Add(r.Sample.release()) : nullptr;
        r.Sample.reset();
        if (!sample) {
            // The log line already names the file; it adds why it could not be read.
            std::string error = r.Error;
            // Only a leading name is cut off: for a.fsa, the error "a.fsa: too short" is logged as
            // "Failed. too short".
            const std::string prefix = FileNameOf(paths[std::size_t(k)]) + ": ";
            if (error.rfind(prefix, 0) == 0)
                error.erase(0, prefix.size());
            progress.EndEvent(false, error.empty() ? std::string() : "Failed. " + error);
            ++failed;
        } else {
            flags[std::size_t(k)] = 1;
            const int d = sample->RawData.Traces.GetRowCount();
            if (DyeCount == 0 || d == DyeCount) {
                DyeCount = d;
                progress.EndEvent(true);
            } else {
                if (!decided) {
                    progress.PauseTiming();
                    DyeCount = ColorQuestion() ? ColorQuestion()(DyeCount, d) : DyeCount;
                    progress.ResumeTiming();
                    decided = true;
                }
                if (DyeCount == d) {
                    // The new count wins: every earlier sample goes.
                    for (int i = GetCount() - 1; i >= 0; --i)
                        if (GetItem(i) != sample)
                            DeleteAt(i);
                    for (int i = 0; i < k; ++i)
                        flags[std::size_t(i)] = 0;
                    // The k earlier files now count as failed, whatever their outcome was. With
                    // two 4-colour files, then a 5-colour one and the answer 5, failed becomes 2
                    // and one file of three counts as loaded.
                    failed = k;
                    countChanged = true;
                    progress.EndEvent(false, "Change to load " + std::to_string(d) + "-color data.");
                } else {
                    DeleteSample(sample);
                    flags[std::size_t(k)] = 0;
                    ++failed;
                    progress.EndEvent(false, "Color excluded!");
                }
                return true;
            }
        }
        if (progress.IsCancelled()) {
            progress.EndEvent(false, "User canceled!");
            cancelled = true;
            return false;
        }
        return true;
    };
    RunSamplesInOrder(count, run, WorkerCount());
    std::string summary = std::to_string(count - failed) + " samples loaded. ";
    if (failed > 0)
        summary.append(" ").append(std::to_string(failed)).append(" failed.");
    progress.AddEvent(summary, 100);
    progress.AddElapsedTime();
    progress.Close();
    if (failed > 0 || countChanged || cancelled)
        progress.ShowEventLog();
    if (cancelled)
        return 0;
    if (wasEmpty && GetCount() > 0) {
        ProcessState = 0;
        StandardDye = DyeCount - 1;
    }
    return count - failed;
}

// Checks the whole run first, then turns each capillary into a sample. An .SMR run gives four dyes
// picked from fixed rows of a larger matrix; other runs give as many dyes as the header states,
// row for row.
int ClSampleArray::LoadSpectruMedixRun(const std::string &path)
{
    const bool hadSamples = GetCount() > 0;
    std::string extension = RunFileExtension(path);
    const bool smr = extension == ".SMR";
    const St_SmxReader reader = SmxReader();
    St_SmxIOData *run = reader.Load(path.c_str());
    if (!run)
        return 0;
    // Releases the run on every way out from here on. The reader was copied above, so the release
    // matches the load even if another reader is installed meanwhile. Null data has already
    // returned and is not released.
    struct Release {
        const St_SmxReader &reader;
        St_SmxIOData *run;
        ~Release() { reader.Release(run); }
    } release{reader, run};

    // Everything is checked before the first sample is added.
    const St_SmxRunHeader *header = run->Header;
    if (!header || header->CapillaryCount <= 0 || header->DyeCount <= 0 || !run->Capillaries) {
        ShowError(FileNameOf(path) + " is not a valid SpectruMedix run!");
        return 0;
    }
    const int runDyes = smr ? 4 : header->DyeCount;
    for (int c = 0; c < header->CapillaryCount; ++c) {
        const St_SmxCapillary &capillary = run->Capillaries[c];
        const St_SmxFloatMatrix *m = capillary.Traces;
        // An .SMR matrix needs at least 8 rows because the copy below reads up to row 7. Other
        // matrices must have exactly one row per dye.
        const bool rowsOk = m && m->Rows && m->ColCount > 0 &&
                            (smr ? m->RowCount >= 8 : m->RowCount == header->DyeCount);
        bool rowPointersOk = rowsOk;
        for (int r = 0; rowPointersOk && r < m->RowCount; ++r)
            rowPointersOk = m->Rows[r] != nullptr;
        if (!rowPointersOk || !capillary.Info) {
            ShowError(FileNameOf(path) + " is not a valid SpectruMedix run!");
            return 0;
        }
    }
    if (hadSamples && runDyes != DyeCount) {
        ShowError("Cannot add the " + std::to_string(runDyes) + "-color run " + FileNameOf(path) + " to " +
                  std::to_string(DyeCount) + "-color samples!");
        return 0;
    }

    static constexpr int SmrRows[4] = {2, 4, 5, 7};
    for (int c = 0; c < header->CapillaryCount; ++c) {
        const St_SmxCapillary &capillary = run->Capillaries[c];
        const St_SmxFloatMatrix &m = *capillary.Traces;
        ClSample *sample = AddNewSample();
        sample->SetFileType(FileType_SpectruMedix);
        sample->Path = path + " - Cap " + std::to_string(c + 1);
        ClMatrix<float> &traces = sample->RawData.Traces.GetMatrix();
        const int scans = m.ColCount;
        traces.Resize(runDyes, scans);
        for (int r = 0; r < runDyes; ++r) {
            const float *source = m.Rows[smr ? SmrRows[r] : r];
            for (int s = 0; s < scans; ++s)
                traces.GetRow(r)[s] = std::min(source[s], 65535.0f);
        }
        // The end is settled first because the start is tested against it. With 1000 scans, a
        // LastScan of 1200 becomes 999. A FirstScan at or beyond the end becomes 0, which also
        // covers a single scan, where both are 0.
        int32_t end = capillary.Info->LastScan;
        if (end < 0 || end >= scans - 1)
            end = scans - 1;
        int32_t start = capillary.Info->FirstScan;
        if (start < 0 || start >= end)
            start = 0;
        sample->RawData.DataStart = start;
        sample->RawData.DataEnd = end;
        sample->Status.StandardDye = static_cast<uint8_t>(runDyes - 1);
        sample->SampleName = sample->GetDisplayName(false);
    }
    DyeCount = runDyes;
    if (!hadSamples) {
        ProcessState = 0;
        StandardDye = DyeCount - 1;
        SourcePath = path;
    }
    return 1;
}

int ClSampleArray::RefreshAlleleLists()
{
    ClSampleSteps *steps = GetSampleSteps();
    for (ClSample *sample : GetVector())
        steps->RefreshAlleleLists(*sample);
    return GetCount();
}

int ClSampleArray::GetEnabledSamples(std::vector<ClSample *> &samples) const
{
    samples.clear();
    for (ClSample *sample : GetVector())
        if (!sample->Status.Disabled)
            samples.push_back(sample);
    return static_cast<int>(samples.size());
}

void ClSampleArray::ScaleRawChannels(uint8_t stage, const float *factors)
{
    for (ClSample *sample : GetVector())
        sample->ScaleChannels(stage, factors);
}

void ClSampleArray::DetectDataStarts()
{
    for (ClSample *sample : GetVector())
        sample->FindDataStart(StageRaw);
}

void ClSampleArray::ResetForRun(bool keepAnalyses)
{
    Results.Reset();
    if (!keepAnalyses)
        for (ClSample *sample : GetVector())
            sample->ResetAnalysis();
}

// Works through the criteria until one differs: group, disabled state, then up to three configured
// keys. Zero means that none of them separates the samples.
int ClSampleArray::CompareSamples(const ClSample &a, const ClSample &b)
{
    const ClFragConfig &c = FragConfig;
    int r = 0;
    if (c.IsOrderByGroup && c.DoSampleGrouping) {
        const int ga = a.GroupInfo.GroupNumber;
        const int gb = b.GroupInfo.GroupNumber;
        r = ga < gb ? -1 : (ga > gb ? 1 : 0);
        // Negative group numbers are placed after the others: 3 against -1 gives 1 at first and is
        // turned to -1. Two negative ones end up in falling order, -1 before -2.
        if (r < 0 && ga < 0)
            r = 1;
        else if (r > 0 && gb < 0)
            r = -1;
    }
    if (r == 0 && c.IsDisabledToBottom)
        r = int(a.Status.Disabled) - int(b.Status.Disabled);
    const int keys[3] = {c.Order1, c.Order2, c.Order3};
    // A key outside 1 to 4 leaves the result at zero, so the next key is tried.
    for (int k = 0; r == 0 && k < 3; ++k) {
        switch (keys[k]) {
        case 1: {
            std::string na = a.GetDisplayName(false);
            std::string nb = b.GetDisplayName(false);
            if (c.IsIgnorSeparators) {
                na = WithoutCharacters(na, c.Separators);
                nb = WithoutCharacters(nb, c.Separators);
            }
            r = CompareTexts(na, nb, c.IsCaseSensitive);
            break;
        }
        case 2:
            r = int(a.SampleInfo.Lane) - int(b.SampleInfo.Lane);
            break;
        case 3:
            r = CompareTexts(a.SampleInfo.Well, b.SampleInfo.Well, c.IsCaseSensitive);
            break;
        case 4:
            r = int(a.Status.SizeCallScore) - int(b.Status.SizeCallScore);
            break;
        default:
            break;
        }
    }
    return c.IsAcsend ? r : -r;
}

// Samples that compare equal keep their relative order. The vector is reordered directly, past
// OnAdd and OnRemove, so Index can be stale until Renumber runs.
void ClSampleArray::SortSamples()
{
    std::vector<ClSample *> &items = GetVector();
    std::stable_sort(items.begin(), items.end(),
                     [](const ClSample *a, const ClSample *b) { return CompareSamples(*a, *b) < 0; });
    Renumber(0);
}

// Needs one entry per sample, matched by position, else nothing changes. A null entry leaves that
// sample's group alone. The list is not sorted here.
bool ClSampleArray::SetGroupInfo(const std::vector<const St_GroupInfo *> &groups)
{
    if (static_cast<int>(groups.size()) != GetCount())
        return false;
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i])
            GetVector()[i]->GroupInfo = *groups[i];
    return true;
}

void RunBatchwiseTool(const ClSampleArray *samples)
{
    ClDynamicDLL<TBatchwiseFunction> binding(ProgramFile(BatchwiseLibraryName), BatchwiseEntryName);
    if (!binding.IsLoaded()) {
        ShowError(binding.GetErrorText());
        return;
    }
    std::vector<std::string> names;
    std::vector<St_StringGroupItem> items;
    if (samples) {
        // The items will point into the strings of names, so names gets its full size first and
        // must stay unchanged until the library call returns.
        names.resize(static_cast<std::size_t>(samples->GetCount()));
        items.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            names[i] = samples->GetItem(static_cast<int>(i))->GetDisplayName(false);
            items[i].Name = names[i].empty() ? nullptr : names[i].c_str();
        }
    }
    St_CallGroupOption options;
    options.ReturnGroups = 0;
    binding.GetFunction()(items.empty() ? nullptr : items.data(), static_cast<int32_t>(items.size()), &options);
}

// Sends each sample's name and present group, and takes the new groups back by position. If the
// library cannot be bound or returns less than 1, groups and order stay as they were.
bool ClSampleArray::GroupByFileName(bool flag)
{
    ClDynamicDLL<TBatchwiseFunction> binding(ProgramFile(BatchwiseLibraryName), BatchwiseEntryName);
    if (!binding.IsLoaded()) {
        ShowError(binding.GetErrorText());
        return false;
    }
    const int count = GetCount();
    std::vector<std::string> names(static_cast<std::size_t>(count));
    std::vector<St_StringGroupItem> items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const ClSample *sample = GetItem(i);
        names[i] = sample->GetDisplayName(false);
        items[i].Group = sample->GroupInfo;
        items[i].Name = names[i].empty() ? nullptr : names[i].c_str();
    }
    static const char context[] = "IMPSAMPLE";
    St_CallGroupOption options;
    options.First = 0;
    options.ReturnGroups = 1;
    options.SecondFlag = flag ? 1 : 0;
    options.Context = context;
    const int32_t result = binding.GetFunction()(items.empty() ? nullptr : items.data(), count, &options);
    if (result < 1)
        return false;
    // Has to come before SortSamples: item i belongs to sample i only while the order is
    // unchanged.
    for (int i = 0; i < count; ++i)
        GetItem(i)->GroupInfo = items[i].Group;
    SortSamples();
    return true;
}
