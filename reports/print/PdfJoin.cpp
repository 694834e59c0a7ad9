/*
 * Appends the pages of the later documents to the first one in memory and writes that as the
 * joined document. Inputs are parsed with repair switched off, so damage shows up either as an
 * exception or as a warning, and both end in the same failure path. The result is handed to the
 * caller in the last step, after the inputs' warnings have been looked at.
 */
#include "reports/print/PdfJoin.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>

namespace {

// The first warning of a document, if it has any.
bool Warned(QPDF &pdf, std::string &why)
{
    if (!pdf.anyWarnings())
        return false;
    why = pdf.getWarnings().front().what();
    return true;
}

} // namespace

bool JoinPdfDocuments(const std::vector<std::string_view> &documents, std::string &joined, std::string *error)
{
    const auto fail = [error](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    if (documents.empty())
        return fail("no documents to join");
    try {
        // The later documents' streams are read from them while the whole is written.
        std::vector<std::unique_ptr<QPDF>> pdfs;
        for (size_t d = 0; d < documents.size(); ++d) {
            auto pdf = std::make_unique<QPDF>();
            // Suppressed warnings are still collected, which Warned relies on; they just stay off
            // the error stream.
            pdf->setSuppressWarnings(true);
            pdf->setAttemptRecovery(false);
            const std::string name = "document " + std::to_string(d + 1);
            // qpdf reads from the caller's memory without copying it, so the views must stay valid
            // until the write is done.
            pdf->processMemoryFile(name.c_str(), documents[d].data(), documents[d].size());
            pdfs.push_back(std::move(pdf));
        }
        QPDF &first = *pdfs.front();
        QPDFPageDocumentHelper whole(first);
        whole.getAllPages();
        for (size_t d = 1; d < pdfs.size(); ++d)
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*pdfs[d]).getAllPages())
                whole.addPage(page, false);
        std::string out;
        Pl_String sink("joined PDF", nullptr, out);
        QPDFWriter writer(first);
        writer.setOutputPipeline(&sink);
        // The streams go out as they came: the parts are compressed already.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        // qpdf resolves objects as they are needed, so the check waits until the write, which may
        // itself add warnings.
        for (const std::unique_ptr<QPDF> &pdf : pdfs) {
            std::string why;
            if (Warned(*pdf, why))
                return fail(why);
        }
        joined = std::move(out);
        return true;
    } catch (const std::exception &fault) {
        return fail(fault.what());
    }
}
