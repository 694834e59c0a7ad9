#pragma once
// The program's version text, shown by the About box, report headers and print
// forms and recorded in project files.

inline constexpr char ProgramVersion[] = "1.75";

// Copies the four characters and a terminating zero into the buffer.
void GetVersionText(char (&buffer)[5]);
