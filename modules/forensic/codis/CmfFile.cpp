#include "modules/forensic/codis/CmfFile.h"

#include "modules/forensic/codis/AnsiFileStream.h"

#include <cstdio>

namespace {

template <class T>
const T &Entry(const std::vector<T> &list, int index)
{
    return list.at(static_cast<std::size_t>(index));
}

void WritePacket(std::FILE *f, const St_CmfExportPacket &packet)
{
    WriteLine(f, packet.PacketType);
    WriteLine(f, "1.0");
    WriteLine(f, packet.Result.AnalysisType);
    const St_PCR &pcr = packet.Result.PCR;
    for (const std::string *text : {&pcr.SpecimenNumber, &pcr.SpecimenText, &pcr.SpecimenCategory, &pcr.TissueType,
                                    &pcr.TissueForm, &pcr.PopulationGroup})
        WriteLine(f, *text);
    WriteIntLine(f, pcr.MarkerCount);
    for (int m = 0; m < pcr.MarkerCount; ++m) {
        const St_CmfMarker &marker = Entry(pcr.Markers, m);
        WriteLine(f, marker.MarkerName);
        WriteIntLine(f, marker.ReadingCount);
        for (int r = 0; r < marker.ReadingCount; ++r) {
            const St_CmfMarkerReading &reading = Entry(marker.Readings, r);
            WriteLine(f, reading.ReadingBy);
            WriteLine(f, reading.ReadingDate);
            WriteLine(f, reading.ReadingTime);
            WriteIntLine(f, reading.AlleleCount);
            for (int a = 0; a < reading.AlleleCount; ++a)
                WriteLine(f, Entry(reading.Alleles, a));
        }
    }
}

} // namespace

bool WriteCmf1(const ClCmfFile &file, const std::string &path)
{
    ClAnsiFileStream stream(path, "w");
    std::FILE *f = stream.GetFile();
    WriteLine(f, "1.0");
    WriteIntLine(f, file.HeaderNumber);
    WriteLine(f, file.MessageType);
    if (file.MessageType != "Import") {
        stream.Close();
        return false;
    }
    const St_CmfImport &import = file.ImportMessage;
    for (const std::string *text : {&import.SourceORI, &import.DestinationORI, &import.SubmissionDateTime,
                                    &import.ImagingSystemOrg, &import.ImagingSystem})
        WriteLine(f, *text);
    WriteIntLine(f, import.PacketCount);
    for (int p = 0; p < import.PacketCount; ++p) {
        const St_CmfExportPacket &packet = Entry(import.Packets, p);
        if (packet.PacketType != "DNA Analysis Result" || packet.Result.AnalysisType != "PCR") {
            stream.Close();
            return false;
        }
        WritePacket(f, packet);
    }
    stream.Close();
    return true;
}
