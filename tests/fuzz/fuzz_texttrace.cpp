// Fuzz target of the text-trace reader: a trace read is written as SCF and
// .BX1, and the SCF file is read back.

#include "FuzzInput.h"

#include "model/io/ScfFile.h"
#include "model/io/TextTrace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    ClFuzzFile file(data, size);
    St_TextData trace;
    if (LoadTextTrace(trace, file.Path()) <= 0)
        return 0;
    St_TextExportOptions options;
    options.CondenseFrames = 1 + int(size % 3);
    const std::string scf = FuzzScratchFolder() + "/trace.scf";
    if (WriteTextTraceAsScf(trace, scf, options)) {
        ClScfFile back;
        if (!back.ReadScf(scf))
            FuzzFail("an SCF file written from a text trace is not read back: " + back.GetErrorText());
    }
    WriteTextTraceAsBx1(trace, FuzzScratchFolder() + "/trace.bx1", options);
    return 0;
}
