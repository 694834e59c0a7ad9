// Pedigree text files and sample maps: lines read and written, families built
// from rows, custom layouts and the sample map's round trip.

#include "common/FileSizeLimit.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "modules/pedigree/core/PedManager.h"
#include "modules/pedigree/core/SMPFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace std::string_literals;

// The sample the map names for the person; "(none)" when it names none.
std::string SampleOf(const ClSMPFile &map, const std::string &family, const std::string &person)
{
    const std::string *sample = map.FindSample(family, person);
    return sample ? *sample : "(none)";
}

// The line each load problem names; 0 for a problem that starts otherwise.
std::vector<int> ProblemLines(const ClPedManager &manager)
{
    std::vector<int> lines;
    // "Line " has five characters, so the number starts at offset 5, and atoi stops at the first
    // character after the digits.
    for (const std::string &problem : manager.loadProblems)
        lines.push_back(problem.rfind("Line ", 0) == 0 ? std::atoi(problem.c_str() + 5) : 0);
    return lines;
}

St_PedRow ParseLinkage(const std::string &line, bool *accepted = nullptr)
{
    St_PedRow row;
    // Type 0 selects the LINKAGE columns, which need no layout; the custom layout test below
    // passes 2.
    const bool ok = row.Parse(line.c_str(), 0);
    if (accepted)
        *accepted = ok;
    return row;
}

