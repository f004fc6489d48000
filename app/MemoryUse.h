#pragma once

// What this process holds in memory now: resident pages, and the bytes the allocator has
// handed out (0 where the C library does not tell).
struct MemoryUse {
    long residentKb = 0;
    long heapKb = 0;

    static MemoryUse now();
};
