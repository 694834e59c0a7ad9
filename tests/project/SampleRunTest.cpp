// The per-sample steps run in list order on one thread or on a pool: the
// calling thread sees every start, question, log line, message and project
// mark in list order; a stop waits for the samples being worked on.
#include "app/project/ProgressModel.h"
#include "app/project/SampleRun.h"
#include "model/sample/ProjectHooks.h"
#include "platform/messages/Messages.h"
#include "platform/workers/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Restores PLEXO_WORKERS as the test environment sets it.
class ClWorkersVariable {
public:
    // Copies the text, because the pointer from getenv may not survive the setenv calls that
    // follow. m_had keeps a variable set to an empty string apart from one that is not set.
    ClWorkersVariable()
    {
        if (const char *text = std::getenv("PLEXO_WORKERS"))
            m_saved = text, m_had = true;
    }
    ~ClWorkersVariable()
    {
        if (m_had)
            setenv("PLEXO_WORKERS", m_saved.c_str(), 1);
        else
            unsetenv("PLEXO_WORKERS");
    }

private:
    std::string m_saved;
    bool m_had = false;
};

TEST(WorkerCountTest, TheVariableFixesThePoolElseEveryCoreWorks)
{
    ClWorkersVariable keep;
    // hardware_concurrency may return 0 when the count is unknown, so the expected number is held
    // at 1 or more.
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    struct Case {
        const char *value; // null: not set
        // Only a whole positive number is taken: "4x" gives one worker per core, not 4, just as
        // zero, negative, empty and unset values do.
        int workers;
    } cases[] = {{"1", 1}, {"3", 3}, {"0", cores}, {"-2", cores}, {"two", cores}, {"4x", cores}, {"", cores},
                 {nullptr, cores}};
    for (const Case &c : cases) {
        if (c.value)
            setenv("PLEXO_WORKERS", c.value, 1);
        else
            unsetenv("PLEXO_WORKERS");
        EXPECT_EQ(WorkerCount(), c.workers) << (c.value ? c.value : "(not set)");
    }
}

// Records what the calling thread sees of a run of n samples.
struct St_RunRecord {
    std::vector<std::string> events; // calling thread only
    // The counters are atomic because Work may run on several pool threads at once; events has no
    // lock and relies on Note being called from one thread.
    std::atomic<int> working{0};
    std::atomic<int> worked{0};
    std::atomic<bool> elsewhere{false}; // a step of the calling thread ran on another
    // Taken when the record is built, so the record must be created on the thread that calls
    // RunSamplesInOrder.
    std::thread::id caller = std::this_thread::get_id();

    void Note(const std::string &event)
    {
        if (std::this_thread::get_id() != caller)
            elsewhere = true;
        events.push_back(event);
    }
};

// The steps hold a reference to r, so r must outlive the run. A stopAfter of -1 matches no sample,
// as they count from 0, and lets the run reach its end.
St_SampleRunSteps StepsOf(St_RunRecord &r, int stopAfter)
{
    St_SampleRunSteps steps;
    steps.Start = [&r](int k) {
        r.Note("start " + std::to_string(k));
        return true;
    };
    steps.Prepare = [&r](int k) { r.Note("ask " + std::to_string(k)); };
    steps.Begin = [&r](int k) { r.Note("line " + std::to_string(k)); };
    steps.Work = [&r](int k) {
        ++r.working;
        // Samples 0, 3, 6 and so on take 6 ms, the others 1 ms. With four workers sample 1 usually
        // finishes before sample 0, so list order has to come from the run itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(k % 3 == 0 ? 6 : 1)); // finish out of order
        ShowError("sample " + std::to_string(k));
        MarkProjectModified();
        ++r.worked;
        // Lowered last, so that a count of zero means each Work that came this far has also sent
        // its message and mark.
        --r.working;
    };
    steps.End = [&r, stopAfter](int k) {
        r.Note("end " + std::to_string(k));
        return k != stopAfter;
    };
    return steps;
}

