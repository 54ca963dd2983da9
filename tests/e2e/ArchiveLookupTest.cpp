// The program finds its archive from any working folder: the order of the folders it looks in, --data, the
// message when none holds it, and where its files go when the working folder is read only.
#include "shell/ShowFixture.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class ArchiveLookupTest : public ShowFixture {
protected:
    void SetUp() override
    {
        ShowFixture::SetUp();
        // An installation moved to <folder>/prefix: the program in bin/, nothing yet in share/velum/.
        ASSERT_EQ(std::system("mkdir -p prefix/bin prefix/share/velum work mods out && cp " VELUM_BIN_DIR
                              "/velum prefix/bin/ && chmod 755 . prefix prefix/bin work out"),
                  0);
        chmod(folder.c_str(), 0755);
    }

    // An archive whose information file says `origin`, at `path` (below the fixture's folder).
    void PutArchive(const std::string& path, const std::string& origin)
    {
        ASSERT_TRUE(WriteArchive({}, {{"data\\file_id.diz", {origin.begin(), origin.end()}}}));
        ASSERT_EQ(std::rename("datas.pak", path.c_str()), 0) << path;
        chmod(path.c_str(), 0644);
    }

    // Runs the moved program in work/ for one frame of capture; its exit status. `prefix` goes before the
    // program (a user switch, the environment).
    int Run(const std::string& options = "", const std::string& prefix = "")
    {
        const std::string command = "cd work && " + prefix + " ../prefix/bin/velum --capture " + folder +
            "/out/frames --fps 1 --to 0.5 " + options + " >../out.txt 2>../err.txt";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Which archive the last run read, as its information file says; the run's own copy is removed.
    std::string Used(const std::string& where = "work")
    {
        const std::string text = Read(where + "/file_id.diz");
        std::remove((where + "/file_id.diz").c_str());
        std::remove((where + "/velum.nfo").c_str());
        std::system("rm -rf out/frames");
        return text;
    }
};

TEST_F(ArchiveLookupTest, WorkingFolderThenProgramFolderThenInstalledFolder)
{
    PutArchive("prefix/share/velum/datas.pak", "installed");
    ASSERT_EQ(Run(), 0) << Read("err.txt");
    EXPECT_EQ(Used(), "installed");  // ../share/velum from the program: a relocated installation plays

    PutArchive("prefix/bin/DATAS.PAK", "beside the program");
    ASSERT_EQ(Run(), 0) << Read("err.txt");
    EXPECT_EQ(Used(), "beside the program");

    PutArchive("work/Datas.pak", "working folder");
    ASSERT_EQ(Run(), 0) << Read("err.txt");
    EXPECT_EQ(Used(), "working folder");

    PutArchive("mods/datas.pak", "given");  // --data wins over every other folder
    ASSERT_EQ(Run("--data ../mods"), 0) << Read("err.txt");
    EXPECT_EQ(Used(), "given");
    ASSERT_EQ(Run("--data " + folder + "/mods"), 0) << Read("err.txt");
    EXPECT_EQ(Used(), "given");

    EXPECT_EQ(Run("--data ../out"), 2);
    EXPECT_NE(Read("err.txt").find("--data: no datas.pak in ../out"), std::string::npos) << Read("err.txt");
}

TEST_F(ArchiveLookupTest, LooseFilesComeFromTheWorkingFolderThenTheArchivesFolder)
{
    PutArchive("prefix/share/velum/datas.pak", "installed");
    ASSERT_EQ(std::system("mkdir -p prefix/share/velum/data work/data && echo -n share > "
                          "prefix/share/velum/data/file_id.diz"),
              0);
    ASSERT_EQ(Run(), 0) << Read("err.txt");
    EXPECT_EQ(Used(), "share");
    ASSERT_EQ(std::system("echo -n work > work/data/file_id.diz"), 0);
    ASSERT_EQ(Run(), 0) << Read("err.txt");
    EXPECT_EQ(Used(), "work");
}

TEST_F(ArchiveLookupTest, NoArchiveAnywhereNamesEveryFolderTried)
{
    struct stat info;
    if (stat("/usr/local/share/velum/datas.pak", &info) == 0) GTEST_SKIP() << "an installed archive is found";
    // The one cause, said once, before anything is made (no frames folder, no information files).
    const std::string cause = "velum: no datas.pak in " + folder + "/work, " + folder + "/prefix/bin, " + folder +
        "/prefix/share/velum or /usr/local/share/velum\n";
    for (const char* target : {"/out/frames", "/out/show.mp4"}) {
        const std::string command =
            "cd work && ../prefix/bin/velum --capture " + folder + target + " --to 1 >../out.txt 2>../err.txt";
        const int status = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << target;
        EXPECT_EQ(Read("err.txt"), cause);
        EXPECT_NE(std::system("find out work -mindepth 1 | grep -q ."), 0) << "something was made";
    }
}

// A user starting the program in a folder they cannot write: the information files go to the pictures folder,
// and stderr says so. Root writes anywhere, so as root the program runs as the unprivileged user "nobody".
TEST_F(ArchiveLookupTest, ReadOnlyWorkingFolderSendsFilesToThePicturesFolder)
{
    PutArchive("prefix/share/velum/datas.pak", "installed");
    ASSERT_EQ(std::system("mkdir -p pictures home && chmod 777 pictures home out && chmod 555 work"), 0);
    const std::string user = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    ASSERT_EQ(Run("", user + "env HOME=" + folder + "/home XDG_PICTURES_DIR=" + folder + "/pictures"), 0)
        << Read("err.txt");
    EXPECT_EQ(Used("pictures"), "installed");
    EXPECT_NE(Read("err.txt").find("the working folder " + folder +
                                   "/work is not writable: information files and "
                                   "screenshots go to " +
                                   folder + "/pictures"),
              std::string::npos)
        << Read("err.txt");

    // No pictures folder: the home folder.
    ASSERT_EQ(Run("", user + "env -u XDG_PICTURES_DIR XDG_CONFIG_HOME=/nonexistent HOME=" + folder + "/home"), 0)
        << Read("err.txt");
    EXPECT_EQ(Used("home"), "installed");
    chmod("work", 0755);
}

}  // namespace
