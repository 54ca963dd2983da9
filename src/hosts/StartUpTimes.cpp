// StartUpTimes: the clocks of a moment, the phase rows and the printed tables.
#include "hosts/StartUpTimes.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Seconds of a CPU clock; the wall clock stands in where there is none (a browser's one thread).
double CpuSeconds(clockid_t clock, double wall)
{
    timespec ts;
    if (clock_gettime(clock, &ts) != 0) return wall;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

const Moment kProgramStarted = Moment::Now();

}  // namespace

Moment Moment::Now()
{
    Moment m;
    m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    m.cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID, m.wall);
    m.processCpu = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID, m.wall);
    return m;
}

// Adds to what the span already holds, so one Span can gather several stretches; `from` is the
// earlier moment.
void Span::Add(const Moment& from, const Moment& to)
{
    wall += to.wall - from.wall;
    cpu += to.cpu - from.cpu;
    processCpu += to.processCpu - from.processCpu;
}

void Span::Add(const Span& other)
{
    wall += other.wall;
    cpu += other.cpu;
    processCpu += other.processCpu;
}

const Moment& ProgramStarted()
{
    return kProgramStarted;
}

void StartUpTimes::PhaseBegins(int32_t phaseNumber, const char* phaseName)
{
    began = Moment::Now();
    // Taken once: rows stays empty until a phase's end has been counted, so the zero test keeps a
    // second begin before that from adding the stretch again.
    if (rows.empty() && beforeFirst.wall == 0) beforeFirst.Add(kProgramStarted, began);
    number = phaseNumber;
    // Only the pointer is kept, here and in the row, so the text must live until the last table is
    // printed.
    name = phaseName;
}

void StartUpTimes::PhaseEnded(bool waiting, bool ready)
{
    const Moment ended = Moment::Now();
    if (waiting) return;  // the final pause is not counted
    const int32_t phaseNumber = number;
    // A phase that runs in several steps adds to its first row: steps of 10 ms and 15 ms under one
    // number print as a single 25 ms line.
    auto row = std::find_if(rows.begin(), rows.end(), [phaseNumber](const Row& r) { return r.number == phaseNumber; });
    if (row == rows.end()) row = rows.insert(rows.end(), Row{number, name, {}});
    row->time.Add(began, ended);
    // Comes after the row is updated, so that the report includes the phase that has just ended.
    if (ready && reportTo) PrintStartUpReport(reportTo, *this);
}

Span StartUpTimes::Total() const
{
    Span total;
    for (const Row& row : rows) total.Add(row.time);
    return total;
}

void StartUpTimes::PrintPhases(std::FILE* out, const Span* before) const
{
    const auto line = [out](const char* number, const char* name, const Span& time) {
        // Spans are in seconds, the columns in milliseconds: 0.0125 prints as 12.50.
        std::fprintf(out, "%-6s %-30s %10.2f %10.2f %10.2f\n", number, name, time.cpu * 1e3, time.wall * 1e3,
                     time.processCpu * 1e3);
    };
    std::fprintf(out, "%-6s %-30s %10s %10s %10s\n", "phase", "", "CPU ms", "wall ms", "all CPU ms");
    if (before) line("-", "before the first phase", *before);
    for (const Row& row : rows) line(std::to_string(row.number).c_str(), row.name, row.time);
}

bool StartUpReportWanted()
{
    const char* wanted = std::getenv("VELUM_STARTUP_TIMES");
    return wanted && *wanted;
}

void PrintStartUpReport(std::FILE* out, const StartUpTimes& times)
{
    // A copy, so adding the phases leaves the stored stretch as it was for the table's first line
    // below.
    Span whole = times.BeforeFirstPhase();
    whole.Add(times.Total());
    std::fprintf(out,
                 "velum: start-up %.1f ms wall from the program's start, %.1f ms CPU of all threads (the final "
                 "pause not counted)\n",
                 whole.wall * 1e3, whole.processCpu * 1e3);
    const Span before = times.BeforeFirstPhase();
    times.PrintPhases(out, &before);
}
