// StartUpWork: the worker thread taking jobs in order, and the main thread taking up their results.
#include "shell/StartUpWork.h"

#include "storage/PackArchive.h"

#include <new>
#include <system_error>

StartUpWork::StartUpWork() = default;

StartUpWork::~StartUpWork()
{
    Stop();
}

void StartUpWork::Add(const void* target, JobRun run)
{
    jobs.emplace_back();
    jobs.back().run = std::move(run);
    jobs.back().index = jobs.size() - 1;
    byTarget[target] = &jobs.back();
}

void StartUpWork::Start(std::unique_ptr<PackArchive> archive)
{
    if (stopping || worker.joinable() || jobs.empty()) return;
    workerArchive = std::move(archive);
    try {
        worker = std::thread([this] { Work(); });
    } catch (const std::system_error&) {
        // no second thread: Finish does every job at its phase
    }
}

void StartUpWork::Run(Job& job, PackArchive* archive)
{
    HoldImagingMessages(&job.messages);
    try {
        job.result = job.run(archive, job.text);
    } catch (const std::bad_alloc&) {
        job.outOfMemory = true;  // handed on to the main thread when it takes the job up
    }
    HoldImagingMessages(nullptr);
}

bool StartUpWork::TakeAndRun(Job& job, PackArchive* archive)
{
    int waiting = Waiting;
    if (!job.state.compare_exchange_strong(waiting, Taken)) return job.state == Done;
    Run(job, archive);
    {
        std::lock_guard<std::mutex> lock(mutex);
        job.state = Done;
    }
    done.notify_all();
    return true;
}

void StartUpWork::Work()
{
    for (Job& job : jobs) {
        if (stopping) return;
        TakeAndRun(job, workerArchive.get());  // a job the main thread took is left to it
    }
}

int StartUpWork::Finish(const void* target, PackArchive* archive, std::string* text)
{
    Job& job = *byTarget.at(target);
    // While the worker is on this job, the jobs after it that it has not begun are done here, one at a time.
    size_t later = job.index + 1;
    while (!TakeAndRun(job, archive)) {
        while (later < jobs.size() && jobs[later].state != Waiting) ++later;
        if (later < jobs.size()) {
            TakeAndRun(jobs[later], archive);
            continue;
        }
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&job] { return job.state == Done; });
    }
    if (job.outOfMemory) throw std::bad_alloc();  // as if it had run out here
    std::vector<HeldImagingMessage> messages = std::move(job.messages);
    job.messages.clear();
    ShowHeldImagingMessages(messages);
    if (text) *text = job.text;
    return job.result;
}

void StartUpWork::Stop()
{
    stopping = true;
    if (worker.joinable()) worker.join();
    if (workerArchive) workerArchive->Close();
    workerArchive.reset();
}
