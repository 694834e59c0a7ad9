#pragma once
// The sample group file: a user-written text file with one group per line, the
// reference sample's display name first and then the names of the samples
// compared with it, separated by tabs. Lines starting with ">" (after trimming)
// are titles or comments; empty lines are skipped.

#include <cstdint>
#include <string>
#include <vector>

using TSampleGroupRows = std::vector<std::vector<std::string>>;

// The largest group file read: a list of sample names.
inline constexpr std::uintmax_t MaxSampleGroupFileBytes = std::uintmax_t(16) << 20;

// Replaces the rows with those of the file, each line read whole (LF, CR LF
// or a lone CR ends one; a leading byte-order mark is dropped), and
// returns their count; -1 when the file cannot be opened or read (only a
// regular file of at most MaxSampleGroupFileBytes is opened), with the reason
// in *error; the rows then stay as they were.
int ReadSampleGroupFile(const std::string &path, TSampleGroupRows &rows, std::string *error = nullptr);

// The same lines split at tabs into trimmed fields, without comment lines:
// every non-empty line is a row.
int ReadTabSeparatedRows(const std::string &path, TSampleGroupRows &rows, std::string *error = nullptr);

// Index of the first text equal to the given one (case-sensitive), -1 when none is.
int FindTextIndex(const std::vector<std::string> &texts, const std::string &text);

// "Cannot read the group file <path>: <reason>", shown as an error when a
// chosen group file cannot be read.
std::string GroupFileReadErrorText(const std::string &path, const std::string &reason);

// "<n> samples in group file are not found in project.", shown with the caption "Warning".
std::string MissingGroupSamplesText(int count);
inline constexpr const char *MissingGroupSamplesCaption = "Warning";
