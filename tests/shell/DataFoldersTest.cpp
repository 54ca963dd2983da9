// Where the archive is looked for, in which order, and which folder wins.
#include "shell/DataFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/ScratchDirectory.h"

namespace {

using Folders = std::vector<std::string>;

// Checks the list of folders searched for the archive, then the search itself. The first test
// hands ArchiveFolders plain strings and compares the whole list, so order and duplicates both
// count. The second builds real folders and checks which one FindArchive picks, which it reports
// as tried, and how ListFolders words them.
TEST(DataFoldersTest, SearchOrderNamesEachFolderOnce)
{
    ScratchDirectory scratch;
    const std::string dir = scratch.Path();
    struct Case {
        const char* what;
        std::string given, working, executable, installed;
        Folders expected;
    };
    // A given folder replaces the whole list. Otherwise the program's folder also yields a
    // share/velum beside it: /p/bin gives /p/share/velum. From /usr/local/bin that equals the
    // installed folder, so it appears once. The dir + "/." row spells the working folder
    // differently, yet expects one entry.
    const std::vector<Case> cases = {
        {"--data alone", "mods", "/w", "/p/bin", "/usr/local/share/velum", {"mods"}},
        {"the usual order",
         "",
         "/w",
         "/p/bin",
         "/usr/local/share/velum",
         {"/w", "/p/bin", "/p/share/velum", "/usr/local/share/velum"}},
        {"installed where it was built for",
         "",
         "/w",
         "/usr/local/bin",
         "/usr/local/share/velum",
         {"/w", "/usr/local/bin", "/usr/local/share/velum"}},
        {"program in the working folder", "", dir, dir + "/.", "/i", {dir, dir + "/share/velum", "/i"}},
        {"program at the root", "", "/w", "/", "/i", {"/w", "/", "/share/velum", "/i"}},
        {"program's folder unknown", "", "/w", "", "/i", {"/w", "/i"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ArchiveFolders(c.given, c.working, c.executable, c.installed), c.expected) << c.what;
}

TEST(DataFoldersTest, FirstFolderHoldingTheArchiveInAnyLetterCaseWins)
{
    ScratchDirectory scratch;
    const std::string dir = scratch.Path();
    ASSERT_EQ(std::system(("mkdir -p " + dir + "/empty " + dir + "/folder/datas.pak " + dir + "/upper " + dir +
                           "/lower && touch " + dir + "/upper/DaTaS.PaK " + dir + "/lower/datas.pak")
                              .c_str()),
              0);
    // The mixed-case name comes before the exact one, so position decides, not spelling.
    const Folders folders = {dir + "/missing", dir + "/empty", dir + "/folder", dir + "/upper", dir + "/lower"};
    ArchiveSearch search = FindArchive(folders);
    EXPECT_EQ(search.folder, dir + "/upper");  // a folder named datas.pak is no archive
    // The list includes the folder after the winner too.
    EXPECT_EQ(search.tried, folders);

    search = FindArchive({dir + "/empty", dir + "/folder"});
    // An empty folder name means no archive was found.
    EXPECT_EQ(search.folder, "");
    EXPECT_EQ(ListFolders(search.tried), dir + "/empty or " + dir + "/folder");
    EXPECT_EQ(ListFolders({"a", "b", "c"}), "a, b or c");
    std::system(("rm -rf " + dir + "/*").c_str());
}

}  // namespace
