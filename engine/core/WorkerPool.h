#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A few threads that share one loop at a time with the thread that asks: each call to forEach
// hands out the range in chunks, the caller takes chunks too, and it returns when every chunk
// is done. For work on many independent items a frame (a physics sync of thousands of body
// parts); the items must not touch each other's data.
//
// The threads start on the first loop large enough to be shared, so an engine that never has
// one (a small scene, a test) never makes them. Only one thread may call forEach at a time.
class WorkerPool {
public:
    // `workers` threads besides the caller; 0 runs every loop on the caller.
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The threads to ask for on this machine: one per core beyond the caller's, at most `most`.
    static int workersFor(int most);

    // Calls job(begin, end) over [0, count) in chunks of `chunk` items (the last one shorter),
    // in no particular order. A loop of one chunk, or a pool without workers, runs on the
    // caller alone, chunk after chunk.
    void forEach(size_t count, size_t chunk, const std::function<void(size_t, size_t)>& job);

    int workers() const { return workers_; }

private:
    void start();
    void work();
    // Takes chunks of the current loop until none is left.
    void runChunks();

    int workers_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    // The loop under way, guarded by mutex_ except `next`, which chunks are taken by.
    const std::function<void(size_t, size_t)>* job_ = nullptr;
    size_t count_ = 0;
    size_t chunk_ = 1;
    size_t next_ = 0;
    size_t chunksLeft_ = 0;
    // Bumped for each loop, so a thread takes part in a loop once.
    unsigned long loop_ = 0;
    bool stopping_ = false;
};
