// The trisomy settings' ini keys: fields that select a choice read as the
// style's default when the file holds a value outside the choices.
#include "modules/trisomy/settings/TrisomySettings.h"

#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// An ini held in memory only; it is never written to disk.
ClIniFile MemoryIni() { return ClIniFile("trisomy-settings-never-saved.ini"); }

// Each row stores one key in a fresh ini, reads it with the given style and compares one field. A
// value inside the choices comes back as stored; outside them the default counts, and it can
// depend on the style: QuantifyByMethod falls back to 0 for style 0 and to 1 for style 1. For
// AnalysisMethod, 257 is expected to read as 1, the value of its low byte, while 2 and -1 fall
// back to 0.
TEST(TrisomySettingsIni, ChoicesOutOfRangeReadAsTheStylesDefault)
{
    using Field = std::function<int(const St_TrisomySettings &)>;
    // The fields differ in type, so each reader turns its field into an int and one table can hold
    // them all.
    const Field quantify = [](const St_TrisomySettings &s) { return s.Analysis.QuantifyByMethod; };
    const Field method = [](const St_TrisomySettings &s) { return int(s.Analysis.AnalysisMethod); };
    const Field dataType = [](const St_TrisomySettings &s) { return int(s.Analysis.AnalysisDataType); };
    const Field layout = [](const St_TrisomySettings &s) { return s.Analysis.LayoutType; };
    const Field sizeRange = [](const St_TrisomySettings &s) { return int(s.Print.PR_ShowSizeRange); };
    struct Case {
        const char *key;
        int stored;
        int style;
        Field field;
        int expected;
    } cases[] = {
        {"QuantifyByMethod", 1, 0, quantify, 1},  {"QuantifyByMethod", 2, 0, quantify, 0},
        {"QuantifyByMethod", -1, 1, quantify, 1}, {"QuantifyByMethod", 0, 1, quantify, 0},
        {"AnalysisMethod", 1, 0, method, 1},      {"AnalysisMethod", 2, 0, method, 0},
        {"AnalysisMethod", 257, 0, method, 1},    {"AnalysisMethod", -1, 1, method, 0},
        {"AnalysisDataType", 2, 0, dataType, 2},  {"AnalysisDataType", 3, 1, dataType, 0},
        {"LayoutType", 2, 0, layout, 2},          {"LayoutType", 9, 0, layout, 0},
        {"LayoutType", -3, 1, layout, 0},         {"PR_ShowSizeRange", 2, 0, sizeRange, 2},
        {"PR_ShowSizeRange", 0, 1, sizeRange, 0}, {"PR_ShowSizeRange", 7, 0, sizeRange, 1},
        {"PR_ShowSizeRange", 255, 1, sizeRange, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + std::to_string(c.stored) + " style " + std::to_string(c.style));
        ClIniFile ini = MemoryIni();
        // Only this key is in the ini, so a difference in another field after reading cannot come
        // from a stored value.
        ASSERT_TRUE(ini.WriteInteger("Trisomy", c.key, c.stored));
        St_TrisomySettings settings(c.style);
        ASSERT_TRUE(settings.ReadFromIni(&ini, "Trisomy"));
        EXPECT_EQ(c.field(settings), c.expected);
        // Every other field keeps its default.
        St_TrisomySettings expected(c.style);
        St_TrisomySettings compared = settings;
        // The five fields under test are set back to their defaults, so the comparison covers the
        // rest of the settings. A new field added to the table needs a line here too.
        compared.Analysis.QuantifyByMethod = expected.Analysis.QuantifyByMethod;
        compared.Analysis.AnalysisMethod = expected.Analysis.AnalysisMethod;
        compared.Analysis.AnalysisDataType = expected.Analysis.AnalysisDataType;
        compared.Analysis.LayoutType = expected.Analysis.LayoutType;
        compared.Print.PR_ShowSizeRange = expected.Print.PR_ShowSizeRange;
        EXPECT_TRUE(compared == expected);
    }
}

TEST(TrisomySettingsIni, OutOfRangeValuesAreWrittenBackAsDefaultsAndInRangeOnesUnchanged)
{
    ClIniFile bad = MemoryIni();
    bad.WriteInteger("QSTRTrisomy", "PR_ShowSizeRange", 7);
    bad.WriteInteger("QSTRTrisomy", "LayoutType", 9);
    bad.WriteInteger("QSTRTrisomy", "QuantifyByMethod", 4);
    St_TrisomySettings qstr(1);
    ASSERT_TRUE(qstr.ReadFromIni(&bad, "QSTRTrisomy"));
    // The stored 7, 9 and 4 lie outside the choices, so after reading nothing may differ from a
    // freshly made style 1.
    EXPECT_TRUE(qstr == St_TrisomySettings(1));
    // A second, empty ini: the values read below can only come from WriteToIni, and a key it left
    // out would show as the -1 fallback.
    ClIniFile written = MemoryIni();
    ASSERT_TRUE(qstr.WriteToIni(&written, "QSTRTrisomy"));
    EXPECT_EQ(written.ReadInteger("QSTRTrisomy", "PR_ShowSizeRange", -1), 1);
    EXPECT_EQ(written.ReadInteger("QSTRTrisomy", "LayoutType", -1), 0);
    EXPECT_EQ(written.ReadInteger("QSTRTrisomy", "QuantifyByMethod", -1), 1);

    // In-range values other than the defaults go round unchanged, byte for byte.
    St_TrisomySettings changed(0);
    changed.Analysis.QuantifyByMethod = 1;
    changed.Analysis.AnalysisMethod = 1;
    changed.Analysis.AnalysisDataType = 2;
    changed.Analysis.LayoutType = 1;
    changed.Analysis.MinHeightRatio = 0.25f;
    changed.Print.PR_ShowSizeRange = 2;
    changed.Print.PR_CustomEndSize = 420;
    ClIniFile first = MemoryIni();
    ASSERT_TRUE(changed.WriteToIni(&first, "Trisomy"));
    St_TrisomySettings reread(0);
    ASSERT_TRUE(reread.ReadFromIni(&first, "Trisomy"));
    EXPECT_TRUE(reread == changed);
    ClIniFile second = MemoryIni();
    ASSERT_TRUE(reread.WriteToIni(&second, "Trisomy"));
    // Comparing the text of two writes also catches changes in key order or number format that
    // equal settings would hide.
    EXPECT_EQ(second.GetText(), first.GetText());
    // The section holds 33 entries; a key added to or dropped from WriteToIni changes this count.
    EXPECT_EQ(first.ReadSectionValues("Trisomy").size(), 33u);
}

} // namespace
