#pragma once
// Shared pieces of the panel and size-standard file readers and writers.

#include <pugixml.hpp>

#include <cstdint>
#include <string>

// Line end of the written panel and size-standard files.
inline constexpr const char *CRLF = "\r\n";

// One line inside a size standard's xmlSizeStandard element: eight blanks,
// <name>value</name> and CRLF. The value is written as given.
std::string SizeStdElementLine(const char *name, const std::string &value);

// Largest panel, bin or size-standard file read (XML, legacy or GeneMapper text).
inline constexpr std::uintmax_t MaxPanelFileBytes = std::uintmax_t(64) << 20;

// Parses a file: only a regular file of at most MaxPanelFileBytes (else false,
// with the reason in error when given). pugixml reads only the named file: a
// DOCTYPE, entity declarations or references in the content never make it
// open another file or a URL (undeclared entities stay unexpanded text).
bool LoadXmlFile(const std::string &path, pugi::xml_document &document, unsigned options,
                 std::string *error = nullptr);

// Element or attribute text made safe for XML: markup characters, quotes and
// the line characters become references, other control characters blanks;
// bytes that are not UTF-8 are taken as Latin-1 and encoded as UTF-8.
std::string XmlEscape(const std::string &text);

// A float of a panel, bin or size-standard file: the number of the text when
// it is finite and within -limit .. limit (MaxStoredSizeBp for sizes, widths
// and boundaries); otherwise throws EStringToFloatConvertError, as text that
// does not convert does.
float StoredFloatFromText(const std::string &text, float limit);

// All text below a node, in document order.
std::string NodeText(const pugi::xml_node &node);

// The node's name, trimmed and upper-cased (ASCII).
std::string UpperName(const pugi::xml_node &node);

// The text without leading and trailing blanks and control characters.
std::string TrimText(const std::string &text);

// Replaces the file as a whole (WriteFileAtomically), so that a failed write
// never leaves a damaged file behind; a read-only target is refused.
bool WriteTextFile(const std::string &path, const std::string &content);

// True when the file name's extension is ".xml" in any case.
bool HasXmlExtension(const std::string &path);
