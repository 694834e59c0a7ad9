#pragma once
// The run settings of one project: the template applied last, the project's
// own copies of its panel and size standard, the processing options, the
// standard colour, the analysis type and the reference sample, plus the target
// stage and the intensity correction of a run. ClProject derives from it and
// overrides the virtual operations.

#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "settings/DataProcOption.h"
#include "settings/ProjectTemplate.h"

#include <cstdint>
#include <iosfwd>
#include <string>

class St_ProjectSettings {
public:
    static constexpr size_t TemplateNameSize = 64; // 63 characters and the terminator

    char TemplateName[TemplateNameSize] = {};
    ClPanel Panel;
    ClSizeStandard SizeStandard;
    St_DataProcOption Options;
    int32_t StdColor = 0;        // dye index of the size standard
    int32_t AnalysisType = 0;
    int32_t ReferenceSample = -1; // index of the allelic-ladder sample, -1 none
    int32_t TargetStage = 0;      // the stage a run goes to (En_Stage)
    // Not stored in project files.
    bool DoIntensityCorrection = false;
    float IntensityCoefficients[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

    St_ProjectSettings() = default;
    St_ProjectSettings(const St_ProjectSettings &) = default;
    St_ProjectSettings &operator=(const St_ProjectSettings &) = default;
    virtual ~St_ProjectSettings() = default;

    // Copies the panel (markers deeply); null resets it to an empty panel, and
    // the settings' own panel is kept as it is.
    virtual void SetPanel(const ClPanel *panel);
    // Takes the template's name, the library panel of its panel name (letter
    // case ignored; none when missing) through ChangePanel, its standard
    // colour, the library size standard of its size-standard name (exact) and
    // its analysis type. The option-set name is not used.
    virtual void FromTemplate(const ClProjectTemplate &source);
    // Fills name, panel name, size-standard name, standard colour and analysis
    // type; the option-set name is left as it was.
    virtual void ToTemplate(ClProjectTemplate &target) const;
    // Copies the standard; null or the settings' own standard changes nothing.
    virtual void SetSizeStandard(const ClSizeStandard *standard);
    virtual void SetReferenceSample(int index);
    virtual void SetStandardColor(int dye);
    // Nothing here; a project stores the range and applies it to its samples.
    virtual void SetStartEnd(int start, int end, bool automatic);

    // SetPanel through the virtual slot, then the panel-changed event of the
    // change-event hub with the pointer passed in (null included).
    void ChangePanel(const ClPanel *panel);

    std::string GetTemplateName() const;
    // Cut to 63 characters.
    void SetTemplateName(const std::string &name);
};

// The settings record of a project stream: template name (64 bytes), panel,
// size standard, the 72-byte option image, then reference sample, standard
// colour, target stage and analysis type (int32, little-endian). Out-of-range
// options are repaired after reading. A damaged or short record leaves the
// settings unchanged and returns false.
bool ReadProjectSettings(std::istream &stream, St_ProjectSettings &settings);
// Writes the same bytes in the same order; false when the stream failed.
bool WriteProjectSettings(std::ostream &stream, const St_ProjectSettings &settings);
