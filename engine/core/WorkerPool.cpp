/*
 * Splits one loop between worker threads and the calling thread, and holds the caller until the
 * last chunk is done. forEach publishes the loop under the mutex and wakes the workers; they and
 * the caller then take chunks in runChunks until the range is used up. The last chunk to finish
 * wakes the caller through done_.
 */
#include "engine/core/WorkerPool.h"

#include <algorithm>

WorkerPool::WorkerPool(int workers)
    : workers_(std::max(workers, 0))
{ }

WorkerPool::~WorkerPool()
{
    {
        // Set under the lock, so that a worker between its check and its sleep can't miss the
        // wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

int WorkerPool::workersFor(int most)
{
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, std::max(most, 0));
}

void WorkerPool::start()
{
    threads_.reserve(static_cast<size_t>(workers_));
    for (int i = 0; i < workers_; ++i)
        threads_.emplace_back([this] { work(); });
}

void WorkerPool::forEach(size_t count, size_t chunk, const std::function<void(size_t, size_t)>& job)
{
    chunk = std::max<size_t>(chunk, 1);
    // Rounds up: 10 items by 4 make 3 chunks, and 0 items make none.
    const size_t chunks = (count + chunk - 1) / chunk;
    if (workers_ == 0 || chunks <= 1) {
        for (size_t begin = 0; begin < count; begin += chunk)
            job(begin, std::min(begin + chunk, count));
        return;
    }
    if (threads_.empty())
        start();
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        count_ = count;
        chunk_ = chunk;
        next_ = 0;
        chunksLeft_ = chunks;
        ++loop_;
    }
    wake_.notify_all();
    runChunks();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return chunksLeft_ == 0; });
    job_ = nullptr;
}

void WorkerPool::runChunks()
{
    for (;;) {
        size_t begin;
        const std::function<void(size_t, size_t)>* job;
        {
            std::lock_guard lock(mutex_);
            if (!job_ || next_ >= count_)
                return;
            begin = next_;
            next_ = std::min(next_ + chunk_, count_);
            job = job_;
        }
        (*job)(begin, std::min(begin + chunk_, count_));
        // count_ and chunk_ could be read without the lock above: this chunk still counts in
        // chunksLeft_, so forEach can't move on to another loop.
        std::lock_guard lock(mutex_);
        if (--chunksLeft_ == 0)
            done_.notify_one();
    }
}

void WorkerPool::work()
{
    // Threads start before forEach raises loop_ from 0, so one that reaches the wait late still
    // joins in.
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || loop_ != seen; });
            if (stopping_)
                return;
            seen = loop_;
        }
        runChunks();
    }
}
