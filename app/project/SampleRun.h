#pragma once
// The per-sample steps of a list (loading, processing, sizing, calling) run
// for the samples in list order. With one worker they run on the calling
// thread one after another; with more, each sample's work runs on a pool of
// worker threads while the calling thread keeps every window, message and
// question: it hands the samples out in list order and reports them in list
// order. Messages and project marks of the work are passed on at its report.

#include <functional>

struct St_SampleRunSteps {
    // Before sample k is handed out; false stops the run (Cancel).
    std::function<bool(int k)> Start;
    // Before sample k's work, in list order: the questions its work needs.
    std::function<void(int k)> Prepare;
    // Sample k's first log line: before its work with one worker, at its report with more.
    std::function<void(int k)> Begin;
    // Sample k's own work; touches nothing but sample k (and what is only read).
    std::function<void(int k)> Work;
    // Sample k's report, in list order, once its work is done; false stops the run.
    std::function<bool(int k)> End;
};

// Runs the steps for samples 0 to count - 1 with `workers` workers. A stop
// waits for the samples being worked on and drops the others. Returns false
// when the run was stopped.
bool RunSamplesInOrder(int count, const St_SampleRunSteps &steps, int workers);
