/*
 * Drives the size standard manager: it keeps the current standard and the chosen sample, passes
 * both to the editor, and runs saving, import, export and matching against the library. A
 * selection goes through StandardSelected, which settles unsaved edits before MakeCurrent swaps
 * the standard. Samples go through ToggleSample, which switches an already chosen sample off, so
 * callers release the old one before choosing another. Changed() notifies the listener through
 * OnChanged. File choosers are hooks too, and an import or export whose hook is not set does
 * nothing.
 */
#include "editors/sizestd/SizeManagerModel.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "editors/sizestd/SizeStandardMatch.h"
#include "editors/sizestd/SizeStdEditor.h"
#include "panels/library/LibraryFiles.h"
#include "panels/library/SizeManager.h"
#include "panels/model/ForeignSizeStandard.h"
#include "panels/model/SizeStandardXml.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"

#include <algorithm>
#include <filesystem>

// The two empty rows split the hints into moving the view, editing sizes and browsing samples. The
// texts carry rich-text tags, so the view has to render them as such.
const St_SizeActionHelp SizeActionHelp[9] = {
    {"Zoom In", "<font color='red'>Draw a box</font> from left to right while holding the left mouse."},
    {"Zoom Out", "<font color='red'>Draw a box</font> from right to left while holding the left mouse."},
    {"Scroll Graphics", "<font color='red'>Move mouse</font> left or right while holding the right mouse."},
    {"", ""},
    {"Insert Size", "<font color='red'>Right click</font> at the top chart and choose Insert Size."},
    {"Delete Size", "<font color='red'>Right click</font> at the top chart and choose Delete Size."},
    {"Edit Size", "<font color='red'>Right click</font> at the top chart and choose Edit size."},
    {"", ""},
    {"Browse Sample", "Click at the left-bottom sample list, then use <font color='red'>Up/Down arrow keys</font> to "
                      "browse the samples one by one."},
};

namespace {

const char *const SaveFailed = "Fail to save size standard to file!";

// The icon is the warning one whatever the caption says; the matching functions pass a milder
// caption.
void ShowFailure(const std::string &text, const char *caption = "Error")
{
    ShowMessage(text, caption, En_MsgIcon::Warning);
}

} // namespace

// Copies field by field, Name included, so a caller that wants another name must set it
// afterwards. A field added to ClSizeStandard has to be added here as well, or Save As and the
// imports will lose it.
void CopySizeStandard(const ClSizeStandard &from, ClSizeStandard &to)
{
    if (&from == &to)
        return;
    to.Name = from.Name;
    to.Comment = from.Comment;
    to.Sizes = from.Sizes;
    to.SIZESTDFLAG = from.SIZESTDFLAG;
    to.SizeComments = from.SizeComments;
    to.Heights = from.Heights;
    to.Widths = from.Widths;
    to.DisabledList = from.DisabledList;
    to.IDPeakIndex = from.IDPeakIndex;
    to.DyeIndex = from.DyeIndex;
    to.Reserved = from.Reserved;
}

ClSizeManagerModel::ClSizeManagerModel(ClSizeManager &library, ClSizeStdEditor &editor)
    : m_library(library), m_editor(editor)
{
    RebuildStandards();
}

void ClSizeManagerModel::Changed()
{
    if (OnChanged)
        OnChanged();
}

void ClSizeManagerModel::RebuildStandards()
{
    // The current pointer is kept only while the library still lists it; otherwise the first
    // standard takes its place. Run this after the library's list has been rebuilt.
    if (m_current && m_library.Standards.IndexOf(m_current) < 0)
        m_current = nullptr;
    if (!m_current && m_library.Standards.GetCount() > 0)
        MakeCurrent(m_library.Standards.GetItem(0));
    Changed();
}

// The names keep the library's order, so a position in this list can be given to StandardSelected
// as the index.
std::vector<std::string> ClSizeManagerModel::StandardNames() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_library.Standards.GetCount(); ++i)
        names.push_back(GetSizeStandardName(*m_library.Standards.GetItem(i)));
    return names;
}

int ClSizeManagerModel::CurrentIndex() const { return m_current ? m_library.Standards.IndexOf(m_current) : -1; }

// Sets the pointer and the editor together so that they agree, without asking about unsaved edits.
// Null is passed when no standard is left or selected.
void ClSizeManagerModel::MakeCurrent(ClSizeStandard *standard)
{
    m_current = standard;
    m_editor.SetSizeStandard(standard);
}

