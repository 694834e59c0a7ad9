#pragma once
// Joins PDF documents into one with their pages in order (through qpdf). The
// first document's catalogue and information stand for the whole; the pages of
// the others are copied into it with what they use.

#include <string>
#include <string_view>
#include <vector>

// False, with the reason, when a document is damaged: qpdf fails on it or
// warns about it (a repaired document may be a wrong one); joined is then left
// as it was.
bool JoinPdfDocuments(const std::vector<std::string_view> &documents, std::string &joined,
                      std::string *error = nullptr);
