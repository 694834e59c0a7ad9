#pragma once
// Panel data model: a panel holds markers (loci), a marker holds its bins.
// Sizes, boundaries and bin windows are in base pairs.

#include "model/base/PointerArray.h"

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

class ClLocus;

// Per-marker peak filter (36 bytes in the project-stream record).
struct St_LocusFilter {
    ClLocus *Locus = nullptr; // owning marker, never owns
    int16_t MinIntensity = 50;
    int16_t HetroImbalancePer = 60;
    int16_t StutterPer_N_L4 = 10;
    int16_t StutterPer_N_L8 = 1;
    int16_t StutterPer_N_R4 = 1;
    int16_t LocalPercent = 1;
    int16_t MinHeteroIntensity = 50;
    uint8_t Reserved[18] = {};
};

// The bin record versions of the project stream; each extends the one before.
struct St_Allele_010a {
    ClLocus *Locus = nullptr; // owning marker, never owns
    char Label[16] = {};      // allele name, at most 15 characters
    float DefSize = -1.0f;
    float Size = -1.0f;        // bin centre
    float Left_Binning = 0.5f; // window below the centre
    float Right_Binning = 0.5f;
    int32_t Reserved1 = 1;
    char Comments[32] = {}; // at most 31 characters
};

struct St_Allele_011a : St_Allele_010a {
    int16_t Reserved2 = 10;
    uint8_t Reserved3[6] = {};
    uint16_t Height = 0; // stored signal height
    uint8_t Reserved4[6] = {};
};

// The bits of a bin's Control value. Any nonzero value makes a control bin,
// one that a ladder call looks for; only the probe bit makes an internal
// control probe of a comparison. Stored files carry the value as it is.
enum : int32_t {
    BinControlProbe = 1,  // an internal control probe (a control gene)
    BinLadderAllele = 2,  // an allele of the kit's ladder, nothing more
};

struct St_Allele_011b : St_Allele_011a {
    int32_t Control = 0; // BinControlProbe and BinLadderAllele bits
};

struct St_Allele_012a : St_Allele_011b {
    float Distance = 0.0f;
};

// One bin: covers [Size - Left_Binning, Size + Right_Binning].
struct St_Allele : St_Allele_012a {
    std::string GetLabel() const;
    void SetLabel(const std::string &label); // cut to 15 characters
    std::string GetComments() const;
    void SetComments(const std::string &comments); // cut to 31 characters
};

// Any control bit: a ladder call looks for the bin.
inline bool IsLadderControlBin(const St_Allele_011b &bin) { return bin.Control != 0; }
inline bool IsControlProbeBin(const St_Allele_011b &bin) { return (bin.Control & BinControlProbe) != 0; }
// Sets or clears the probe bit, keeping the ladder bit.
inline void SetControlProbeBin(St_Allele_011b &bin, bool probe)
{
    bin.Control = probe ? (bin.Control | BinControlProbe) : (bin.Control & ~BinControlProbe);
}

// A marker; the array holds its bins, which it owns. The boundaries follow
// the bins through the array hooks.
class ClLocus : public ClPointerArray<St_Allele> {
public:
    static constexpr size_t MaxTitleLength = 31;

    char MarkerTitle[32] = {};
    int32_t DyeIndex = 0;
    int32_t n_NucleotideRepeats = 2;
    float LowerBoundary = -1.0f; // -1: not set
    float UpperBoundary = -1.0f;
    uint8_t Enabled = 0;
    St_LocusFilter LocusFilter;

    explicit ClLocus(const char *name = nullptr, int dye = 0, bool enabled = false);
    ClLocus(const ClLocus &source);
    ClLocus &operator=(const ClLocus &source);
    ~ClLocus() override = default;

    std::string GetMarkerTitle() const;

    // Deletes all bins; takes at most 31 characters of the name when one is given.
    void Reset(const char *name, int dye, bool enabled);
    virtual void Assign(const ClLocus &source);

    // Lowest window start and highest window end of the bins; false without bins.
    bool GetBinExtent(float &low, float &high) const;
    void UpdateRange();
    void GetRange(float &lower, float &upper);
    void SortBins();
    void ShiftBins(float offset);
    void ScaleBins(float factor, bool fromLower);
    void SetBinWidth(float width);
    void DeleteBin(St_Allele *bin);

protected:
    void OnAdd(St_Allele *bin) override;
    void OnRemove(int index, St_Allele *bin) override;
    void OnClear() override;
};

// Panel types.
enum : uint8_t {
    PanelType_Fragment = 0,
    PanelType_SnapShot = 1,
    PanelType_AFLP = 2,
    PanelType_MLPA = 3,
    PanelType_FragmentPlant = 4,
};

class ClPanel {
public:
    // A panel record of a project stream that cannot be read (cut short, or a
    // count larger than the bytes present).
    class XBadPanelRecord : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    std::string PanelName;
    int32_t n_Ploidy = 2;
    uint8_t PanelType = PanelType_Fragment;
    char Bases[4] = {'A', 'C', 'G', 'T'}; // no terminator
    int32_t Original = 0;
    ClPointerArray<ClLocus> Loci;

    ClPanel() = default;
    ClPanel(const ClPanel &source);
    ClPanel &operator=(const ClPanel &source);

    std::string GetPanelName() const { return PanelName; }

    // First marker whose name equals the given one (ASCII case ignored), of the
    // given dye unless dye is -1.
    ClLocus *FindLocus(const std::string &name, int dye = -1) const;
    // The markers of one dye, sorted by lower boundary; returns their count.
    int GetLociOfDye(int dye, std::vector<ClLocus *> &loci) const;
    void SortLoci();
    void RemoveEmptyLoci();
    St_Allele *MoveBinToLocus(St_Allele *bin, const std::string &name);
    void GetLocusLimits(const ClLocus *locus, float &low, float &high) const;
    void GetBinLimits(const St_Allele *bin, float &low, float &high) const;
    void SetAllBinWidths(float width);

    // By extension: ".xml" in any case is the XML file, anything else the legacy text file.
    bool LoadFromFile(const std::string &path);
    bool SaveToFile(const std::string &path) const;

    // The panel record of a project stream. Reading returns the record's
    // version ("010a" ... "012b", or four zero bytes); it throws
    // XBadPanelRecord on a damaged record and leaves the panel unchanged then.
    static std::string ReadFromStream(std::istream &stream, ClPanel &panel);
    static void WriteToStream(std::ostream &stream, const ClPanel &panel);
};
