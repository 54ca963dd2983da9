// velum-pak on the generated archive: list and verify show every entry, decode gives PNGs at size.
#include "ContentFixtures.h"
#include "storage/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Drives the built velum-pak through the shell on the datas.pak beside it, and holds what it
// prints and writes against the list of show assets and a table of picture sizes. Both tests hand
// their arguments to Pak, which completes the command line and passes it to Run, and they check
// the status first because the output means little after a failure.
const std::string kBin = VELUM_BIN_DIR;

// Runs a command; its standard output and its exit status.
std::string Run(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    // pclose waits for the command and gives a wait status, not the bare exit code: exit 1 arrives
    // as 256 on Linux. Comparing with 0 holds either way.
    status = pclose(pipe);
    return out;
}

std::string Pak(const std::string& arguments, int& status)
{
    // Standard error joins the captured text so a failed check prints the tool's own message.
    // Arguments go to the shell as they stand; callers quote them.
    return Run("'" + kBin + "/velum-pak' " + arguments + " 2>&1", status);
}

const std::string kArchive = "'" + kBin + "/datas.pak'";

TEST(PakTool, ListAndVerifyShowEveryEntry)
{
    int status = 0;
    const std::string list = Pak("list " + kArchive, status);
    EXPECT_EQ(status, 0) << list;
    for (const Asset& asset : ShowAssets())
        EXPECT_NE(list.find("  " + asset.name + "\n"), std::string::npos) << asset.name;
    const std::string verify = Pak("verify " + kArchive, status);
    EXPECT_EQ(status, 0) << verify;
    EXPECT_NE(verify.find(std::to_string(ShowAssets().size()) + " entries, 0 bad"), std::string::npos) << verify;
}

TEST(PakTool, DecodeGivesPngsOfTheStatedSize)
{
    const struct {
        const char* entry;
        uint32_t width, height;
    } pictures[] = {
        {"data\\gfx\\loading.jpg", 320, 240},         {"data\\gfx\\fontes\\fnt2.jpg", 512, 512},
        {"data\\gfx\\tutti_frutti\\tutti.jpg", 320, 800}, {"data\\gfx\\texte\\firstdemo.jpg", 320, 50},
        {"data\\gfx\\fleur_debut\\floowah.jpg", 200, 160}, {"data\\gfx\\bloody_mary\\bloody_mary.jpg", 320, 420},
    };
    testfiles::TempDir folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string png = folder / "picture.png";
    for (const auto& picture : pictures) {
        int status = 0;
        const std::string out = Pak("decode " + kArchive + " '" + picture.entry + "' '" + png + "'", status);
        EXPECT_EQ(status, 0) << out;
        std::ifstream in(png, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The signature takes 8 bytes, the IHDR length and type 8 more, width and height 4 each:
        // 24. Stopping here keeps the reads below inside the vector.
        ASSERT_GE(bytes.size(), 24u) << picture.entry;
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
        // PNG stores numbers with the high byte first: 00 00 01 40 gives 256 + 64 = 320.
        auto big = [&](size_t at) {
            return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
        };
        EXPECT_EQ(big(16), picture.width) << picture.entry;    // IHDR width
        EXPECT_EQ(big(20), picture.height) << picture.entry;   // IHDR height
        // The pictures share one output name, so a leftover file could pass for the next decode's
        // result.
        std::remove(png.c_str());
    }
}

}  // namespace
