/*
 * Runs queued tasks on a fixed set of threads, which all wait in Run on one lock and one condition
 * variable. Submit adds at the back and Run takes from the front, so tasks start in the order they
 * were queued.
 */
#include "platform/workers/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <string>

int WorkerCount()
{
    if (const char *text = std::getenv("PLEXO_WORKERS")) {
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        // The whole text must be a number: "8" counts, "8x" and "0" fall through to the core
        // count, and 5000 becomes 1024.
        if (end != text && *end == '\0' && n >= 1)
            return static_cast<int>(std::min(n, 1024L));
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

ClWorkerPool::ClWorkerPool(int workers)
{
    const int n = std::max(1, workers);
    m_threads.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        m_threads.emplace_back([this] { Run(); });
}

ClWorkerPool::~ClWorkerPool()
{
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

std::future<void> ClWorkerPool::Submit(std::function<void()> task)
{
    std::packaged_task<void()> packaged(std::move(task));
    std::future<void> done = packaged.get_future();
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(packaged));
    }
    m_wake.notify_one();
    return done;
}

void ClWorkerPool::DropQueued()
{
    // The dropped tasks are destroyed after the lock is released, so destructors of what they
    // captured do not run under it.
    std::deque<std::packaged_task<void()>> dropped;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        dropped.swap(m_queue);
    }
}

void ClWorkerPool::Run()
{
    for (;;) {
        std::packaged_task<void()> task;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_wake.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
            // An empty queue after the wait means the pool is stopping.
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
    }
}
