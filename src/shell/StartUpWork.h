// StartUpWork: loading work of later start-up phases done ahead on a second thread, each result taken up by the
// main thread at its own phase, in the order of the phases.
#pragma once

#include "imaging/ImagingMessages.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PackArchive;

// A job works only on what it was given (a picture or a scene of its own, an archive of its own) and leaves its
// messages held, so that nothing of it shows before the main thread takes it up: checkpoints, messages and their
// order stay those of loading on one thread. The main thread does a job itself when the worker has not begun it.
class StartUpWork {
public:
    StartUpWork();
    StartUpWork(const StartUpWork&) = delete;
    StartUpWork& operator=(const StartUpWork&) = delete;
    ~StartUpWork();

    // A job reads through the archive of the thread doing it (none when that could not be had) and hands back a
    // number of its own meaning and, where it has one, the text of a failure.
    using JobRun = std::function<int(PackArchive* archive, std::string& text)>;

    // Adds a job for `target` (the picture or scene it fills); only before Start.
    void Add(const void* target, JobRun run);
    // The worker begins with the first job, reading through `archive`. Without a thread (none can be started)
    // every job waits for Finish.
    void Start(std::unique_ptr<PackArchive> archive);
    // Whether a job fills `target`.
    bool Has(const void* target) const { return byTarget.count(target) != 0; }
    // The job for `target` is done when this returns (by the worker, or here, where the jobs after it are done
    // meanwhile while the worker is busy with it), and its held messages are shown;
    // its result, and its text in `text` when asked for. Only for a target that Has a job.
    // A job done here reads through `archive`.
    int Finish(const void* target, PackArchive* archive, std::string* text = nullptr);
    // The worker ends after the job it is doing and is joined; jobs not begun are never done.
    void Stop();

private:
    enum State { Waiting, Taken, Done };
    struct Job {
        JobRun run;
        size_t index = 0;
        int result = 0;
        bool outOfMemory = false;
        std::string text;
        std::vector<HeldImagingMessage> messages;
        std::atomic<int> state{Waiting};
    };
    static void Run(Job& job, PackArchive* archive);
    // Does `job` here unless another thread took it; true when it is done.
    bool TakeAndRun(Job& job, PackArchive* archive);
    void Work();

    std::deque<Job> jobs;  // addresses stay as jobs are added
    std::map<const void*, Job*> byTarget;
    std::unique_ptr<PackArchive> workerArchive;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable done;
    std::atomic<bool> stopping{false};
};
