#pragma once
// Replaces a file as a whole: the bytes go to a temporary file in the target's
// folder, which is flushed to disk and then renamed over the target. A failure
// at any step leaves the previous file as it was and removes the temporary.
// The temporary is named "<name>.tmp<pid>.XXXXXX"; a save removes those of its
// target whose process no longer runs (left by a save that was killed).

#include <string>
#include <string_view>

// True when the file now holds exactly the bytes. On failure error (when given)
// receives a short description of the step that failed.
bool WriteFileAtomically(const std::string &path, std::string_view bytes, std::string *error = nullptr);