TEST(PedigreeLinkageLine, Fields)
{
    struct Case {
        const char *line;
        // Six columns are the minimum: a line that ends after the sex is refused, while one
        // without any genotype tokens is accepted.
        bool accepted;
        const char *family, *person, *father, *mother;
        // Sex is kept as the number read, not narrowed to a byte: 258 stays 258 instead of
        // becoming 2. A value too large for the type stops at INT32_MAX, and text such as "M"
        // gives 0.
        int sex, affection;
        // A sample tag, in upper or lower case, ends the tokens: the 7 that follows "Smp: a.fsa"
        // is not one of them. A tag at the end of the line with no name after it is kept as an
        // ordinary token.
        std::vector<std::string> tokens;
        // With two tags on a line the last one wins, here "b.fsa".
        const char *sample;
    };
    const Case cases[] = {
        {"F1 P3 P1 P2 2 A 1/2 3 4", true, "F1", "P3", "P1", "P2", 2, 2, {"1", "2", "3", "4"}, ""},
        {"F1 P1 0 0 1", false, "", "", "", "", 0, 0, {}, ""},
        {"F1 P1 0 0 1 u", true, "F1", "P1", "0", "0", 1, 1, {}, ""},
        {"F1\tP1\t0\t0\tM\ta", true, "F1", "P1", "0", "0", 0, 2, {}, ""},
        {"F1 P1 0 0 1 2 5 6 smp: S01.fsa", true, "F1", "P1", "0", "0", 1, 2, {"5", "6"}, "S01.fsa"},
        {"F1 P1 0 0 1 2 5 Smp: a.fsa 7 SMP: b.fsa", true, "F1", "P1", "0", "0", 1, 2, {"5"}, "b.fsa"},
        {"F1 P1 0 0 1 2 5 Smp:", true, "F1", "P1", "0", "0", 1, 2, {"5", "Smp:"}, ""},
        {"  F1 P1 0 0 -1 x 9", true, "F1", "P1", "0", "0", -1, 0, {"9"}, ""},
        {"F1 P1 0 0 258 0", true, "F1", "P1", "0", "0", 258, 0, {}, ""},
        {"F1 P1 0 0 99999999999 0", true, "F1", "P1", "0", "0", INT32_MAX, 0, {}, ""},
        {"F1 P1 0 0 1 U\r", true, "F1", "P1", "0", "0", 1, 1, {}, ""},
    };
    for (const Case &c : cases) {
        bool accepted = false;
        const St_PedRow row = ParseLinkage(c.line, &accepted);
        SCOPED_TRACE(c.line);
        ASSERT_EQ(accepted, c.accepted);
        // The fields of a refused row are not looked at, so the table leaves them empty.
        if (!accepted)
            continue;
        EXPECT_EQ(row.familyName, c.family);
        EXPECT_EQ(row.personName, c.person);
        EXPECT_EQ(row.fatherName, c.father);
        EXPECT_EQ(row.motherName, c.mother);
        EXPECT_EQ(row.sex, c.sex);
        EXPECT_EQ(row.affection, c.affection);
        EXPECT_EQ(row.tokens, c.tokens);
        EXPECT_EQ(row.sampleName, c.sample);
    }
    const std::string codes = "012AaUuX9 ";
    // Matched to the codes by position: both cases of A give 2, both cases of U give 1, and any
    // character outside 0, 1, 2, A and U gives 0.
    const uint8_t expected[] = {0, 1, 2, 2, 2, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(St_PedRow::ParseAffectionCode(codes[i]), expected[i]) << codes[i];
}

TEST(PedigreeLinkageLine, LongFieldsAreCut)
{
    const std::string name(200, 'n');
    const std::string token(150, '7');
    const std::string sample(1200, 's');
    // Person name, token and sample are each made longer than their limit, while the other fields
    // stay short.
    const St_PedRow row = ParseLinkage("F " + name + " 0 0 1 1 " + token + " Smp: " + sample);
    EXPECT_EQ(row.personName.size(), St_BasicPedRow::MaxNameLength);
    ASSERT_EQ(row.tokens.size(), 1u);
    EXPECT_EQ(row.tokens[0].size(), St_PedRow::MaxTokenLength);
    EXPECT_LE(row.sampleName.size(), St_BasicPedRow::MaxSampleNameLength);
    // Cut fields are counted, not lost characters. The row is still accepted, so this count is how
    // a caller learns that something was shortened.
    EXPECT_EQ(row.truncatedFields, 3);
}

TEST(PedigreeLinkageLine, Format)
{
    St_PedRow row;
    row.familyName = "F1";
    row.personName = "P3";
    row.fatherName = "P1";
    row.motherName = "P2";
    row.sex = 2;
    row.affection = 2;
    row.tokens = {"1", "2"};
    // Every field is followed by a tab, the last one included, and there is neither a line end nor
    // a sample name in the text.
    EXPECT_EQ(row.FormatLinkageColumns(), "F1\tP3\tP1\tP2\t2\t2\t1\t2\t");
    const St_PedRow back = ParseLinkage(row.FormatLinkageColumns());
    EXPECT_EQ(back.personName, "P3");
    // The closing tab must not be read as one more, empty token, or each save and load would
    // lengthen the row.
    EXPECT_EQ(back.tokens, row.tokens);
    // A line of a thousand tokens is written whole.
    row.tokens.assign(1000, "12");
    std::string whole = "F1\tP3\tP1\tP2\t2\t2\t";
    for (int i = 0; i < 1000; ++i)
        whole += "12\t";
    EXPECT_EQ(row.FormatLinkageColumns(), whole);
}

TEST(PedigreeCustomLayout, Roles)
{
    St_PedigreeFileFormat layout;
    layout.SetSeparators(";");
    // The position in the list is the column and the value its role: column 0 is the person, 1 the
    // family, 2 the sex.
    layout.roles = {pcrPerson, pcrFamily, pcrSex};
    struct Case {
        const char *line;
        const char *family, *person;
        int sex;
    };
    // A heading line is parsed like data, its "Sex" becoming 0, and an empty line is accepted with
    // empty fields. Separators at the start are skipped and several in a row count as one, so
    // ";;p2;;f2;1;extra" yields p2, f2, 1; the fourth field has no role and is ignored.
    for (const Case &c : {Case{"p1;f1;2", "f1", "p1", 2}, Case{"Name;Family;Sex", "Family", "Name", 0},
                          Case{"", "", "", 0}, Case{";;p2;;f2;1;extra", "f2", "p2", 1}}) {
        St_PedRow row;
        // Parsing as type 2 takes separators and roles from this layout, so it has to be set
        // before Parse is called.
        row.layout = &layout;
        ASSERT_TRUE(row.Parse(c.line, 2)) << c.line;
        EXPECT_EQ(row.familyName, c.family) << c.line;
        EXPECT_EQ(row.personName, c.person) << c.line;
        EXPECT_EQ(row.sex, c.sex) << c.line;
        EXPECT_EQ(row.affection, 0);
        EXPECT_TRUE(row.tokens.empty());
    }
    St_PedigreeFileFormat many;
    many.SetSeparators("|:;,.-_+=#@");
    // Eleven characters are given and nine are kept, the same limit the layout editor applies; "#"
    // and "@" are lost.
    EXPECT_STREQ(many.separators, "|:;,.-_+=");
}

// GoogleTest makes a new fixture object for each test, so every test has its own folder member and
// file names can be used again.
class PedigreeFiles : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(PedigreeFiles, FamiliesFromRows)
{
    // The extension is in upper case on purpose: it must still be recognised as a LINKAGE file,
    // type 0, without asking for a layout.
    const std::string path = folder.File("fam.PRE");
    WriteFileText(path, "F1 A 0 0 1 1 1 2\r\n"
                        "F1 B 0 0 2 1 3 4\r\n"
                        "F1 C A B 2 2 1 3\r\n"
                        "F2 D 0 0 1 0\n"
                        "F1 E 0 0 1 0\n"
                        "short line\n");
    ClPedManager manager;
    // A family is a run of neighbouring rows with the same name. F1 comes back after F2 and
    // therefore opens a third family instead of joining the first.
    EXPECT_EQ(manager.LoadPedigreeFiles(path, ""), 3);
    EXPECT_EQ(manager.file.fileType, 0);
    // "short line" has too few columns and leaves no row behind, but it does not make the load
    // fail.
    EXPECT_EQ(manager.file.rows.GetCount(), 5);
    ASSERT_EQ(manager.GetFamilyCount(), 3);
    const char *names[] = {"F1", "F2", "F1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager.GetFamily(i)->number, i + 1);
        EXPECT_EQ(manager.GetFamily(i)->GetName(), names[i]);
    }
    const ClPedigree &f1 = *manager.GetFamily(0);
    ASSERT_EQ(f1.GetPersonCount(), 3);
    const St_PedPerson &child = *f1.GetPerson(2);
    // Parents are stored as person numbers counted from 1 within the family, although GetPerson
    // counts from 0.
    EXPECT_EQ(child.father, 1);
    EXPECT_EQ(child.mother, 2);
    // The rows say nothing about mates; A and B are linked because C names them both as parents.
    EXPECT_EQ(f1.GetPerson(0)->mate, 2);
    EXPECT_EQ(f1.GetPerson(1)->mate, 1);
    // Each token becomes an entry of its own with one allele and no marker name; two neighbouring
    // tokens are not joined to a pair here.
    ASSERT_EQ(child.fileGenotype.size(), 2u);
    EXPECT_TRUE(child.fileGenotype[0].marker.empty());
    EXPECT_EQ(child.fileGenotype[1].alleles, std::vector<std::string>{"3"});

    // A failed read keeps the families and the stored name.
    EXPECT_EQ(manager.LoadPedigreeFiles(folder.File("missing.ped"), ""), -1);
    EXPECT_EQ(manager.GetFamilyCount(), 3);
    EXPECT_EQ(manager.file.fileName, path);
}

TEST_F(PedigreeFiles, SameNamesAndParents)
{
    const std::string path = folder.File("dup.ped");
    WriteFileText(path, "F X 0 0 1 0\nF X 0 0 1 0\nF M 0 0 2 0\nF K X M 1 0\nF L K K 1 0\n");
    ClPedManager manager;
    ASSERT_EQ(manager.LoadPedigreeFiles(path, ""), 1);
    const ClPedigree &family = *manager.GetFamily(0);
    // Two persons are called X, numbers 1 and 2, and the child gets the later one.
    EXPECT_EQ(family.GetPerson(3)->father, 2);
    EXPECT_EQ(family.GetPerson(3)->mother, 3);
    EXPECT_EQ(family.GetPerson(4)->father, 4);
    // K is named as both parents of L. One person may fill only one place, so the father stays and
    // the mother is dropped.
    EXPECT_EQ(family.GetPerson(4)->mother, 0);

    // "0" stays no parent beside a person named 0, so a save reads back the same.
    const std::string zero = folder.File("zero.ped");
    WriteFileText(zero, "F 0 0 0 1 0\nF C 0 0 1 0\nF D C 0 2 1\n");
    ClPedManager named;
    ASSERT_EQ(named.LoadPedigreeFiles(zero, ""), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(named.GetFamily(0)->GetPerson(i)->mother, 0) << i;
    // The person named 0 would otherwise be found as the parent, and this one would even become
    // its own father.
    EXPECT_EQ(named.GetFamily(0)->GetPerson(0)->father, 0);
    EXPECT_EQ(named.GetFamily(0)->GetPerson(2)->father, 2);
}

TEST_F(PedigreeFiles, LinesOfSixHundredLociStayWhole)
{
    // Three persons with 1200 genotype columns: lines of about 3600 characters.
    std::string text;
    std::vector<std::vector<std::string>> tokens(3);
    const char *const persons[] = {"F1 A 0 0 1 1", "F1 B 0 0 2 1", "F1 C A B 2 2"};
    for (int p = 0; p < 3; ++p) {
        text += persons[p];
        for (int k = 0; k < 1200; ++k) {
            // The tokens alternate between 1 and 2, and neighbouring lines start with different
            // ones, so a token lost in the middle shifts all that follow and shows in the
            // comparison.
            tokens[std::size_t(p)].push_back(std::to_string(1 + (p + k) % 2));
            text += " " + tokens[std::size_t(p)].back();
        }
        text += "\r\n";
    }
    const std::string path = folder.File("wide.pre");
    WriteFileText(path, text);
    ClPedManager manager;
    ASSERT_EQ(manager.LoadPedigreeFiles(path, ""), 1);
    const ClPedigree &family = *manager.GetFamily(0);
    ASSERT_EQ(family.GetPersonCount(), 3);
    EXPECT_EQ(family.GetPerson(2)->father, 1);
    EXPECT_EQ(family.GetPerson(2)->mother, 2);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(family.GetPerson(p)->fileGenotype.size(), 1200u) << p;

    // Saved whole: every line has its six columns and all tokens.
    const std::string saved = folder.File("saved.pre");
    ASSERT_TRUE(manager.SavePedigreeFiles(saved, "", ""));
    const std::string written = ReadFileText(saved);
    std::size_t lines = 0;
    // The counter also picks the expected tokens, so the lines must come back in the order in
    // which they were written.
    for (std::size_t start = 0; start < written.size(); ++lines) {
        const std::size_t end = written.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = written.substr(start, end - start);
        std::vector<std::string> fields;
        // A field is whatever ends at a tab. As the last token has its tab too, a whole line gives
        // 6 + 1200 = 1206 fields.
        for (std::size_t at = 0, tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            fields.push_back(line.substr(at, tab - at));
        ASSERT_EQ(fields.size(), 1206u) << lines;
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 6, fields.end()), tokens[lines]);
        if (lines == 2) {
            // Parents are written by name, although the person holds them as numbers.
            EXPECT_EQ(fields[2], "A");
            EXPECT_EQ(fields[3], "B");
        }
        start = end + 2;
    }
    EXPECT_EQ(lines, 3u);

    // A sample map line longer than 1999 characters is one row as well.
    const std::string longSample = std::string(2500, 's') + ".fsa";
    const std::string map = folder.File("wide.smp");
    WriteFileText(map, "F1\tA\t" + longSample + "\r\nF1\tB\tb.fsa\r\n");
    ClSMPFile sampleMap;
    ASSERT_TRUE(sampleMap.ReadFile(map));
    // A line cut at some fixed length would leave a remainder behind as an extra row or spoil the
    // sample name.
    EXPECT_EQ(sampleMap.GetRowCount(), 2);
    EXPECT_EQ(SampleOf(sampleMap, "F1", "A"), longSample);
}

TEST_F(PedigreeFiles, DoubtfulLinesAreReportedAndWrittenBackAsRead)
{
    const std::string path = folder.File("doubtful.pre");
    WriteFileText(path, "\xEF\xBB\xBF"
                        "F1 A 0 0 1 U\n"       // 1: after a byte-order mark
                        "F1 B 0 0 2 1\n"       // 2
                        "F1 C A B 300 2\n"     // 3: sex 300
                        "F1 D A B -1 A\n"      // 4: sex -1
                        "F1 E X B 1 1\n"       // 5: unknown father
                        "F1 G G B 1 1\n"       // 6: its own father
                        "F1 H B B 2 1\n"       // 7: the same person as father and mother
                        "F2 P Q 0 1 0\n"       // 8
                        "F2 Q P 0 1 0\n"       // 9: P and Q each other's father
                        "F3 Z 0 0 1 0\n"       // 10
                        "F3 Z 0 0 2 0\n");     // 11: Z again
    ClPedManager manager;
    ASSERT_EQ(manager.LoadPedigreeFiles(path, ""), 3);
    const ClPedigree &f1 = *manager.GetFamily(0);
    EXPECT_EQ(f1.GetName(), "F1");
    ASSERT_EQ(f1.GetPersonCount(), 7);
    struct Case {
        int person;
        uint8_t sex;
        int father, mother;
    };
    // Persons count from 0 here and parents from 1. A sex other than a known code becomes 0:
    // neither 300 nor -1 may be narrowed into a wrong value. A parent that is unknown or the
    // person itself becomes 0, and when one person is named twice only the father's place is kept.
    for (const Case &c : {Case{2, 0, 1, 2}, Case{3, 0, 1, 2}, Case{4, 1, 0, 2}, Case{5, 1, 0, 2}, Case{6, 2, 2, 0}}) {
        const St_PedPerson &person = *f1.GetPerson(c.person);
        EXPECT_EQ(person.base.sex, c.sex) << person.base.name;
        EXPECT_EQ(person.father, c.father) << person.base.name;
        EXPECT_EQ(person.mother, c.mother) << person.base.name;
    }
    // The cycle is cut at the link that closes it: the drawing sees Q as P's father only.
    const ClPedigree &f2 = *manager.GetFamily(1);
    // P's row comes first, so its link to Q stands; Q's link back to P would close the circle and
    // is left out. Code that walks from child to parent can then come to an end.
    EXPECT_EQ(f2.GetPerson(0)->father, 2);
    EXPECT_EQ(f2.GetPerson(1)->father, 0);

    EXPECT_EQ(ProblemLines(manager), (std::vector<int>{3, 4, 5, 6, 7, 9, 11}))
        << ::testing::PrintToString(manager.loadProblems);

    // Saved as read: sex numbers and parent names kept, affection letters as digits.
    const std::string saved = folder.File("saved.pre");
    ASSERT_TRUE(manager.SavePedigreeFiles(saved, "", ""));
    // The rows keep the sex number and parent names as read, apart from the corrected values in
    // the persons, so doubtful input is not lost by loading and saving. Only the affection letters
    // change: U is written as 1 and A as 2.
    EXPECT_EQ(ReadFileText(saved), "F1\tA\t0\t0\t1\t1\t\r\n"
                                   "F1\tB\t0\t0\t2\t1\t\r\n"
                                   "F1\tC\tA\tB\t300\t2\t\r\n"
                                   "F1\tD\tA\tB\t-1\t2\t\r\n"
                                   "F1\tE\tX\tB\t1\t1\t\r\n"
                                   "F1\tG\tG\tB\t1\t1\t\r\n"
                                   "F1\tH\tB\tB\t2\t1\t\r\n"
                                   "F2\tP\tQ\t0\t1\t0\t\r\n"
                                   "F2\tQ\tP\t0\t1\t0\t\r\n"
                                   "F3\tZ\t0\t0\t1\t0\t\r\n"
                                   "F3\tZ\t0\t0\t2\t0\t\r\n");

    // A sex set in the editor replaces the one read.
    manager.GetFamily(0)->GetPerson(2)->base.sex = 2;
    // For the unchanged person the stored 0 still stands for the 300 that was read, and 300 is
    // written. Once the editor sets another value, that value must go to the file.
    ASSERT_TRUE(manager.SavePedigreeFiles(saved, "", ""));
    EXPECT_NE(ReadFileText(saved).find("F1\tC\tA\tB\t2\t2\t\r\n"), std::string::npos);
}

TEST_F(PedigreeFiles, WriteAndReadBack)
{
    ClPedManager manager;
    ClPedigree *family = manager.AddFamily();
    family->number = 1;
    family->SetName("F1");
    // Only persons 1 and 4 receive names below; 2 and 3 stay unnamed to show what is written for
    // them.
    for (int i = 0; i < 4; ++i)
        family->AddPerson();
    family->GetPerson(0)->base.name = "P1";
    family->GetPerson(0)->base.sex = 1;
    family->GetPerson(3)->base.name = "P3";
    family->GetPerson(3)->father = 1;
    family->GetPerson(3)->mother = 2;
    family->GetPerson(3)->base.sex = 2;
    family->GetPerson(3)->affection = 2;
    family->GetPerson(3)->fileGenotype = {{"", {"1"}}, {"", {"2"}}};
    family->GetPerson(3)->base.sampleFileName = "Sample 01.fsa";
    family->GetPerson(2)->father = 1;
    family->GetPerson(2)->mother = 2;

    const std::string path = folder.File("out.pre");
    const std::string map = folder.File("out.smp");
    ASSERT_TRUE(manager.SavePedigreeFiles(path, map, ""));
    // An unnamed person is written under its number, both in its own row and as a parent: person 3
    // has the parents "P1" and "2".
    EXPECT_EQ(ReadFileText(path), "F1\tP1\t0\t0\t1\t0\t\r\n"
                                  "F1\t2\t0\t0\t0\t0\t\r\n"
                                  "F1\t3\tP1\t2\t0\t0\t\r\n"
                                  "F1\tP3\tP1\t2\t2\t2\t1\t2\t\r\n");
    // The map has a line for each person, with nothing after the last tab if there is no sample.
    EXPECT_EQ(ReadFileText(map), "F1\tP1\t\r\nF1\t2\t\r\nF1\t3\t\r\nF1\tP3\tSample 01.fsa\r\n");
    EXPECT_EQ(manager.file.sampleMapName, map);

    ClPedManager back;
    ASSERT_EQ(back.LoadPedigreeFiles(path, map), 1);
    const ClPedigree &read = *back.GetFamily(0);
    ASSERT_EQ(read.GetPersonCount(), 4);
    // The blank survives because the map line is separated by tabs.
    EXPECT_EQ(read.GetPerson(3)->base.sampleFileName, "Sample 01.fsa");
    EXPECT_EQ(read.GetPerson(3)->father, 1);
    EXPECT_EQ(read.GetPerson(3)->mother, 2);
    EXPECT_EQ(read.GetPerson(3)->affection, 2);
    EXPECT_EQ(read.GetPerson(3)->fileGenotype.size(), 2u);
    // The number written in place of a missing name comes back as an ordinary name.
    EXPECT_EQ(read.GetPerson(1)->base.name, "2");
}

TEST_F(PedigreeFiles, FailedWritesAreReported)
{
    ClPedManager manager;
    ClPedigree *family = manager.AddFamily();
    family->SetName("F");
    family->AddPerson()->base.name = "A";
    const std::string path = folder.File("ok.ped");
    const std::string badMap = folder.File("no/such/folder/x.smp");
    struct Case {
        std::string path, map;
        bool result;
    };
    // The order matters for the check after the loop: only the first save succeeds. In the second
    // the pedigree path is good and the map alone fails, which still makes the whole result false.
    for (const Case &c : {Case{path, "", true}, Case{path, badMap, false}, Case{folder.File("no/such/x.ped"), "", false}}) {
        EXPECT_EQ(manager.SavePedigreeFiles(c.path, c.map, ""), c.result) << c.path << " " << c.map;
    }
    EXPECT_EQ(manager.file.fileName, path);
    ClPedManager empty;
    // A manager without families has nothing to write and reports failure even though the folder
    // can be written to.
    EXPECT_FALSE(empty.SavePedigreeFiles(folder.File("empty.ped"), "", ""));
}

// Each of the three files is replaced as a whole: a write that fails midway
// (a file-size limit, as a full disk) leaves the old bytes and no temporary,
// and a FIFO in the target's place is refused at once.
TEST_F(PedigreeFiles, SavesThatFailMidwayOrMeetAFifoKeepTheOldFile)
{
    constexpr rlim_t Limit = 4096;
    ClPedManager manager;
    ClPedigree *family = manager.AddFamily();
    family->SetName("F1");
    // The count is chosen to pass the limit. The shortest sample map line takes 22 bytes, so 400
    // of them make at least 8800, well over 4096.
    for (int i = 0; i < 400; ++i) {
        St_PedPerson *person = family->AddPerson();
        person->base.name = "Person" + std::to_string(i);
        person->base.sex = 1 + i % 2;
        person->base.sampleFileName = "Run " + std::to_string(i) + ".fsa";
    }
    for (int i = 0; i < 40; ++i) {
        auto *locus = new St_LociDesc_NumAlleles;
        locus->name = "D" + std::to_string(i);
        locus->alleleCount = 20;
        // Twenty alleles at 0.05 add up to 1. The 40 loci serve to make the parameter file long
        // enough as well.
        locus->geneFrequencies.assign(20, 0.05f);
        manager.parameters.lociDescriptions.Add(locus);
    }
    // The file's rows are built from the families here; both the pedigree writer and the map
    // filled below depend on them.
    manager.BuildRows();
    ClSMPFile map;
    for (int i = 0; i < manager.file.rows.GetCount(); ++i) {
        const St_PedRow *row = manager.file.rows.GetItem(i);
        map.AddRow(row->familyName, row->personName, row->sampleName);
    }
    using TWriter = std::function<bool(const std::string &path, std::string *error)>;
    // One signature for all three writers lets the same checks run on each of them.
    struct Writer {
        const char *what;
        TWriter write;
    };
    const Writer writers[] = {
        {"pedigree file", [&](const std::string &p, std::string *e) { return manager.file.WritePedigreeFile(p, "", e); }},
        {"sample map", [&](const std::string &p, std::string *e) { return map.WriteFile(p, e); }},
        {"LINKAGE parameter file",
         [&](const std::string &p, std::string *e) { return manager.parameters.WriteLinkageParameterFile(p, e); }},
    };
    const std::string old = "old bytes\r\n";
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.what);
        const std::string whole = folder.File("whole");
        ASSERT_TRUE(w.write(whole, nullptr));
        // Without this check a file that fits within the limit would be written whole, and the
        // failure below would never be put to the test.
        ASSERT_GT(std::filesystem::file_size(whole), Limit) << "the limited write must fail midway";
        std::filesystem::remove(whole);
        // Set again for each writer, after the successful write, so that the check at the end can
        // tell whether a failed one has touched the stored name.
        manager.file.fileName = "kept";

        const std::string path = folder.File("old");
        WriteFileText(path, old);
        std::string error;
        // Starts as true so that the check below cannot pass unless the writer itself returned
        // false.
        bool written = true;
        {
            // The limit lasts only to the end of this block. It must be gone before the test goes
            // on, as the next writer's first file has to pass 4096 bytes.
            const ClFileSizeLimit limit(Limit);
            ASSERT_TRUE(limit.Active());
            written = w.write(path, &error);
        }
        EXPECT_FALSE(written);
        // The error names the target path the caller gave, the step that failed and the system's
        // text for EFBIG.
        EXPECT_EQ(error, path + ": write: File too large");
        const std::string kept = ReadFileText(path);
        EXPECT_TRUE(kept == old) << "the old file holds " << kept.size() << " other bytes";

        const std::string fifo = folder.File("fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Opening a FIFO for writing normally waits until a reader appears, so the kind of file
        // has to be known before such an open, or the save would hang.
        EXPECT_FALSE(w.write(fifo, &error));
        EXPECT_EQ(error, fifo + ": not a regular file: a FIFO");
        struct stat info {};
        // Looks at the entry itself: a writer that replaced the target by renaming a new file over
        // it would have left a regular file here.
        ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_EQ(manager.file.fileName, "kept");
        // Exactly "old" and "fifo" may remain; a third entry would be a temporary left by one of
        // the two failed writes.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
                  2)
            << "no temporary is left";
        // The next writer needs an empty folder: mkfifo fails if the name exists, and the count of
        // two would no longer hold.
        std::filesystem::remove(path);
        std::filesystem::remove(fifo);
    }
}

