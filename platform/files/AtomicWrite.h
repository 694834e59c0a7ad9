#pragma once
// Replaces a file as a whole: the bytes go to a temporary file in the target's
// folder, which is flushed to disk and then renamed over the target. A failure
// at any step leaves the previous file as it was and removes the temporary.
// A target that is a symbolic link stays one: the file it names (through any
// chain of links; a dangling link's too) is replaced, its temporary beside it.
// A target without its owner's write permission is refused ("read-only file"),
// and so is one this user may not write ("file not writable").
// The temporary is named "<name>.tmp<pid>.XXXXXX" and locked while it is
// written; a save removes those of its target left by saves that were killed:
// the pid does not run here, the file is an hour old and nobody locks it.

#include <cstddef>
#include <string>
#include <string_view>

// Bytes the temporary's name adds to the target's file name (".tmp", a pid of
// at most 10 digits, "." and 6 characters): a target whose file name leaves
// less room than that below the file system's limit cannot be written.
inline constexpr std::size_t TemporaryNameExtraBytes = 21;

// True when the file now holds exactly the bytes. On failure error (when given)
// receives a short description of the step that failed.
bool WriteFileAtomically(const std::string &path, std::string_view bytes, std::string *error = nullptr);
