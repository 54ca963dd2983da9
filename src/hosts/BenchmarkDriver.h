// BenchmarkDriver: every frame of the show drawn headless as fast as possible, frames per second per segment.
#pragma once

struct ArchiveSearch;
struct CommandLine;

// --benchmark; prints the table and returns the program's exit status.
int RunBenchmark(const ArchiveSearch& search, const CommandLine& line);