TEST_F(PedigreeFiles, SampleMapOverridesTag)
{
    const std::string path = folder.File("tag.PED");
    const std::string map = folder.File("tag.smp");
    WriteFileText(path, "F1 P1 0 0 1 2 5 6 smp: S01.fsa\nF1 P2 0 0 2 2 7 8 Smp: S02.fsa\n");
    WriteFileText(map, "F1\tP1\tOther sample.fsa\r\n");
    ClPedManager manager;
    ASSERT_EQ(manager.LoadPedigreeFiles(path, map), 1);
    EXPECT_EQ(manager.GetFamily(0)->GetPerson(0)->base.sampleFileName, "Other sample.fsa");
    // The map names only P1, so P2 keeps the sample from its own tag; the map replaces single
    // entries, not the whole set.
    EXPECT_EQ(manager.GetFamily(0)->GetPerson(1)->base.sampleFileName, "S02.fsa");
    // The tag and its file name are not counted among the genotype tokens, 5 and 6.
    EXPECT_EQ(manager.GetFamily(0)->GetPerson(0)->fileGenotype.size(), 2u);
    EXPECT_EQ(manager.file.sampleMapName, map);
}

TEST_F(PedigreeFiles, CustomLayoutThroughChooser)
{
    const std::string path = folder.File("people.txt");
    WriteFileText(path, "Name;Family;Sex\np1;f1;2\n");
    ClPedManager manager;
    int asked = 0;
    bool accept = false;
    // The chooser fills in the layout and may read from the open file for a preview; its result
    // says whether the user accepted.
    manager.file.formatChooser = [&](St_PedigreeFileFormat &layout, std::istream &in) {
        ++asked;
        std::string first;
        // This uses up the first line on purpose. The load must still deliver that line as a row,
        // so it cannot simply go on from where the chooser stopped reading.
        std::getline(in, first);
        EXPECT_EQ(first, "Name;Family;Sex");
        layout.SetSeparators(";");
        layout.roles = {pcrPerson, pcrFamily, pcrSex};
        return accept;
    };
    // A refused layout gives 0, not -1, and leaves the file name empty, while the file type has
    // already been set to 2.
    EXPECT_EQ(manager.LoadPedigreeFiles(path, ""), 0);
    EXPECT_EQ(manager.file.fileType, 2);
    EXPECT_TRUE(manager.file.fileName.empty());
    accept = true;
    // The heading line counts as a row too: it makes the family "Family" with the person "Name",
    // followed by f1 with p1.
    EXPECT_EQ(manager.LoadPedigreeFiles(path, ""), 2);
    // The chooser is asked at every load, even for a file seen before.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(manager.GetFamilyCount(), 2);
    EXPECT_EQ(manager.GetFamily(1)->GetName(), "f1");
    EXPECT_EQ(manager.GetFamily(1)->GetPerson(0)->base.name, "p1");
    EXPECT_EQ(manager.GetFamily(1)->GetPerson(0)->base.sex, 2);

    // A cancelled choice keeps the families, rows and names of the last read.
    const std::string linkage = folder.File("kept.ped");
    WriteFileText(linkage, "K A 0 0 1 0\n");
    ASSERT_EQ(manager.LoadPedigreeFiles(linkage, ""), 1);
    accept = false;
    EXPECT_EQ(manager.LoadPedigreeFiles(path, ""), 0);
    EXPECT_EQ(manager.GetFamilyCount(), 1);
    EXPECT_EQ(manager.file.rows.GetCount(), 1);
    EXPECT_EQ(manager.file.fileName, linkage);

    ClPedManager noChooser;
    // Without a chooser the result is the same as for a cancelled choice.
    EXPECT_EQ(noChooser.LoadPedigreeFiles(path, ""), 0);
    // A missing file is reported as -1 even when no chooser is set, so failing to open it takes
    // precedence over having no layout.
    EXPECT_EQ(noChooser.LoadPedigreeFiles(folder.File("absent"), ""), -1);
    EXPECT_EQ(noChooser.file.fileType, 2);
}

