// velum: reads the command line, looks for the archive and hands both to the host it names.
#include "Version.h"
#include "hosts/BenchmarkDriver.h"
#include "hosts/CaptureDriver.h"
#include "hosts/DesktopHost.h"
#include "platform/Platform.h"
#include "shell/CommandLine.h"
#include "shell/DataFolders.h"

#include <cstdio>
#include <new>
#include <string>

int main(int argc, char** argv)
try {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) {
        std::fprintf(stderr, "velum: %s\n%s\nTry 'velum --help' for more information.\n", error.c_str(), UsageLine());
        return 2;
    }
    platform::InstallInterruptHandler();
    ArchiveSearch search;  // where the archive was looked for: every host's Show starts from it
    if (line.mode != CommandLine::Mode::Help && line.mode != CommandLine::Mode::Version) {
        search = LocateArchive(line.dataFolder);
        if (!line.dataFolder.empty() && search.folder.empty()) {
            std::fprintf(stderr, "velum: --data: no datas.pak in %s\n", line.dataFolder.c_str());
            return 2;
        }
        // A capture or the benchmark without the archive could only fail later with lesser words: said once, now.
        // (The show itself goes on to its own message, and loose files may stand in for every entry there.)
        const bool offline = line.mode == CommandLine::Mode::Capture || line.mode == CommandLine::Mode::Benchmark;
        if (offline && search.folder.empty()) {
            std::fprintf(stderr, "velum: no datas.pak in %s\n", ListFolders(search.tried).c_str());
            return 1;
        }
    }
    switch (line.mode) {
    case CommandLine::Mode::Help: std::fputs(UsageText(), stdout); return 0;
    case CommandLine::Mode::Version: std::puts("velum " VELUM_VERSION); return 0;
    case CommandLine::Mode::Capture: return RunCapture(search, line);
    case CommandLine::Mode::Benchmark: return RunBenchmark(search, line);
    case CommandLine::Mode::Show: break;
    }
    return line.chosen ? RunShow(search, line) : RunSetup(search, line);
} catch (const std::bad_alloc&) {  // said without allocating anything more
    std::fputs("velum: not enough memory\n", stderr);
    return 1;
}
