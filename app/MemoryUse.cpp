/*
 * Takes one reading of the process's memory in KiB, resident pages from Linux's /proc and heap
 * bytes from glibc, with 0 for a figure that cannot be had.
 */
#include "app/MemoryUse.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

long residentKbNow()
{
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long sizePages = 0;
    long residentPages = 0;
    const bool read = std::fscanf(statm, "%ld %ld", &sizePages, &residentPages) == 2;
    std::fclose(statm);
    // 50 pages of 4096 bytes give 50 * 4 = 200.
    return read ? residentPages * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long heapKbNow()
{
#if defined(__GLIBC__)
    return static_cast<long>(mallinfo2().uordblks / 1024);
#else
    return 0;
#endif
}

} // namespace

MemoryUse MemoryUse::now()
{
    return {residentKbNow(), heapKbNow()};
}