TEST_F(PedigreeFiles, SampleMapRoundTrip)
{
    ClSMPFile map;
    // Family and person are both needed to find a row again, so neither may be empty. An empty
    // sample is allowed, and so is a second row for the same person.
    EXPECT_FALSE(map.AddRow("", "P1", "a.fsa"));
    EXPECT_FALSE(map.AddRow("F1", "", "a.fsa"));
    EXPECT_TRUE(map.AddRow("F1", "P1", "a.fsa"));
    EXPECT_TRUE(map.AddRow("F1", "P2", "b.fsa"));
    EXPECT_TRUE(map.AddRow("f1", "P2", "lower.fsa"));
    EXPECT_TRUE(map.AddRow("F1", "P2", "second.fsa"));
    EXPECT_TRUE(map.AddRow("F1", "P3", ""));
    EXPECT_TRUE(map.AddRow("F2", "P4", "Sample 01/run 2.fsa"));
    const std::string path = folder.File("map.smp");
    ASSERT_TRUE(map.WriteFile(path));
    EXPECT_EQ(ReadFileText(path), "F1\tP1\ta.fsa\r\nF1\tP2\tb.fsa\r\nf1\tP2\tlower.fsa\r\nF1\tP2\tsecond.fsa\r\n"
                                  "F1\tP3\t\r\nF2\tP4\tSample 01/run 2.fsa\r\n");
    ClSMPFile back;
    ASSERT_TRUE(back.ReadFile(path));
    // Six rows were written and five come back: the line of P3 has no sample and gives no row when
    // it is read.
    EXPECT_EQ(back.GetRowCount(), 5);
    struct Case {
        const char *family, *person, *sample;
    };
    // The lookup respects case in both names, and of two rows for F1 P2 the first one wins.
    for (const Case &c : {Case{"F1", "P2", "b.fsa"}, Case{"f1", "P2", "lower.fsa"}, Case{"F1", "P3", nullptr},
                          Case{"F2", "P4", "Sample 01/run 2.fsa"}, Case{"F3", "P1", nullptr}, Case{"F1", "p1", nullptr}}) {
        EXPECT_EQ(SampleOf(back, c.family, c.person), c.sample ? c.sample : "(none)") << c.family << " " << c.person;
    }
    EXPECT_FALSE(map.WriteFile(folder.File("no/dir/x.smp")));
    EXPECT_FALSE(back.ReadFile(folder.File("none.smp")));
    // The failed read just before must not have emptied the map.
    EXPECT_EQ(back.GetRowCount(), 5);
}

