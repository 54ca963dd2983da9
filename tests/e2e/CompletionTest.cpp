// The bash completion offers what the programs take: every option of `velum --help`, folders after --data, the
// values of --chroma, the sub-commands of velum-pak.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The completions bash offers for the words of `line` (the last one being completed), one line, sorted.
std::string Complete(const std::string& line)
{
    // Bash's completion state is set up by hand. `line` is expanded unquoted into COMP_WORDS, so
    // bash splits it into words, and COMP_CWORD points at the last. A trailing blank means a new,
    // empty word is being completed: "velum-pak " gives one word and index 0, then the added ''
    // makes the index 1. The function registered with `complete -F` is then called as bash would,
    // with the command, the current word and the previous one.
    const std::string script = "source /usr/share/bash-completion/bash_completion; "
                               "source " VELUM_SOURCE_DIR "/packaging/completion/velum; "
                               "source " VELUM_SOURCE_DIR "/packaging/completion/velum-pak; "
                               "PATH=" VELUM_BIN_DIR ":$PATH; cd " VELUM_SOURCE_DIR "; "
                               "COMP_WORDS=(" +
        line +
        "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
        "[[ \"" +
        line +
        "\" == *' ' ]] && COMP_WORDS+=('') && COMP_CWORD=$((COMP_CWORD + 1)); "
        "COMP_LINE=\"" +
        line +
        "\"; COMP_POINT=${#COMP_LINE}; "
        "f=$(complete -p ${COMP_WORDS[0]} | sed 's/.*-F \\([^ ]*\\).*/\\1/'); "
        "$f ${COMP_WORDS[0]} \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"; "
        "printf '%s\\n' \"${COMPREPLY[@]}\" | sort | tr '\\n' ' '";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("bash -c '" +
                                                      [&] {
                                                          std::string quoted;
                                                          // The script stands inside single quotes for popen's
                                                          // shell, so each ' in it becomes '\'': close the
                                                          // quote, an escaped quote, open it again.
                                                          for (char c : script)
                                                              quoted +=
                                                                  c == '\'' ? std::string("'\\''") : std::string(1, c);
                                                          return quoted;
                                                      }() +
                                                      "' 2>&1")
                                                         .c_str(),
                                                     "r"),
                                               pclose);
    std::string text;
    char buffer[4096];
    // A failed popen gives empty text; otherwise reading stops when fread returns 0.
    size_t got = 0;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, got);
    return text;
}

TEST(CompletionTest, OptionsFoldersAndSubCommands)
{
    if (std::system("test -f /usr/share/bash-completion/bash_completion") != 0)
        GTEST_SKIP() << "bash-completion is not installed";
    // Each name searched for ends in the blank that tr puts after every completion, so a longer
    // option starting with "--to" can't pass for it.
    const std::string options = Complete("velum --");
    for (const char* option : {"--data ", "--capture ", "--help ", "--to ", "--fullscreen ", "--chroma ", "--mute "})
        EXPECT_NE(options.find(option), std::string::npos) << option << " not in: " << options;
    // The folder is found because the script changes to the source root first.
    EXPECT_EQ(Complete("velum --data cma"), "cmake ");  // folders only: no CMakeLists.txt
    EXPECT_EQ(Complete("velum --capture show.mp4 --chroma "), "420 444 ");
    // Compared whole, so a new sub-command must be added here in sorted place, with '-' before
    // letters.
    EXPECT_EQ(Complete("velum-pak "), "--help --version create decode extract list verify ");
    EXPECT_EQ(Complete("velum-pak list --"), "--map ");
}

}  // namespace
