// velum: reads the command line and hands the one Show to the host it names.
#include "Version.h"
#include "hosts/BenchmarkDriver.h"
#include "hosts/CaptureDriver.h"
#include "hosts/DesktopHost.h"
#include "platform/Platform.h"
#include "shell/CommandLine.h"
#include "shell/DataFolders.h"
#include "shell/Show.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

// The program's one run of the show: built by static construction, living until the process ends.
Show TheShow;

}  // namespace

int main(int argc, char** argv)
try {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) {
        std::fprintf(stderr, "velum: %s\n%s\nTry 'velum --help' for more information.\n", error.c_str(), UsageLine());
        return 2;
    }
    platform::InstallInterruptHandler();
    if (line.mode != CommandLine::Mode::Help && line.mode != CommandLine::Mode::Version) {
        TheShow.archiveSearch = LocateArchive(line.dataFolder);
        if (!line.dataFolder.empty() && TheShow.archiveSearch.folder.empty()) {
            std::fprintf(stderr, "velum: --data: no datas.pak in %s\n", line.dataFolder.c_str());
            return 2;
        }
        // A capture or the benchmark without the archive could only fail later with lesser words: said once, now.
        // (The show itself goes on to its own message, and loose files may stand in for every entry there.)
        const bool offline = line.mode == CommandLine::Mode::Capture || line.mode == CommandLine::Mode::Benchmark;
        if (offline && TheShow.archiveSearch.folder.empty()) {
            std::fprintf(stderr, "velum: no datas.pak in %s\n", ListFolders(TheShow.archiveSearch.tried).c_str());
            return 1;
        }
    }
    switch (line.mode) {
    case CommandLine::Mode::Help: std::fputs(UsageText(), stdout); return 0;
    case CommandLine::Mode::Version: std::puts("velum " VELUM_VERSION); return 0;
    case CommandLine::Mode::Capture: return RunCapture(TheShow, line);
    case CommandLine::Mode::Benchmark: return RunBenchmark(TheShow, line);
    case CommandLine::Mode::Show: break;
    }
    return line.chosen ? RunShow(TheShow, line) : RunSetup(TheShow, line);
} catch (const std::bad_alloc&) {  // said without allocating anything more
    std::fputs("velum: not enough memory\n", stderr);
    return 1;
}
