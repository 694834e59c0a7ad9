#pragma once
// Worker threads for work on one item at a time (one sample), handed out and
// collected by their owner in its own order. The pool's size is the number of
// cores, or the environment variable PLEXO_WORKERS (a whole number from 1).

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

// PLEXO_WORKERS when it is a whole number of at least 1, else the number of
// cores (at least 1).
int WorkerCount();

class ClWorkerPool {
public:
    explicit ClWorkerPool(int workers);
    // Drops the queued tasks and waits for the running ones.
    ~ClWorkerPool();
    ClWorkerPool(const ClWorkerPool &) = delete;
    ClWorkerPool &operator=(const ClWorkerPool &) = delete;

    int Workers() const { return static_cast<int>(m_threads.size()); }
    // Queues the task. Its future becomes ready when it has run (holding what
    // it threw), or broken when it is dropped before it started.
    std::future<void> Submit(std::function<void()> task);
    // Drops the tasks that have not started.
    void DropQueued();

private:
    void Run();

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::packaged_task<void()>> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};
