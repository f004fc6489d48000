#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Loop {
    int workers;
    size_t count;
    size_t chunk;
};

// Every index of every loop is visited exactly once, in chunks that start on a multiple of
// the chunk size and are no longer than it, whatever the workers and the sizes.
TEST(WorkerPool, EveryIndexOnceInWholeChunks)
{
    const Loop loops[] = {
        {0, 1000, 64},
        {3, 0, 64},
        {3, 1, 64},
        {3, 64, 64},
        {3, 1000, 64},
        {3, 1000, 1},
        {3, 1001, 500},
        {8, 5, 1},
        {2, 100000, 0},
    };
    for (const Loop& loop : loops) {
        SCOPED_TRACE("workers " + std::to_string(loop.workers) + ", count "
            + std::to_string(loop.count) + ", chunk " + std::to_string(loop.chunk));
        WorkerPool pool(loop.workers);
        const size_t chunk = std::max<size_t>(loop.chunk, 1);
        std::unique_ptr<std::atomic<int>[]> visits(new std::atomic<int>[loop.count + 1]());
        std::atomic<bool> badChunk {false};
        pool.forEach(loop.count, loop.chunk, [&](size_t begin, size_t end) {
            if (begin % chunk != 0 || end <= begin || end - begin > chunk || end > loop.count)
                badChunk = true;
            for (size_t i = begin; i < end; ++i)
                ++visits[i];
        });
        EXPECT_FALSE(badChunk);
        for (size_t i = 0; i < loop.count; ++i)
            ASSERT_EQ(visits[i].load(), 1) << "index " << i;
    }
}

// forEach returns only when every chunk is done, loop after loop on the same threads: a sum
// taken right after each one is whole.
TEST(WorkerPool, LoopsFinishBeforeReturning)
{
    WorkerPool pool(3);
    std::vector<long> values(4096, 1);
    for (int round = 1; round <= 300; ++round) {
        pool.forEach(values.size(), 64, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                values[i] += 1;
        });
        long sum = 0;
        for (long v : values)
            sum += v;
        ASSERT_EQ(sum, static_cast<long>(values.size()) * (round + 1)) << "round " << round;
    }
}

// A loop of many chunks is shared: some chunk runs on another thread than the caller's.
TEST(WorkerPool, ChunksRunOnTheWorkers)
{
    WorkerPool pool(2);
    std::mutex mutex;
    std::vector<std::thread::id> seen;
    for (int round = 0; round < 50 && seen.size() < 2; ++round)
        pool.forEach(64, 1, [&](size_t, size_t) {
            std::lock_guard lock(mutex);
            if (std::find(seen.begin(), seen.end(), std::this_thread::get_id()) == seen.end())
                seen.push_back(std::this_thread::get_id());
            // Long enough for a sleeping worker to wake and take a chunk.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        });
    EXPECT_GE(seen.size(), 2u);
}

} // namespace
