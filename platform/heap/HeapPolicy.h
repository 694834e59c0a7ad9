#pragma once

// Sets the process heap up for the program's work pattern: each sample's
// analysis allocates and frees the same few hundred kilobytes of trace
// buffers. Call once at start, before the first analysis.
void ConfigureProcessHeap();
