/*
 * Lays a CMF 1.0 record tree out as plain text, one value per line, gathered in the stream's text
 * and handed over by Close. No line carries a label, so the order of the writes is the format. A
 * count line stands before each list, and that same count field, not the vector's size, drives the
 * loop after it.
 */
#include "modules/forensic/codis/CmfFile.h"

#include "modules/forensic/codis/AnsiFileStream.h"

namespace {

template <class T>
const T &Entry(const std::vector<T> &list, int index)
{
    // A negative index becomes a huge size_t here, so at() throws for it too.
    return list.at(static_cast<std::size_t>(index));
}

void WritePacket(std::string &out, const St_CmfExportPacket &packet)
{
    WriteLine(out, packet.PacketType);
    WriteLine(out, "1.0");
    WriteLine(out, packet.Result.AnalysisType);
    const St_PCR &pcr = packet.Result.PCR;
    for (const std::string *text : {&pcr.SpecimenNumber, &pcr.SpecimenText, &pcr.SpecimenCategory, &pcr.TissueType,
                                    &pcr.TissueForm, &pcr.PopulationGroup})
        WriteLine(out, *text);
    // With a count of 2 and one marker in the list, that marker is appended and Entry then throws
    // on index 1.
    WriteIntLine(out, pcr.MarkerCount);
    for (int m = 0; m < pcr.MarkerCount; ++m) {
        const St_CmfMarker &marker = Entry(pcr.Markers, m);
        WriteLine(out, marker.MarkerName);
        WriteIntLine(out, marker.ReadingCount);
        for (int r = 0; r < marker.ReadingCount; ++r) {
            const St_CmfMarkerReading &reading = Entry(marker.Readings, r);
            WriteLine(out, reading.ReadingBy);
            WriteLine(out, reading.ReadingDate);
            WriteLine(out, reading.ReadingTime);
            WriteIntLine(out, reading.AlleleCount);
            for (int a = 0; a < reading.AlleleCount; ++a)
                WriteLine(out, Entry(reading.Alleles, a));
        }
    }
}

} // namespace

bool WriteCmf1(const ClCmfFile &file, const std::string &path)
{
    ClAnsiFileStream stream(path);
    std::string &out = stream.Text();
    WriteLine(out, "1.0");
    WriteIntLine(out, file.HeaderNumber);
    WriteLine(out, file.MessageType);
    if (file.MessageType != "Import") {
        stream.Close();
        return false;
    }
    const St_CmfImport &import = file.ImportMessage;
    for (const std::string *text : {&import.SourceORI, &import.DestinationORI, &import.SubmissionDateTime,
                                    &import.ImagingSystemOrg, &import.ImagingSystem})
        WriteLine(out, *text);
    WriteIntLine(out, import.PacketCount);
    for (int p = 0; p < import.PacketCount; ++p) {
        const St_CmfExportPacket &packet = Entry(import.Packets, p);
        // Tested packet by packet: if the third has another type, the header lines, the packet
        // count and two whole packets are already gathered when the stream is closed.
        if (packet.PacketType != "DNA Analysis Result" || packet.Result.AnalysisType != "PCR") {
            stream.Close();
            return false;
        }
        WritePacket(out, packet);
    }
    stream.Close();
    return true;
}
