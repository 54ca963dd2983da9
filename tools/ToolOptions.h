// ToolOptions: what every tool answers the way Linux commands do — --help and --version on standard output with
// status 0 (nothing written), and a wrong option as one short usage line on standard error with status 2.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

namespace tools {

constexpr int kUsageStatus = 2;

// Answers --help (-h) and --version wherever they stand; true when it did (the tool then ends with status 0 and
// does nothing else), false for any other command line.
inline bool AnswerHelpOrVersion(int argc, char** argv, const char* name, const char* help)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(help, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", name, VELUM_VERSION);  // the project's version, from the build
            return true;
        }
    }
    return false;
}

// An option the tool does not know, or a wrong number of arguments: the short usage line and where the whole
// help is; status 2.
inline int WrongUsage(const char* name, const char* usageLine, const char* problem = nullptr)
{
    if (problem) std::fprintf(stderr, "%s: %s\n", name, problem);
    std::fprintf(stderr, "%s\nTry '%s --help' for more.\n", usageLine, name);
    return kUsageStatus;
}

// True for an argument that looks like an option (and so is never taken as a file name).
inline bool IsOption(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}

// For a tool that takes nothing but `least` to `most` file names: -1 when the command line is such; otherwise
// the status to end with, once --help or --version was answered or the usage printed.
inline int CheckFileArguments(int argc, char** argv, const char* name, const char* usageLine, const char* help,
                              int least, int most)
{
    if (AnswerHelpOrVersion(argc, argv, name, help)) return 0;
    for (int i = 1; i < argc; ++i)
        if (IsOption(argv[i])) return WrongUsage(name, usageLine, (std::string("unknown option ") + argv[i]).c_str());
    if (argc - 1 < least || argc - 1 > most) return WrongUsage(name, usageLine);
    return -1;
}

}  // namespace tools