TEST_F(PedigreeFiles, HandMadeSampleMap)
{
    const std::string path = folder.File("hand.smp");
    // Blank-separated lines, then tab-separated ones, where names may hold
    // blanks but the blanks before the family name are ignored as well.
    WriteFileText(path, "  F1 P1 s1.fsa extra\nF1/P2/s2.fsa\nF1 P3\nF2  P4   Sample 4.fsa\n"
                        "  F3\tP5\ta.fsa\n \t F4\tP6\tb.fsa\n\tF5 x\tP7 y\tc d.fsa\n");
    ClSMPFile map;
    ASSERT_TRUE(map.ReadFile(path));
    // Seven lines give six rows, as "F1 P3" lacks a sample.
    EXPECT_EQ(map.GetRowCount(), 6);
    EXPECT_EQ(SampleOf(map, "F1", "P1"), "s1.fsa");
    // In a line without tabs a slash separates fields just like a blank.
    EXPECT_EQ(SampleOf(map, "F1", "P2"), "s2.fsa");
    // Here the blank inside "Sample 4.fsa" ends the field; only a tab-separated line can hold such
    // a name whole, as in the last check.
    EXPECT_EQ(SampleOf(map, "F2", "P4"), "Sample");
    EXPECT_EQ(SampleOf(map, "F3", "P5"), "a.fsa");
    EXPECT_EQ(SampleOf(map, "F4", "P6"), "b.fsa");
    EXPECT_EQ(SampleOf(map, "F5 x", "P7 y"), "c d.fsa");
}

