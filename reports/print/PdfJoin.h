#pragma once
// Joins PDF documents, each written whole by the PDF writer (one cross-reference
// table, a flat page tree), into one document with their pages in order. The
// first document's catalogue, information and page tree stand for the whole;
// the objects of the others are renumbered after it.

#include <string>
#include <string_view>
#include <vector>

// False, with the reason, when a document is not of that form; joined is then
// left as it was.
bool JoinPdfDocuments(const std::vector<std::string_view> &documents, std::string &joined,
                      std::string *error = nullptr);