// An index outside the list means no standard. Choosing the current one again returns at once,
// with no question and no notification, so a caller that changed its contents must refresh the
// editor itself.
void ClSizeManagerModel::StandardSelected(int index)
{
    ClSizeStandard *standard =
        index >= 0 && index < m_library.Standards.GetCount() ? m_library.Standards.GetItem(index) : nullptr;
    if (standard && standard == m_current)
        return;
    // Must come before MakeCurrent: the question concerns the standard still in m_current and the
    // edits still in the editor.
    AskSaveChanges();
    MakeCurrent(standard);
    Changed();
}

void ClSizeManagerModel::SelectSizeStandard(const std::string &name)
{
    ClSizeStandard *standard = m_library.FindSizeStandard(name);
    // An unknown name leaves the selection as it is.
    if (standard)
        StandardSelected(m_library.Standards.IndexOf(standard));
}

void ClSizeManagerModel::SetProject(ClProject *project)
{
    // The project is set first, because SetSamples keeps it only when the samples are that
    // project's own.
    m_project = project;
    SetSamples(project ? &project->Samples : nullptr);
}

// Samples that do not belong to the present project drop the link to it, and MatchAll then writes
// no results to a project. Without samples the editor works with 5 dyes.
void ClSizeManagerModel::SetSamples(ClSampleArray *samples)
{
    if (!samples)
        m_project = nullptr;
    else if (m_project && samples != &m_project->Samples)
        m_project = nullptr;
    m_samples = samples;
    m_editor.SetDyeCount(samples ? samples->DyeCount : 5);
    m_editor.SetSizeStandard(m_current);
    // The chosen sample is set aside and cleared, since ToggleSample would otherwise switch it off
    // instead of on. The first sample is taken when none was chosen before.
    ClSample *aside = m_chosen;
    m_chosen = nullptr;
    const std::vector<ClSample *> list = SampleVector();
    if (!aside && !list.empty())
        aside = list.front();
    // The old pointer is looked up in the new list before it is used, because its sample may no
    // longer exist.
    if (std::find(list.begin(), list.end(), aside) != list.end())
        ToggleSample(aside);
    Changed();
}

std::vector<ClSample *> ClSizeManagerModel::SampleVector() const
{
    return m_samples ? m_samples->GetVector() : std::vector<ClSample *>();
}

std::vector<ClSizeManagerModel::St_SampleRow> ClSizeManagerModel::SampleRows() const
{
    std::vector<St_SampleRow> rows;
    for (ClSample *sample : SampleVector())
        rows.push_back({sample->GetDisplayName(true), sample, sample == m_chosen});
    return rows;
}

// Returns true when the sample is chosen afterwards. A sample without trace rows is refused with a
// message and the choice stays as it was.
bool ClSizeManagerModel::ToggleSample(ClSample *sample)
{
    if (!sample)
        return false;
    if (sample == m_chosen) {
        m_chosen = nullptr;
        m_editor.SetSample(nullptr);
        return false;
    }
    if (sample->RawData.Traces.GetRowCount() > 0) {
        m_chosen = sample;
        m_editor.SetSample(sample);
        return true;
    }
    ShowFailure("No raw data found in this sample, please do size calling first!");
    return false;
}

void ClSizeManagerModel::ShowSampleRow(int row)
{
    const std::vector<ClSample *> list = SampleVector();
    if (row < 0 || row >= static_cast<int>(list.size()))
        return;
    ClSample *sample = list[static_cast<size_t>(row)];
    // Without this test a second click on the chosen row would switch the sample off.
    if (m_chosen && m_chosen == sample)
        return;
    if (m_chosen)
        ToggleSample(m_chosen);
    // The match marks belong to the sample that was just released, so they go before the next one
    // is shown.
    m_editor.ClearMatches();
    ToggleSample(sample);
    Changed();
}

// Tells the user when the library could not save. The editor's modified flag is left to the
// caller, since the standard saved is not always the one being edited.
bool ClSizeManagerModel::Save(ClSizeStandard *standard)
{
    if (m_library.SaveSizeStandard(standard))
        return true;
    ShowFailure(SaveFailed);
    return false;
}

