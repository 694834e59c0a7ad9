#include "platform/heap/HeapPolicy.h"

#include <cstdlib> // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ConfigureProcessHeap()
{
#if defined(__GLIBC__)
    // By default the allocator gives the free top of the heap back to the
    // system as soon as it exceeds a few hundred kilobytes, and serves trace
    // matrices from fresh mappings; every sample then touches its buffers as
    // new pages. Keeping up to 64 MB of free heap and mapping only very large
    // blocks (whole project files) directly avoids those page faults.
    mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}
