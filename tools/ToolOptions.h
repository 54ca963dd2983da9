// ToolOptions: what every tool answers the way Linux commands do — --help and --version on standard output with
// status 0 (nothing written), a wrong option as one short usage line on standard error with status 2, and `--`
// as the end of the options (what follows is a file name, even when it begins with '-').
#pragma once

#include "Version.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace tools {

constexpr int kUsageStatus = 2;

// True for an argument that looks like an option (and so is never taken as a file name before `--`).
inline bool IsOption(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}

// One argument of the command line: option is set when it looks like one and stands before the first `--`.
struct Argument {
    std::string text;
    bool option;
};

// The arguments after the program's name, without the first `--`, which ends the options.
inline std::vector<Argument> SplitArguments(int argc, char** argv)
{
    std::vector<Argument> arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (!optionsEnded && std::strcmp(argv[i], "--") == 0) {
            optionsEnded = true;
            continue;
        }
        arguments.push_back({argv[i], !optionsEnded && IsOption(argv[i])});
    }
    return arguments;
}

// Answers --help (-h) and --version wherever they stand before `--`; true when it did (the tool then ends with
// status 0 and does nothing else), false for any other command line.
inline bool AnswerHelpOrVersion(int argc, char** argv, const char* name, const char* help)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(help, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", name, VELUM_VERSION);
            return true;
        }
    }
    return false;
}

// The text with its control characters escaped as `ls -b` writes them (\n, \t, \033, ...), so that a name read
// from a file cannot move the cursor, colour the terminal or start a new line of its own.
inline std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        const char* named = byte == '\n' ? "\\n"
            : byte == '\t'               ? "\\t"
            : byte == '\r'               ? "\\r"
            : byte == '\a'               ? "\\a"
            : byte == '\b'               ? "\\b"
            : byte == '\f'               ? "\\f"
            : byte == '\v'               ? "\\v"
                                         : nullptr;
        if (named) {
            out += named;
        } else if (byte < 0x20 || byte == 0x7f) {
            const char octal[] = {'\\', char('0' + (byte >> 6)), char('0' + ((byte >> 3) & 7)), char('0' + (byte & 7)),
                                  0};
            out += octal;
        } else {
            out += c;
        }
    }
    return out;
}

// An option the tool does not know, or a wrong number of arguments: the short usage line and where the whole
// help is; status 2.
inline int WrongUsage(const char* name, const char* usageLine, const char* problem = nullptr)
{
    if (problem) std::fprintf(stderr, "%s: %s\n", name, Printable(problem).c_str());
    std::fprintf(stderr, "%s\nTry '%s --help' for more.\n", usageLine, name);
    return kUsageStatus;
}

// For a tool that takes nothing but `least` to `most` file names: -1 when the command line is such, the names in
// files; otherwise the status to end with, once --help or --version was answered or the usage printed.
inline int CheckFileArguments(int argc, char** argv, const char* name, const char* usageLine, const char* help,
                              int least, int most, std::vector<std::string>& files)
{
    if (AnswerHelpOrVersion(argc, argv, name, help)) return 0;
    files.clear();
    for (const Argument& argument : SplitArguments(argc, argv)) {
        if (argument.option) return WrongUsage(name, usageLine, ("unknown option " + argument.text).c_str());
        files.push_back(argument.text);
    }
    if (int(files.size()) < least || int(files.size()) > most) return WrongUsage(name, usageLine);
    return -1;
}

}  // namespace tools
