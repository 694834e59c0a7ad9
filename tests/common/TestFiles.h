#pragma once
// Test support: whole files as text, and what a shell command prints.

#include <string>

// The file's whole content; empty when it cannot be read.
std::string ReadFileText(const std::string &path);

// Makes the content the whole file; throws when the file cannot be written.
void WriteFileText(const std::string &path, const std::string &content);

// What the shell command writes to its standard output.
std::string CommandOutput(const std::string &command);