// Called before another standard becomes current; it does nothing when there is no current
// standard or no edit. A user without the edit right gets a notice instead of a question.
void ClSizeManagerModel::AskSaveChanges()
{
    if (!m_current || !m_editor.IsModified())
        return;
    const std::string name = GetSizeStandardName(*m_current);
    if (!CheckAccessRight(OpEditSize, false)) {
        ShowMessage("Size Standard '" + name + "' has been changed, but you have no right to save the changes. "
                    "They are discarded.",
                    "Confirm", En_MsgIcon::Warning, En_MsgButtons::Ok);
        // Reading the standard again throws the edits away, as the notice has just said.
        ReloadStandard(m_current);
        return;
    }
    // The order of the conditions matters: saving runs only after Yes, and the flag is cleared
    // only if the save worked, so a failed save still counts as modified.
    if (ShowMessage("Size Standard '" + name + "' has been changed, save the changes?", "Confirm",
                    En_MsgIcon::Warning, En_MsgButtons::YesNo) == En_MsgResult::Yes &&
        Save(m_current))
        m_editor.SetModified(false);
}

void ClSizeManagerModel::NewSizeStandard()
{
    if (!CheckAccessRight(OpEditSize, true))
        return;
    std::string name;
    // Cancelling the input and leaving the name empty both end here, before the library is
    // touched.
    if (!InputQuery("Input Dialog", "New Size Standard Name", name) || name.empty())
        return;
    ClSizeStandard *standard = m_library.CreateSizeStandard(name);
    if (!standard)
        return;
    StandardSelected(m_library.Standards.IndexOf(standard));
    // Needed when the library returned the standard that is already current, because
    // StandardSelected then leaves without notifying.
    Changed();
}

void ClSizeManagerModel::SaveChanges()
{
    if (!CheckAccessRight(OpEditSize, true) || !m_current)
        return;
    if (Save(m_current))
        m_editor.SetModified(false);
    Changed();
}

void ClSizeManagerModel::SaveAsNewSizeStandard()
{
    if (!CheckAccessRight(OpEditSize, true) || !m_current)
        return;
    std::string name;
    if (!InputQuery("Input Dialog", "New size standard name", name) || name.empty())
        return;
    ClSizeStandard *source = m_current;
    ClSizeStandard *target = m_library.CreateSizeStandard(name);
    if (!target)
        return;
    // The library may return the current standard itself for the chosen name; then there is
    // nothing to copy. Otherwise the copy brings the source's Name along, and the new name is put
    // back over it.
    if (target != source) {
        CopySizeStandard(*source, *target);
        target->Name = name;
    }
    Save(target);
    // The edits now live in the copy, so the source is read again to return to its saved contents.
    // This has to happen before the selection moves, or StandardSelected could ask to save the
    // source.
    if (target != source && m_editor.IsModified())
        ReloadStandard(source);
    StandardSelected(m_library.Standards.IndexOf(target));
    Changed();
}

void ClSizeManagerModel::DeleteCurrent()
{
    if (!CheckAccessRight(OpEditSize, true) || !m_current)
        return;
    if (ShowMessage("You are going to delete the size standard '" + GetSizeStandardName(*m_current) +
                        "', continue anyway?",
                    "Confirm", En_MsgIcon::Warning, En_MsgButtons::YesNo) != En_MsgResult::Yes)
        return;
    // The position is taken before the deletion, as the pointer cannot be looked up afterwards.
    const int index = CurrentIndex();
    if (!m_library.DeleteSizeStandard(m_current)) {
        ShowFailure("Fail to delete size standard");
        return;
    }
    // The tree selects the next standard, else the one before, else the root.
    const int count = m_library.Standards.GetCount();
    // After the deletion the same index points at the following standard. Deleting index 2 of 3
    // leaves 2 standards and selects index 1; deleting the only one gives -1 and so no standard.
    const int next = index < count ? index : count - 1;
    // MakeCurrent is called directly because StandardSelected would first ask about edits to the
    // standard that was just deleted.
    MakeCurrent(next >= 0 ? m_library.Standards.GetItem(next) : nullptr);
    Changed();
}

namespace {

// A standard read from a file becomes a library standard under a name that
// passes the library's checks (a clash asks to replace or rename).
ClSizeStandard *AddToLibrary(ClSizeManager &library, const ClSizeStandard &read)
{
    std::string name = GetSizeStandardName(read);
    ClSizeStandard *target = library.CreateSizeStandard(name);
    if (!target)
        return nullptr;
    CopySizeStandard(read, *target);
    // CopySizeStandard has overwritten Name with the one from the file, so the name used for the
    // library is restored.
    target->Name = name;
    return target;
}

} // namespace