// A NUL byte is a character of its field, kept through a load and a save; a
// lone CR ends a line as CR LF and LF do.
TEST_F(PedigreeFiles, NulBytesAndLineEnds)
{
    // The s suffix on the literals keeps their full length, since a string built from a plain
    // character pointer ends at the first NUL. Some literals are split after the NUL because a
    // digit following it would be taken as part of the octal escape.
    struct Case {
        const char *what;
        std::string pedigree, map;
        std::vector<std::string> tokensOfB;
        std::vector<int> problemLines;
        std::string saved, savedMap;
    };
    // Shared by the cases that differ only in their line ends, as a save writes CR LF whatever was
    // read.
    const std::string savedPlain = "F1\tA\t0\t0\t1\t1\t1\t2\t\r\nF1\tB\t0\t0\t2\t1\t3\t4\t\r\nF1\tC\tA\tB\t2\t2\t1\t3\t\r\n";
    const Case cases[] = {
        {"a NUL byte inside a line",
         "F1 A 0 0 1 1 1 2\nF1 B 0 0 2 1 5\0"
         "6 7 8\nF1 C A B 2 2 1 3\n"s,
         "F1\tA\ta\0b.fsa\nF1 C c.fsa\n"s,
         {"5\0"
          "6"s,
          "7", "8"},
         {2},
         "F1\tA\t0\t0\t1\t1\t1\t2\t\r\nF1\tB\t0\t0\t2\t1\t5\0"
         "6\t7\t8\t\r\nF1\tC\tA\tB\t2\t2\t1\t3\t\r\n"s,
         "F1\tA\ta\0b.fsa\r\nF1\tB\t\r\nF1\tC\tc.fsa\r\n"s},
        {"lone CR line ends",
         "F1 A 0 0 1 1 1 2\rF1 B 0 0 2 1 3 4\rF1 C A B 2 2 1 3\r",
         "F1\tA\ta.fsa\rF1\tC\tc.fsa\r",
         {"3", "4"},
         {},
         savedPlain,
         "F1\tA\ta.fsa\r\nF1\tB\t\r\nF1\tC\tc.fsa\r\n"},
        {"CR LF, LF and CR mixed, the last line without a break",
         "F1 A 0 0 1 1 1 2\r\nF1 B 0 0 2 1 3 4\nF1 C A B 2 2 1 3",
         "F1\tA\ta.fsa\r\nF1\tC\tc.fsa",
         {"3", "4"},
         {},
         savedPlain,
         "F1\tA\ta.fsa\r\nF1\tB\t\r\nF1\tC\tc.fsa\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("lines.pre"), map = folder.File("lines.smp");
        WriteFileText(path, c.pedigree);
        WriteFileText(map, c.map);
        ClPedManager manager;
        ASSERT_EQ(manager.LoadPedigreeFiles(path, map), 1);
        const ClPedigree &family = *manager.GetFamily(0);
        ASSERT_EQ(family.GetPersonCount(), 3);
        std::vector<std::string> tokens;
        // Flattened so that the comparison does not depend on how the alleles are grouped into
        // entries.
        for (const St_MarkerAlleleType &entry : family.GetPerson(1)->fileGenotype)
            tokens.insert(tokens.end(), entry.alleles.begin(), entry.alleles.end());
        EXPECT_EQ(tokens, c.tokensOfB);
        EXPECT_EQ(family.GetPerson(2)->father, 1);
        EXPECT_EQ(family.GetPerson(2)->mother, 2);
        EXPECT_EQ(ProblemLines(manager), c.problemLines) << ::testing::PrintToString(manager.loadProblems);

        const std::string saved = folder.File("saved.pre"), savedMap = folder.File("saved.smp");
        ASSERT_TRUE(manager.SavePedigreeFiles(saved, savedMap, ""));
        EXPECT_EQ(ReadFileText(saved), c.saved);
        // B has no line in the map that was read but gets one with an empty sample, because the
        // saved map is made from the persons.
        EXPECT_EQ(ReadFileText(savedMap), c.savedMap);
    }
}

TEST_F(PedigreeFiles, SampleMapNulBytesAndLineEnds)
{
    // A NUL does not separate fields, even in a line split at blanks, and it does not end the
    // name.
    struct Case {
        const char *what;
        std::string text;
        std::string sampleOfA, sampleOfB;
        std::string written;
    };
    const Case cases[] = {
        {"a NUL byte inside a tab-separated line", "F1\tA\ta\0b.fsa\r\nF1\tB\tb.fsa\r\n"s, "a\0b.fsa"s, "b.fsa",
         "F1\tA\ta\0b.fsa\r\nF1\tB\tb.fsa\r\n"s},
        {"a NUL byte inside a blank-separated line", "F1 A a\0b.fsa\nF1 B b.fsa\n"s, "a\0b.fsa"s, "b.fsa",
         "F1\tA\ta\0b.fsa\r\nF1\tB\tb.fsa\r\n"s},
        {"lone CR line ends", "F1\tA\ta.fsa\rF1\tB\tb.fsa\r", "a.fsa", "b.fsa",
         "F1\tA\ta.fsa\r\nF1\tB\tb.fsa\r\n"},
        {"a byte-order mark, then LF and CR", "\xEF\xBB\xBF" "F1\tA\ta.fsa\nF1\tB\tb.fsa\r", "a.fsa", "b.fsa",
         "F1\tA\ta.fsa\r\nF1\tB\tb.fsa\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("read.smp"), copy = folder.File("copy.smp");
        WriteFileText(path, c.text);
        ClSMPFile map;
        ASSERT_TRUE(map.ReadFile(path));
        EXPECT_EQ(map.GetRowCount(), 2);
        EXPECT_EQ(SampleOf(map, "F1", "A"), c.sampleOfA);
        EXPECT_EQ(SampleOf(map, "F1", "B"), c.sampleOfB);
        ASSERT_TRUE(map.WriteFile(copy));
        // Whatever the input looked like, the copy has tabs between fields, CR LF after each line
        // and no byte-order mark.
        EXPECT_EQ(ReadFileText(copy), c.written);
    }
}

// Family and person stay apart in the lookup whatever bytes they hold: pairs
// whose joined texts are the same name different persons.
TEST_F(PedigreeFiles, SampleMapPairsThatJoinAlikeStayApart)
{
    const std::string path = folder.File("nul.smp");
    // The pairs are built to collide under a simple key. The first two both give a, NUL, b, NUL, c
    // when joined with a NUL; the next two, like the last two, give the same bytes when joined
    // with nothing between them.
    WriteFileText(path, "a\0b\tc\tfirst.fsa\r\n"
                        "a\tb\0c\tsecond.fsa\r\n"
                        "a\0\tb\tthird.fsa\r\n"
                        "a\t\0b\tfourth.fsa\r\n"
                        "1\t\0a\tfifth.fsa\r\n"
                        "1\0\ta\tsixth.fsa\r\n"s);
    ClSMPFile map;
    ASSERT_TRUE(map.ReadFile(path));
    ASSERT_EQ(map.GetRowCount(), 6);
    const std::pair<std::string, std::string> persons[] = {
        {"a\0b"s, "c"}, {"a", "b\0c"s}, {"a\0"s, "b"}, {"a", "\0b"s}, {"1", "\0a"s}, {"1\0"s, "a"}};
    const char *const samples[] = {"first.fsa", "second.fsa", "third.fsa", "fourth.fsa", "fifth.fsa", "sixth.fsa"};
    // A key that mixed up two persons would return the sample of the wrong one here, since all six
    // samples differ.
    for (std::size_t i = 0; i < std::size(persons); ++i)
        EXPECT_EQ(SampleOf(map, persons[i].first, persons[i].second), samples[i]) << i;
    // Each of these names occurs only with a NUL beside it or with another partner, so a lookup
    // that stopped at a NUL or skipped it would wrongly find a sample.
    EXPECT_EQ(SampleOf(map, "a", "b"), "(none)");
    // The joined text of the first two pairs, offered as a family name alone, must not match
    // either of them.
    EXPECT_EQ(SampleOf(map, "a\0b\0c"s, ""), "(none)");
}

} // namespace