TEST(SampleRunTest, EveryStepOfTheCallingThreadRunsThereInListOrder)
{
    for (int workers : {1, 4}) {
        St_RunRecord r;
        ClRecordingMessageSink messages;
        std::vector<std::thread::id> markedOn;
        // The handler refers to markedOn, which lives for one pass of the loop, so the previous
        // handler is put back before the pass ends.
        const TProjectModifiedHandler previous =
            SetProjectModifiedHandler([&] { markedOn.push_back(std::this_thread::get_id()); });
        const int n = 12;
        EXPECT_TRUE(RunSamplesInOrder(n, StepsOf(r, -1), workers)) << workers;
        SetProjectModifiedHandler(previous);
        EXPECT_FALSE(r.elsewhere) << workers;
        EXPECT_EQ(r.worked.load(), n) << workers;
        // Starts and questions in list order, each before its sample's report.
        std::vector<std::string> asks, lines, ends;
        for (const std::string &e : r.events) {
            const std::string kind = e.substr(0, e.find(' '));
            (kind == "ask" ? asks : kind == "line" ? lines : kind == "end" ? ends : asks).push_back(e);
        }
        for (int k = 0; k < n; ++k) {
            const std::string key = std::to_string(k);
            EXPECT_EQ(lines[std::size_t(k)], "line " + key) << workers;
            EXPECT_EQ(ends[std::size_t(k)], "end " + key) << workers;
            // Compares whole strings, so "end 1" does not find "end 10". The iterators all point
            // into r.events, and a smaller one means an earlier event.
            const auto at = [&](const std::string &e) { return std::find(r.events.begin(), r.events.end(), e); };
            EXPECT_LT(at("start " + key), at("ask " + key)) << workers;
            EXPECT_LT(at("ask " + key), at("end " + key)) << workers;
            EXPECT_LT(at("line " + key), at("end " + key)) << workers;
        }
        // An assertion that ends the test, because the loop below indexes the messages up to n -
        // 1.
        ASSERT_EQ(messages.shown.size(), std::size_t(n)) << workers;
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(messages.shown[std::size_t(k)].text, "sample " + std::to_string(k)) << workers;
        ASSERT_EQ(markedOn.size(), std::size_t(n)) << workers;
        // A mark carries no sample number, so just the count and the thread can be checked.
        for (const std::thread::id &id : markedOn)
            EXPECT_EQ(id, r.caller) << workers;
    }
}

TEST(SampleRunTest, AStopWaitsForTheSamplesBeingWorkedOnAndStartsNoOther)
{
    for (int workers : {1, 4}) {
        St_RunRecord r;
        ClRecordingMessageSink messages;
        const int n = 40, stopAfter = 5;
        EXPECT_FALSE(RunSamplesInOrder(n, StepsOf(r, stopAfter), workers)) << workers;
        EXPECT_EQ(r.working.load(), 0) << workers; // nothing runs on after the return
        EXPECT_EQ(r.events.back(), "end " + std::to_string(stopAfter)) << workers;
        // With four workers, samples after number 5 may already be in work when its End asks for
        // the stop. The count is therefore bounded, at least 6 and below 40, and exact only for
        // one worker.
        EXPECT_GE(r.worked.load(), stopAfter + 1) << workers;
        EXPECT_LT(r.worked.load(), n) << workers;
        // Work that was started was asked for; nothing is reported after the stop.
        int asked = 0;
        // rfind with position 0 tests for the prefix alone and does not search the rest of the
        // text.
        for (const std::string &e : r.events)
            asked += e.rfind("ask ", 0) == 0 ? 1 : 0;
        EXPECT_GE(asked, r.worked.load()) << workers;
        if (workers == 1) {
            EXPECT_EQ(r.worked.load(), stopAfter + 1);
        }
    }
}

TEST(SampleRunTest, WhatTheWorkThrowsReachesTheCaller)
{
    for (int workers : {1, 4}) {
        St_RunRecord r;
        ClRecordingMessageSink messages;
        St_SampleRunSteps steps = StepsOf(r, -1);
        // A copy of the original step, taken before steps.Work is replaced; calling steps.Work
        // from the new step would make it call itself.
        const auto work = steps.Work;
        steps.Work = [work](int k) {
            // Thrown before work(k) raises the working count, so the zero expected below speaks
            // for the other samples: those in work have finished by the time the exception reaches
            // the caller.
            if (k == 3)
                throw std::runtime_error("broken sample");
            work(k);
        };
        EXPECT_THROW(RunSamplesInOrder(8, steps, workers), std::runtime_error) << workers;
        EXPECT_EQ(r.working.load(), 0) << workers;
    }
}

} // namespace