// Handles the chosen files one by one; a file that fails is skipped and the others still go on.
// The last one imported ends up as the current standard.
void ClSizeManagerModel::ImportOwnFiles()
{
    if (!CheckAccessRight(OpEditSize, true) || !ChooseOwnImportFiles)
        return;
    for (const std::string &path : ChooseOwnImportFiles()) {
        // A file inside the library's own folder is refused, as importing it would read a standard
        // the library already holds.
        if (IsInsideFolder(path, m_library.Folder())) {
            ShowFailure("Cannot import the opened size standard!");
            continue;
        }
        ClSizeStandard read;
        const int32_t result = read.LoadFromFile(path);
        // Zero is reported as a failure, a negative result skips the file without a message, and a
        // positive one goes on to the import.
        if (result == 0)
            ShowFailure("Cannot import size standard file: " + path);
        if (result <= 0)
            continue;
        ClSizeStandard *target = AddToLibrary(m_library, read);
        if (!target)
            continue;
        Save(target);
        // When the import replaced the current standard, StandardSelected would return early, so
        // the editor is given the new contents directly.
        if (target == m_current)
            m_editor.SetSizeStandard(target);
        else
            StandardSelected(m_library.Standards.IndexOf(target));
    }
    Changed();
}

void ClSizeManagerModel::ExportOwn()
{
    if (!m_current || !ChooseExportFile)
        return;
    // The suggested file name is made from the standard's name. An empty path means that no file
    // was chosen, and nothing is reported.
    const std::string path = ChooseExportFile(SafeFileNamePart(GetSizeStandardName(*m_current)));
    if (!path.empty() && !SaveSizeStandardXml(*m_current, path))
        ShowFailure(SaveFailed);
}

void ClSizeManagerModel::ImportForeign()
{
    if (!CheckAccessRight(OpEditSize, true) || !ChooseForeignImportFile)
        return;
    const std::string path = ChooseForeignImportFile();
    // An empty path has no extension, so a cancelled choice ends here as well, without a message.
    // The comparison is exact, including case.
    if (std::filesystem::path(path).extension().string() != ".xml")
        return;
    ClABISizeStandard record;
    ClSizeStandard read;
    if (!ReadForeignSizeStandardXml(record, path) || !record.ToSizeStandard(read)) {
        ShowFailure("Cannot import size standard file: " + path);
        return;
    }
    // A record without a name takes the file name, extension included: sizes.xml becomes
    // "sizes.xml".
    if (read.Name.empty())
        read.Name = std::filesystem::path(path).filename().string();
    ClSizeStandard *target = AddToLibrary(m_library, read);
    if (!target)
        return;
    Save(target);
    // The import does not move the selection; the editor is refreshed just when the current
    // standard was the one replaced.
    if (target == m_current)
        m_editor.SetSizeStandard(target);
    Changed();
}

void ClSizeManagerModel::ExportForeign()
{
    if (!m_current || !ChooseExportFile)
        return;
    const std::string path = ChooseExportFile(SafeFileNamePart(GetSizeStandardName(*m_current)));
    if (path.empty())
        return;
    // Failure arrives in two ways: a false result gives the general message, and a write error
    // thrown on the way gives its own text.
    try {
        if (!m_library.ExportSizeStandard(m_current, path))
            ShowFailure(SaveFailed);
    } catch (const ClABISizeStandard::XFailedToWrite &error) {
        ShowFailure(error.what());
    }
}

// Reads the standard again from the library's store, dropping what was changed in memory. The
// editor is handed the object again only if it is the current one.
bool ClSizeManagerModel::ReloadStandard(ClSizeStandard *standard)
{
    if (!standard || !m_library.ReloadSizeStandard(standard))
        return false;
    if (standard == m_current)
        m_editor.SetSizeStandard(standard);
    Changed();
    return true;
}

