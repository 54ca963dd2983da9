// StartUpTimes: start-up timed phase by phase, by the CPU time of this thread and of the whole process beside
// the wall clock; the benchmark's table and the desktop's report on request (VELUM_STARTUP_TIMES).
#pragma once

#include "shell/Show.h"

#include <cstdint>
#include <cstdio>
#include <vector>

// A moment by the wall clock, by the CPU time this thread has used and by the CPU time of every thread.
struct Moment {
    double wall = 0;
    double cpu = 0;
    double processCpu = 0;

    static Moment Now();
};

struct Span {
    double wall = 0;
    double cpu = 0;
    double processCpu = 0;
    void Add(const Moment& from, const Moment& to);
    void Add(const Span& other);
};

// The moment the program's static construction ran: close to the start of main, after the libraries were loaded.
const Moment& ProgramStarted();

class StartUpTimes : public StartUpWatcher {
public:
    void PhaseBegins(int32_t number, const char* name) override;
    void PhaseEnded(bool waiting, bool ready) override;

    // Where the report goes as soon as start-up is done (PrintStartUpReport); none when null.
    std::FILE* reportTo = nullptr;

    // Every phase but the final pause's waiting.
    Span Total() const;
    // From ProgramStarted to the first phase.
    Span BeforeFirstPhase() const { return beforeFirst; }
    // One line per phase (a number that repeats adds up), in the order they ran; `before` first when given.
    void PrintPhases(std::FILE* out, const Span* before = nullptr) const;

private:
    struct Row {
        int32_t number;
        const char* name;
        Span time;
    };
    std::vector<Row> rows;
    Span beforeFirst;
    Moment began;
    int32_t number = 0;
    const char* name = "";
};

// The desktop's report of a real run, asked for by a non-empty VELUM_STARTUP_TIMES: none otherwise.
bool StartUpReportWanted();
void PrintStartUpReport(std::FILE* out, const StartUpTimes& times);
