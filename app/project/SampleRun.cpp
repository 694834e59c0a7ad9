/*
 * Takes a list of samples through the caller's steps, either one by one on the calling thread or
 * with the work on a pool. In the pooled case the calling thread hands samples out in order and
 * reports the front one once its future is ready, so reports keep list order whichever work
 * finishes first. Messages and project marks wait in a slot per sample until then.
 */
#include "app/project/SampleRun.h"

#include "app/project/ProgressModel.h"
#include "model/sample/ProjectHooks.h"
#include "platform/messages/Messages.h"
#include "platform/workers/WorkerPool.h"

#include <chrono>
#include <deque>
#include <memory>
#include <vector>

namespace {

// What one sample's work left for its report.
struct St_WorkLeft {
    std::future<void> Done;
    std::vector<St_ShownMessage> Messages;
    bool Marked = false;
};

void WaitResponsive(std::future<void> &done)
{
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        ProgressDlg->Idle();
}

} // namespace

bool RunSamplesInOrder(int count, const St_SampleRunSteps &steps, int workers)
{
    if (workers <= 1) {
        for (int k = 0; k < count; ++k) {
            if (!steps.Start(k))
                return false;
            if (steps.Begin)
                steps.Begin(k);
            if (steps.Prepare)
                steps.Prepare(k);
            steps.Work(k);
            if (!steps.End(k))
                return false;
        }
        return true;
    }

    // The slots outlive the pool, whose destructor waits for the running work.
    std::vector<std::unique_ptr<St_WorkLeft>> left(static_cast<std::size_t>(count));
    ClWorkerPool pool(workers);
    // Enough samples ahead to keep every worker busy while the front one is reported.
    const std::size_t ahead = static_cast<std::size_t>(workers) * 2;
    std::deque<int> running;
    int next = 0;
    bool stopped = false;
    auto stop = [&] {
        stopped = true;
        // The wait covers dropped jobs as well, so DropQueued must leave their futures ready.
        // Samples handed out but not yet reported get no End call.
        pool.DropQueued();
        for (int k : running)
            left[std::size_t(k)]->Done.wait();
    };
    while (!stopped) {
        // With 4 workers, up to 8 samples are handed out and not yet reported.
        while (next < count && running.size() < ahead) {
            if (!steps.Start(next)) {
                stop();
                break;
            }
            if (steps.Prepare)
                steps.Prepare(next);
            auto work = std::make_unique<St_WorkLeft>();
            St_WorkLeft *slot = work.get();
            const int k = next;
            slot->Done = pool.Submit([&steps, slot, k] {
                ClDeferredMessages messages;
                ClDeferredProjectMarks marks;
                // Called on both ways out, so that messages from before an exception are kept. The
                // calling thread reads the slot only after Done is ready.
                auto keep = [&] {
                    slot->Messages = messages.Take();
                    slot->Marked = marks.Marked();
                };
                try {
                    steps.Work(k);
                } catch (...) {
                    keep();
                    throw;
                }
                keep();
            });
            left[std::size_t(k)] = std::move(work);
            running.push_back(k);
            ++next;
        }
        if (stopped || running.empty())
            break;
        const int k = running.front();
        St_WorkLeft &work = *left[std::size_t(k)];
        WaitResponsive(work.Done);
        // Removed before get() empties the future, as stop() waits on each entry of running and
        // must not meet an invalid one.
        running.pop_front();
        if (steps.Begin)
            steps.Begin(k);
        ShowMessages(work.Messages);
        if (work.Marked)
            MarkProjectModified();
        work.Done.get(); // what the work threw reaches the caller, as with one worker
        if (!steps.End(k))
            stop();
        left[std::size_t(k)].reset();
    }
    return !stopped;
}