// Finds the sample that fits the current standard best as a typical match and shows it with its
// matched points. Results go to the editor only; the project is not changed. ProgressDlg must be
// set before this is called.
void ClSizeManagerModel::MatchSelected()
{
    if (!m_samples) {
        ShowFailure("No samples loaded!");
        return;
    }
    if (!m_current || !CheckAccessRight(OpEditCalibration, true))
        return;
    ClTypicalMatchFinder finder(SampleVector(), m_editor.GetDye());
    ClProgressModel &progress = *ProgressDlg;
    progress.Start("Data processing...", true);
    progress.Show();
    const int picked = finder.FindTypical(*m_current, &progress);
    progress.Close();
    // Tested before the result, so that a cancelled run is not reported as a failed match.
    if (finder.WasCancelled()) {
        progress.EndEvent(false, "\nUser canceled");
        return;
    }
    // The log is shown from three samples on; for one or two the result appears without it.
    if (finder.SampleCount() >= 3) {
        progress.AddEvent("Done.", 100);
        progress.AddElapsedTime();
        progress.ShowEventLog();
    }
    if (picked < 0) {
        ShowFailure("Size match failed!", "Warning ...");
        return;
    }
    ClSample *sample = finder.SampleAt(picked);
    // The old sample is released first. If the match is the sample already chosen, a single toggle
    // would switch it off.
    if (m_chosen)
        ToggleSample(m_chosen);
    ToggleSample(sample);
    const St_StandardMatch &match = finder.MatchOf(picked);
    // The points are set last, when the editor already holds the sample they belong to.
    m_editor.SetMatches(match.Points, match.Score);
    Changed();
}

// Tries every standard of the library on the loaded samples and keeps the pair with the highest
// score. In a project, that standard and the sample's result are written to it; in either case the
// pair is then shown in the editor.
void ClSizeManagerModel::MatchAll()
{
    if (!m_samples) {
        ShowFailure("No samples loaded!");
        return;
    }
    if (!CheckAccessRight(OpEditCalibration, true))
        return;
    ClProgressModel &progress = *ProgressDlg;
    progress.Start("Data processing...", true);
    progress.Show();
    ClTypicalMatchFinder finder(SampleVector(), m_editor.GetDye());
    const int n = m_library.Standards.GetCount();
    ClSample *bestSample = nullptr;
    ClSizeStandard *bestStandard = nullptr;
    St_StandardMatch best;
    bool cancelled = false;
    for (int i = 0; i < n; ++i) {
        if (progress.IsCancelled()) {
            cancelled = true;
            break;
        }
        ClSizeStandard *standard = m_library.Standards.GetItem(i);
        // The loop body needs at least one standard, so n is not 0 here. Whole-number division
        // gives 33 for three standards, and their events carry 33, 66 and 99.
        const int step = 100 / n;
        progress.AddEvent(GetSizeStandardName(*standard), step * (i + 1));
        const int picked = finder.FindTypical(*standard);
        // Only a strictly higher score replaces the best, so on a tie the earlier standard wins.
        // The match is copied because the finder is used again for the next standard.
        if (picked >= 0 && finder.MatchOf(picked).Score > best.Score) {
            best = finder.MatchOf(picked);
            bestSample = finder.SampleAt(picked);
            bestStandard = standard;
        }
        progress.SetPosition(step * 3 / 4 + step * (i + 1));
    }
    // Asked once more, because a cancel during the last standard comes after the loop's own test.
    cancelled = cancelled || progress.IsCancelled();
    progress.Close();
    if (cancelled) {
        progress.EndEvent(false, "\nUser canceled");
        return;
    }
    progress.AddEvent("Done.", 100);
    progress.AddElapsedTime();
    progress.ShowEventLog();
    if (!bestSample) {
        ShowFailure("Size match failed!", "Warning ...");
        return;
    }
    if (m_chosen)
        ToggleSample(m_chosen);
    // The samples point at the project's own copy of the standard, never at
    // the library's object, which may be deleted or reloaded later.
    if (m_project) {
        m_project->SetSizeStandard(bestStandard);
        bestSample->MatchedPoints = best.Points;
        bestSample->Status.SizeCallScore = best.Score;
        // Marks the project as changed, since its standard and this sample's points and score are
        // now different.
        m_project->Modified = true;
    }
    ToggleSample(bestSample);
    // This can ask about unsaved edits to the standard that was current until now. The matches
    // follow afterwards, so that they are set on the editor with the winning standard in it.
    StandardSelected(m_library.Standards.IndexOf(bestStandard));
    m_editor.SetMatches(best.Points, best.Score);
    Changed();
}
