// The manual pages keep up with the programs: every option and sub-command that --help names is described, and
// the pages format without a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/ScratchDirectory.h"

namespace {

std::string Output(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string text;
    char buffer[4096];
    size_t got = 0;
    while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) text.append(buffer, got);
    return text;
}

// The page's text with the font changes dropped and "\-" read as "-".
std::string ManText(const std::string& page)
{
    std::ifstream file(std::string(VELUM_SOURCE_DIR) + "/man/" + page);
    std::string text{std::istreambuf_iterator<char>(file), {}};
    text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
    return std::regex_replace(text, std::regex(R"(\\-)"), "-");
}

// Every match of the pattern's first group.
std::set<std::string> Words(const std::string& text, const std::string& pattern)
{
    std::set<std::string> words;
    const std::regex expression(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression); it != std::sregex_iterator(); ++it)
        words.insert((*it)[1]);
    return words;
}

// An option: "--name" or "-x", after a space, a bracket or a bar, or at the start of a line.
const char* const kOption = R"((?:^|[\s\[|(,])(--[a-z][a-z0-9-]*|-[a-z])(?![a-z0-9]))";

TEST(ManPagesTest, EveryOptionOfTheHelpIsInThePage)
{
    struct Program {
        const char* name;
        const char* page;
        const char* commandPattern;  // sub-commands, as "velum-pak list" in the help and the page
    };
    for (const Program& p :
         {Program{"velum", "velum.1", nullptr}, Program{"velum-pak", "velum-pak.1", R"(velum-pak ([a-z]+))"}}) {
        const std::string help = Output(std::string(VELUM_BIN_DIR "/") + p.name + " --help 2>/dev/null");
        const std::string page = ManText(p.page);
        const std::set<std::string> options = Words(help, kOption);
        if (!p.commandPattern) {
            ASSERT_FALSE(options.empty()) << p.name << " --help names no option:\n" << help;
        }
        const std::set<std::string> described = Words(page, kOption);
        for (const std::string& option : options) EXPECT_TRUE(described.count(option)) << p.page << " lacks " << option;
        if (p.commandPattern) {
            const std::set<std::string> commands = Words(help, p.commandPattern);
            EXPECT_GE(commands.size(), 5u) << help;
            const std::set<std::string> inPage = Words(page, p.commandPattern);
            for (const std::string& command : commands)
                EXPECT_TRUE(inPage.count(command)) << p.page << " lacks the command " << command;
        }
    }
}

TEST(ManPagesTest, PagesFormatWithoutWarnings)
{
    if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    const std::vector<std::string> pages = ScratchDirectory::FilesIn(VELUM_SOURCE_DIR "/man");
    EXPECT_GE(pages.size(), 5u);
    for (const std::string& page : pages) {
        const std::string warnings = Output("LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "
                                            "-Tutf8 -Z " VELUM_SOURCE_DIR "/man/" +
                                            page + " 2>&1 >/dev/null");
        EXPECT_EQ(warnings, "") << page;
    }
}

// The pages are written into the build with the version the programs print.
TEST(ManPagesTest, PagesCarryTheProgramsVersion)
{
    const std::string version = Output(VELUM_BIN_DIR "/velum --version");
    ASSERT_EQ(version.rfind("velum ", 0), 0u) << version;
    const std::string expected = "\"" + version.substr(0, version.size() - 1) + "\"";
    for (const std::string& page : ScratchDirectory::FilesIn(VELUM_SOURCE_DIR "/man")) {
        std::ifstream file(std::string(VELUM_BIN_DIR "/../man/") + page);
        std::string header;
        std::getline(file, header);
        EXPECT_NE(header.find(expected), std::string::npos) << page << ": " << header << " lacks " << expected;
    }
}

// The README tells a new user what they meet: how many manual pages are installed and which, what `make run`
// builds, that full screen under a bare X server needs a window manager, and what happens without a sound device.
TEST(ReadmeTest, SaysWhatANewUserMeets)
{
    std::ifstream file(VELUM_SOURCE_DIR "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(readme.empty());
    std::string flat = readme;  // lines joined, as the text reads
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    const std::vector<std::string> pages = ScratchDirectory::FilesIn(VELUM_SOURCE_DIR "/man");
    const char* const counts[] = {"no", "one", "two", "three", "four", "five", "six", "seven", "eight"};
    ASSERT_LT(pages.size(), std::size(counts));
    EXPECT_NE(flat.find(std::string(counts[pages.size()]) + " manual pages"), std::string::npos);
    for (const std::string& page : pages) {
        const std::string name = page.substr(0, page.rfind('.'));
        EXPECT_NE(readme.find("`" + name + "(" + page.substr(page.rfind('.') + 1) + ")`"), std::string::npos) << page;
    }
    for (const char* told : {"`make run` builds only what the show needs", "`velum_installable`",
                             "needs a window manager", "without a sound device"})
        EXPECT_NE(flat.find(told), std::string::npos) << told;
}

}  // namespace
