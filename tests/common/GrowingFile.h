#pragma once
// Test support: a file that grows while it is read, at a fixed point and with
// no hook in the reader. The read runs in a child process, which this process
// traces; when the child starts its second read of the file (it has opened it
// and read what the file then held), the file is extended, sparse, to the size
// given, and the child runs on untraced.

#include <cstdint>
#include <functional>
#include <string>

struct St_GrowingFileRead {
    bool grown = false;    // the child read the file a second time, and the file grew
    bool finished = false; // the child ran the read to its end and gave its result
    std::string result;    // what the read returned
};

St_GrowingFileRead ReadWhileFileGrows(const std::string &path, std::uintmax_t grownSize,
                                      const std::function<std::string()> &read);
