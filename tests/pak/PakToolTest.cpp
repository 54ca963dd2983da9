// velum-pak, run as the built program: create, list, verify, extract, decode and their refusals, on
// small archives made here and on the show's generated archive.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "Assets.h"
#include "storage/ArchiveFixtures.h"
#include "storage/TestFiles.h"

using testfiles::Quote;
using testfiles::TempDir;

namespace fs = std::filesystem;

namespace {

// Copies the characters alone, without a terminating zero, so Text("Velum\n") is exactly the 6
// bytes that the listing test later expects as a size.
std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Runs the tool through a shell and hands back its exit status and what it printed. The arguments
// are pasted in as they stand, so a caller must quote paths itself, and can also leave a word
// unquoted to have the shell treat it.
testfiles::CommandResult Pak(const std::string& arguments)
{
    return testfiles::Run(Quote(std::string(VELUM_BIN_DIR) + "/velum-pak") + " " + arguments);
}

// Every regular file under a folder, by relative path, with its bytes.
std::map<std::string, std::vector<uint8_t>> Tree(const std::string& folder)
{
    // Keys use forward slashes and the map sorts them, so two folders compare equal with == in
    // whatever order the file system lists them. Folders themselves are not recorded, so an empty
    // one goes unnoticed here and needs its own check.
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files[fs::relative(item.path(), folder).generic_string()] = testfiles::ReadBytes(item.path().string());
    return files;
}

class PakToolTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so an unbuilt tool gives this one
    // hint instead of a string of failed commands.
    void SetUp() override { ASSERT_TRUE(fs::exists(std::string(VELUM_BIN_DIR) + "/velum-pak")) << "build velum-pak"; }
    TempDir dir;
};

TEST_F(PakToolTest, CreateListVerifyExtractGivesBackEveryFile)
{
    // Four shapes of input: noise, one byte repeated 50000 times, a short text and an empty file
    // whose name holds a space. The folders lie at different depths, so names with several
    // separators and with none both occur.
    testfiles::WriteBytes(dir / "in/data/gfx/calques/calque_carre.jpg", fixtures::Noise(10000, 5));
    testfiles::WriteBytes(dir / "in/data/3d/faucon/faucon.o3d", std::vector<uint8_t>(50000, 7));
    testfiles::WriteBytes(dir / "in/file_id.diz", Text("Velum\n"));
    testfiles::WriteBytes(dir / "in/Empty File", {});
    const std::string archive = dir / "datas.pak";

    const auto created = Pak("create " + Quote(archive) + " " + Quote(dir / "in"));
    ASSERT_EQ(created.status, 0) << created.output;
    const auto again = Pak("create " + Quote(dir / "again.pak") + " " + Quote(dir / "in"));
    ASSERT_EQ(again.status, 0) << again.output;
    // Packing the same folder twice must give the same bytes, so nothing that changes from run to
    // run may enter the archive. The self-packing rounds below rely on this as well, since they
    // compare against this first archive.
    EXPECT_EQ(testfiles::ReadBytes(archive), testfiles::ReadBytes(dir / "again.pak"));
    // An archive written inside its own folder never packs itself, whether it is new or replaced there.
    for (int round = 0; round < 2; ++round) {
        // Round 0 finds no self.pak in the folder, round 1 finds the one that round 0 left there.
        // Either way the result must equal the archive made before self.pak existed, which a fifth
        // entry would spoil.
        const auto inside = Pak("create " + Quote(dir / "in/self.pak") + " " + Quote(dir / "in"));
        ASSERT_EQ(inside.status, 0) << inside.output;
        EXPECT_EQ(testfiles::ReadBytes(dir / "in/self.pak"), testfiles::ReadBytes(archive)) << "round " << round;
    }
    // Left in place, it would be a fifth file in the input folder and the comparison with the four
    // extracted files at the end would fail.
    fs::remove(dir / "in/self.pak");

    const auto listed = Pak("list " + Quote(archive));
    ASSERT_EQ(listed.status, 0) << listed.output;
    // The order is by character code: 'E' comes before 'd', and "data\3d" before "data\gfx"
    // because '3' comes before 'g'.
    const std::vector<std::pair<std::string, size_t>> expected = {// sorted by name, backslashes
                                                                  {"Empty File", 0},
                                                                  {"data\\3d\\faucon\\faucon.o3d", 50000},
                                                                  {"data\\gfx\\calques\\calque_carre.jpg", 10000},
                                                                  {"file_id.diz", 6}};
    size_t from = 0;
    for (const auto& entry : expected) {
        // Each search starts where the previous name was found, so the names must appear in the
        // expected order and not merely be present.
        const size_t at = listed.output.find(entry.first, from);
        ASSERT_NE(at, std::string::npos) << entry.first << " in\n" << listed.output;
        // On the first line of the output rfind finds no newline and returns npos; adding 1 wraps
        // that to 0, the right start of the line.
        const size_t lineStart = listed.output.rfind('\n', at) + 1;
        // Only the text before the name on its own line is searched. The spaces around the number
        // keep a size from matching inside a longer one: " 0 " is not found in " 50000 ".
        EXPECT_NE(listed.output.substr(lineStart, at - lineStart).find(" " + std::to_string(entry.second) + " "),
                  std::string::npos)
            << listed.output;
        from = at;
    }

    const auto verified = Pak("verify " + Quote(archive));
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_NE(verified.output.find("4 entries, 0 bad"), std::string::npos) << verified.output;

    const auto extracted = Pak("extract " + Quote(archive) + " " + Quote(dir / "out"));
    ASSERT_EQ(extracted.status, 0) << extracted.output;
    // Compares paths as well as contents, so the stored backslashes must have become folders again
    // and the empty file must have been written too.
    EXPECT_EQ(Tree(dir / "out"), Tree(dir / "in"));
}

TEST_F(PakToolTest, FailuresSayWhyAndExitNonZero)
{
    testfiles::WriteBytes(dir / "text.txt", Text("just text"));
    // A zlib stream ends with its checksum, so flipping one bit in the last packed byte leaves the
    // compressed data whole and makes only the checksum disagree. The sound good.txt beside it
    // lets the verify count tell good from bad.
    fixtures::RawEntry damaged = fixtures::Entry("data\\broken.jpg", fixtures::Noise(3000, 9));
    damaged.packed.back() ^= 0x40;
    testfiles::WriteBytes(dir / "damaged.pak",
                          fixtures::RawArchive({fixtures::Entry("good.txt", Text("fine")), damaged}));
    fixtures::RawEntry huge = fixtures::Entry("data\\huge.jpg", fixtures::Noise(320000, 4));
    // 300 MiB is 314572800 bytes, about 983 times the 320000 bytes of noise. Deflate can reach
    // roughly 1032 to 1, so a check on the ratio alone would let the claim pass and the size limit
    // has to catch it.
    huge.unpackedSize = 300u << 20;  // within deflate's ratio, beyond the size limit
    testfiles::WriteBytes(dir / "huge.pak", fixtures::RawArchive({huge}));
    // A sparse 4 GiB file whose count claims as many 14-byte all-zero records as fit.
    std::vector<uint8_t> head = {'T', 'P', 'K', '2', 0}, tail;
    // The 13 bytes taken off are the 5 of the signature, the 4 of this count and the 4 of the
    // tail. That leaves 4294967283 bytes, or 306783377 whole records of 14, which still fits in 32
    // bits; the sum itself needs 64, as 4 GiB does not fit in 32.
    fixtures::PutUInt32(head, static_cast<uint32_t>(((uint64_t{4} << 30) - 13) / 14));
    fixtures::PutUInt32(tail, 5);
    TempDir apart;  // out of the way of the case that packs the whole test folder
    ASSERT_TRUE(testfiles::WriteSparse(apart / "sparse.pak", uint64_t{4} << 30, head, tail));
    // A stream that gives all its bytes but stops just before its checksum.
    fixtures::RawEntry unended = fixtures::Entry("data\\cut.jpg", fixtures::Noise(3000, 3));
    unended.packed.resize(unended.packed.size() - 4);
    testfiles::WriteBytes(apart / "unended.pak", fixtures::RawArchive({unended}));
    // A file larger than an asset may be, in a folder to pack: refused before anything is written.
    fs::create_directories(apart / "big");
    // 300 MiB again, the 314572800 bytes that the refusal must state. Being sparse, the file needs
    // hardly any disk space.
    ASSERT_TRUE(testfiles::WriteSparse(apart / "big/huge.bin", uint64_t{300} << 20, Text("x"), Text("y")));
    // One command line with the exit status it must give and a piece of text its output must hold.
    // Status 2 stands for a command line the tool cannot use, 1 for a command that was understood
    // but failed.
    struct Case {
        std::string arguments;
        int status;
        std::string says;
    };
    // In the unquoted entry names the C++ literal holds two backslashes, of which the shell keeps
    // one, so data\\\\broken.jpg in the source reaches the tool as data\broken.jpg.
    const std::vector<Case> cases = {
        {"", 2, "usage"},
        {"list", 2, "usage"},
        {"frobnicate x", 2, "usage"},
        {"create only-one-argument", 2, "usage"},
        {"list " + Quote(dir / "missing.pak"), 1,
         "cannot open archive " + (dir / "missing.pak") + ": No such file or directory"},
        {"list " + Quote(dir.path), 1, "Is a directory"},
        {"verify " + Quote(apart / "unended.pak"), 1,
         "data\\cut.jpg is damaged: its zlib stream ends without the checksum"},
        {"create " + Quote(apart / "big.pak") + " " + Quote(apart / "big"), 1,
         "huge.bin: 314572800 bytes, more than the 256 MiB"},
        {"decode " + Quote(dir / "no.jpg") + " " + Quote(dir / "o.png"), 1, "no.jpg: No such file or directory"},
        {"list " + Quote(dir / "text.txt"), 1, "not a TPK2 archive"},
        {"verify " + Quote(dir / "damaged.pak"), 1, "bad entry: data\\broken.jpg is damaged"},
        {"verify " + Quote(dir / "huge.pak"), 1,
         "data\\huge.jpg claims 314572800 bytes unpacked, more than the 256 MiB"},
        {"extract " + Quote(dir / "huge.pak") + " " + Quote(dir / "out"), 1, "more than the 256 MiB"},
        {"list " + Quote(apart / "sparse.pak"), 1, "its directory does not fit the file"},
        {"create " + Quote(dir / "x.pak") + " " + Quote(dir / "no-folder"), 1, "is not a folder"},
        {"create " + Quote(dir / "no-folder/x.pak") + " " + Quote(dir.path), 1, "cannot create"},
        {"decode " + Quote(dir / "damaged.pak") + " nothing.jpg " + Quote(dir / "o.png"), 1, "no entry nothing.jpg"},
        {"decode " + Quote(dir / "damaged.pak") + " data\\\\broken.jpg " + Quote(dir / "o.png"), 1, "is damaged"},
        {"decode " + Quote(dir / "huge.pak") + " data\\\\huge.jpg " + Quote(dir / "o.png"), 1, "more than the 256 MiB"},
    };
    // The checks inside are not fatal, so one wrong case does not hide the ones after it; each
    // message carries the arguments to tell which case it was.
    for (const Case& c : cases) {
        const auto result = Pak(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << "\n" << result.output;
    }
    EXPECT_FALSE(fs::exists(apart / "big.pak"));
    // The show's own reader takes the stream that stops before its checksum: every byte is there.
    EXPECT_EQ(Pak("extract " + Quote(apart / "unended.pak") + " " + Quote(apart / "out")).status, 0);
    // The extraction goes to the second temporary folder, because the count of files left in the
    // first one is checked below.
    EXPECT_EQ(testfiles::ReadBytes(apart / "out/data/cut.jpg"), fixtures::Noise(3000, 3));
    const auto verified = Pak("verify " + Quote(dir / "damaged.pak"));
    EXPECT_NE(verified.output.find("2 entries, 1 bad"), std::string::npos) << verified.output;
    // Nothing half-written stays behind.
    EXPECT_EQ(Tree(dir.path).size(), 3u);
    // is_empty throws when the folder is missing, so this also shows that the refused extraction
    // made its output folder and put nothing in it, not even a subfolder, which the count above
    // would not see.
    EXPECT_TRUE(fs::is_empty(dir / "out"));
}

// Names from an archive reach the terminal with their control characters escaped, as `ls -b` writes them; a file
// whose name begins with '-' is named after `--`.
TEST_F(PakToolTest, NamesWithControlCharactersAreEscapedAndDashDashEndsTheOptions)
{
    // The name holds an escape character that starts a colour sequence, a newline, a tab and a
    // delete character. Printed raw, it would colour the terminal and break the row in two.
    testfiles::WriteBytes(dir / "-odd.pak",
                          fixtures::RawArchive({fixtures::Entry("red\033[31m\nline\tend\x7f", Text("x"))}));
    // Changing into the folder first lets the archive be named as bare -odd.pak. A full path would
    // begin with a slash and never look like an option.
    const std::string inDir = "cd " + Quote(dir.path) + " && " + Quote(std::string(VELUM_BIN_DIR) + "/velum-pak");
    const auto listed = testfiles::Run(inDir + " list -- -odd.pak");
    ASSERT_EQ(listed.status, 0) << listed.output;
    // The backslashes here are doubled, so the output must hold the visible text \033, \n, \t and
    // \177. Only the last \n is a real newline: the whole name stays on one row.
    EXPECT_NE(listed.output.find("  red\\033[31m\\nline\\tend\\177\n"), std::string::npos) << listed.output;
    EXPECT_EQ(listed.output.find('\033'), std::string::npos);
    const auto mapped = testfiles::Run(inDir + " list --map -- -odd.pak");
    EXPECT_EQ(mapped.output.find('\033'), std::string::npos) << mapped.output;
    const auto withoutDashes = testfiles::Run(inDir + " list -odd.pak");
    // Without the dashes the name is taken for an option, which gives the usage status 2 and not
    // the 1 of an archive that cannot be opened.
    EXPECT_EQ(withoutDashes.status, 2) << withoutDashes.output;
    EXPECT_EQ(testfiles::Run(inDir + " verify -- -odd.pak").status, 0);
}

TEST_F(PakToolTest, ExtractNeverWritesOutsideItsFolder)
{
    // The output folder sits one level down, in box, so that whatever climbs out of it by one step
    // lands in a folder that the test can inspect.
    const std::string out = dir / "box/out";
    fs::create_directories(out);
    fs::create_directory_symlink("..", out + "/up");
    // Five entries try to get out, by a leading "..", by an absolute path, by ".." after a
    // harmless folder, and twice through the link, once with folders still to be made. The sixth
    // is an ordinary one and must be extracted.
    testfiles::WriteBytes(dir / "evil.pak",
                          fixtures::RawArchive({fixtures::Entry("..\\escaped.txt", Text("no")),
                                                fixtures::Entry("/tmp/absolute.txt", Text("no")),
                                                fixtures::Entry("a\\..\\..\\climb.txt", Text("no")),
                                                fixtures::Entry("up\\linked.txt", Text("no")),
                                                fixtures::Entry("up\\made\\deeper\\linked.txt", Text("no")),
                                                fixtures::Entry("inside\\ok.txt", Text("yes"))}));
    const auto result = Pak("extract " + Quote(dir / "evil.pak") + " " + Quote(out));
    // Refusing some of the entries counts as failure even though the rest was extracted, so a
    // script notices the incomplete result.
    EXPECT_EQ(result.status, 1) << result.output;
    for (const char* name : {"..\\escaped.txt", "/tmp/absolute.txt", "a\\..\\..\\climb.txt", "up\\linked.txt",
                             "up\\made\\deeper\\linked.txt"})
        EXPECT_NE(result.output.find(std::string("refusing entry \"") + name + "\""), std::string::npos)
            << name << "\n"
            << result.output;
    EXPECT_NE(result.output.find("5 of 6 entries not extracted"), std::string::npos) << result.output;
    // The ordinary entry was given last, after the five bad ones, so a refusal must not end the
    // extraction.
    EXPECT_EQ(testfiles::ReadBytes(out + "/inside/ok.txt"), Text("yes"));
    EXPECT_FALSE(fs::exists(dir / "box/escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "box/linked.txt"));
    EXPECT_FALSE(fs::exists(dir / "climb.txt"));
    EXPECT_FALSE(fs::exists(dir / "box/made"));  // not even an empty folder outside
    // The one thing directly in box is the output folder. Any file or folder that got out into
    // box, whatever its name, would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "box"), {}), 1);
}

// Memory that runs out is said plainly, with a failure status, never an abort.
TEST_F(PakToolTest, RunningOutOfMemoryIsAClearFailure)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "an address space limit and AddressSanitizer's shadow memory do not mix";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    // GCC announces the sanitizer by a macro, Clang through __has_feature. The query has an #if of
    // its own because a preprocessor that does not know __has_feature could not parse the call
    // within a joint condition.
    GTEST_SKIP() << "an address space limit and AddressSanitizer's shadow memory do not mix";
#endif
#endif
    // At 200 MiB the file stays below the 256 MiB limit, so it is not refused for its size and the
    // tool gets as far as asking for memory.
    ASSERT_TRUE(testfiles::WriteSparse(dir / "big.bmp", 200u << 20, {'B', 'M'}, {0}));
    // The limit is in KiB, so about 98 MiB of address space, less than half the file. It binds
    // only the shell started here and the tool it runs, not the test program.
    const auto result = testfiles::Run("ulimit -v 100000; " + Quote(std::string(VELUM_BIN_DIR) + "/velum-pak") +
                                       " decode " + Quote(dir / "big.bmp") + " " + Quote(dir / "big.png"));
    EXPECT_EQ(result.status, 1) << result.output;
    // The whole output is compared, not a part of it, so a shell's remark about an aborted process
    // or a second message would fail the test.
    EXPECT_EQ(result.output, "velum-pak: not enough memory\n");
    EXPECT_FALSE(fs::exists(dir / "big.png"));
}

TEST_F(PakToolTest, DecodeWritesThePictureAsPngOrSaysWhyNot)
{
    if (const std::string missing = testfiles::MissingProgram({"convert"}); !missing.empty())
        GTEST_SKIP() << missing << " is missing";
    // A JPEG and a BMP made by ImageMagick; one stored in an archive.
    fs::create_directories(dir / "in");
    // Seven pixels of three bytes make 21, and BMP pads each row to a multiple of four, here 24,
    // so a decoder that forgets the padding shows up. The TrueColor type asks for pixels without a
    // palette.
    const auto made =
        testfiles::Run("convert -size 40x30 gradient:orange-navy " + Quote(dir / "in/pic.jpg") +
                       " && convert -size 7x5 plasma:fractal -type TrueColor BMP3:" + Quote(dir / "in/pic.bmp"));
    ASSERT_EQ(made.status, 0) << made.output;
    ASSERT_EQ(Pak("create " + Quote(dir / "p.pak") + " " + Quote(dir / "in")).status, 0);
    // The tolerance is the largest difference allowed in any colour byte. JPEG decoders may round
    // differently, so 2 is accepted there; BMP stores its pixels exactly and gets 0.
    struct Case {
        std::string arguments;
        std::string reference;
        int tolerance;
    };
    // The archive holds pic.jpg while the command asks for PIC.JPG, so the lookup must ignore
    // letter case. The second case decodes a plain file, with no archive argument.
    const std::vector<Case> cases = {
        {Quote(dir / "p.pak") + " PIC.JPG " + Quote(dir / "a.png"), dir / "in/pic.jpg", 2},
        {Quote(dir / "in/pic.bmp") + " " + Quote(dir / "b.png"), dir / "in/pic.bmp", 0},
    };
    for (const Case& c : cases) {
        const auto result = Pak("decode " + c.arguments);
        ASSERT_EQ(result.status, 0) << result.output;
        // The output path is the last argument, taken from behind the last space, so the temporary
        // folder's path must hold no space. Any quoting stays on it, as it goes straight into the
        // next shell commands.
        const std::string png = c.arguments.substr(c.arguments.rfind(' ') + 1);
        // Both pictures are turned into bare 8-bit RGB, three bytes a pixel, 3600 bytes for 40 x
        // 30, so the comparison does not depend on how either file is encoded.
        const auto ours = testfiles::Run("convert " + png + " -depth 8 rgb:-");
        const auto theirs = testfiles::Run("convert " + Quote(c.reference) + " -depth 8 rgb:-");
        const auto size = testfiles::Run("identify -format '%w %h %m' " + png);
        // The last letter of the reference tells the cases apart: 'g' ends pic.jpg, 'p' ends
        // pic.bmp.
        EXPECT_EQ(size.output, c.reference.back() == 'g' ? "40 30 PNG" : "7 5 PNG");
        // Fatal, because the loop below indexes both outputs up to the length of the first.
        ASSERT_EQ(ours.output.size(), theirs.output.size());
        int worst = 0;
        // The bytes go through uint8_t because char may be signed: 0x80 against 0x7f would
        // otherwise count as 255 apart instead of 1.
        for (size_t i = 0; i < ours.output.size(); ++i)
            worst = std::max(worst,
                             std::abs(static_cast<uint8_t>(ours.output[i]) - static_cast<uint8_t>(theirs.output[i])));
        EXPECT_LE(worst, c.tolerance) << c.arguments;
    }

    std::vector<uint8_t> jpeg = testfiles::ReadBytes(dir / "in/pic.jpg");
    // Keeping the first two thirds leaves the start of the JPEG in place and makes its data end
    // early.
    jpeg.resize(jpeg.size() * 2 / 3);
    testfiles::WriteBytes(dir / "cut/cut.jpg", jpeg);
    const auto cut = Pak("decode " + Quote(dir / "cut/cut.jpg") + " " + Quote(dir / "cut/cut.png"));
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.output.find("Empty input file"), std::string::npos) << cut.output;
    EXPECT_NE(cut.output.find("cannot decode"), std::string::npos) << cut.output;
    EXPECT_EQ(Tree(dir / "cut").size(), 1u);  // no PNG, no temporary file
}

TEST_F(PakToolTest, GeneratedArchiveListsAndVerifiesEveryEntry)
{
    const std::string archive = Quote(std::string(VELUM_BIN_DIR) + "/datas.pak");
    const auto listed = Pak("list " + archive);
    EXPECT_EQ(listed.status, 0) << listed.output;
    // The two spaces before and the newline after pin the whole name, so an entry whose name
    // merely ends the same way does not match.
    for (const Asset& asset : ShowAssets())
        EXPECT_NE(listed.output.find("  " + asset.name + "\n"), std::string::npos) << asset.name;
    const auto verified = Pak("verify " + archive);
    EXPECT_EQ(verified.status, 0) << verified.output;
    EXPECT_NE(verified.output.find(std::to_string(ShowAssets().size()) + " entries, 0 bad"), std::string::npos)
        << verified.output;
}

TEST_F(PakToolTest, GeneratedArchiveDecodesToPngsOfTheStatedSize)
{
    // The sizes are written out here and not taken from the asset list, so a changed picture size
    // has to be changed here knowingly as well.
    const struct {
        const char* entry;
        uint32_t width, height;
    } pictures[] = {
        {"data\\gfx\\loading.jpg", 320, 240},
        {"data/gfx/fontes/fnt2.jpg", 512, 512},  // folders written as on Linux
        {"data/gfx\\tutti_frutti/tutti.jpg", 320, 800},
        {"data\\gfx\\texte\\firstdemo.jpg", 320, 50},
        {"data\\gfx\\fleur_debut\\floowah.jpg", 200, 160},
        {"data\\gfx\\bloody_mary\\bloody_mary.jpg", 320, 420},
    };
    const std::string archive = Quote(std::string(VELUM_BIN_DIR) + "/datas.pak");
    const std::string png = dir / "picture.png";
    for (const auto& picture : pictures) {
        const auto decoded = Pak("decode " + archive + " " + Quote(picture.entry) + " " + Quote(png));
        EXPECT_EQ(decoded.status, 0) << decoded.output;
        const std::vector<uint8_t> bytes = testfiles::ReadBytes(png);
        // The height ends at byte 23: 8 bytes of signature, 4 of chunk length, 4 of chunk type,
        // then width and height of 4 each. Fatal, as the reads below would run past a shorter
        // file.
        ASSERT_GE(bytes.size(), 24u) << picture.entry;
        // The signature's letters follow one leading byte that is not text, hence the offset of 1.
        EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
        // PNG stores numbers with the highest byte first, so 0, 0, 1, 64 is 320. Each byte is
        // widened before the shift, since a value of 128 or more moved up by 24 would not fit a
        // signed int.
        auto big = [&](size_t at) {
            return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                bytes[at + 3];
        };
        EXPECT_EQ(big(16), picture.width) << picture.entry;   // IHDR width
        EXPECT_EQ(big(20), picture.height) << picture.entry;  // IHDR height
        // Every picture goes to the same path, so a stale file could otherwise pass for the result
        // of a decode that wrote nothing.
        fs::remove(png);
    }
}

// The map's rows without their size column: the bytes of a drawn entry depend on the compiler's rounding (a
// clang build draws some a little differently), its name, format and place in the show do not.
std::string RowsWithoutSizes(const std::string& text)
{
    std::string rows;
    std::istringstream lines(text);
    for (std::string row; std::getline(lines, row);) {
        // Only rows whose first cell starts with a backtick count, which drops the table's heading
        // and, in the docs, the text around it.
        if (row.rfind("| `", 0) != 0) continue;
        // The three positions are the separators before the format, the size and the place. For "|
        // `extra.txt` | text | 14 | not read by the show |" the result is "| `extra.txt` | text |
        // not read by the show |".
        const size_t format = row.find(" | ", 3), size = row.find(" | ", format + 3), place = row.find(" | ", size + 3);
        if (place == std::string::npos) continue;
        rows += row.substr(0, size) + row.substr(place) + "\n";
    }
    return rows;
}

// The modder's map: every entry of the generated archive with its format (pictures at the size the show relies
// on) and a place in the show, and docs/ASSETS.md holding that table.
TEST_F(PakToolTest, MapGivesEveryEntryItsFormatAndPlaceAndTheDocsHoldIt)
{
    const auto map = Pak("list --map " + Quote(std::string(VELUM_BIN_DIR) + "/datas.pak"));
    ASSERT_EQ(map.status, 0) << map.output;
    for (const Asset& asset : ShowAssets()) {
        const size_t at = map.output.find("| `" + asset.name + "` | ");
        ASSERT_NE(at, std::string::npos) << asset.name;
        const std::string row = map.output.substr(at, map.output.find('\n', at) - at);
        if (asset.IsPicture() && asset.width > 0) {  // text pictures take the size of their text
            EXPECT_NE(row.find(" | JPEG " + std::to_string(asset.width) + "x" + std::to_string(asset.height) + " | "),
                      std::string::npos)
                << row;
        }
        // Every asset of the show must have a place, so one that the map cannot assign fails here
        // by name.
        EXPECT_EQ(row.find("not read by the show"), std::string::npos) << row;
    }
    const std::vector<uint8_t> docs = testfiles::ReadBytes(VELUM_SOURCE_DIR "/docs/ASSETS.md");
    // The rows are compared as one text, so their order counts as well as their content.
    EXPECT_EQ(RowsWithoutSizes(std::string(docs.begin(), docs.end())), RowsWithoutSizes(map.output))
        << "docs/ASSETS.md is not the map of this archive: run scripts/asset-map";
    // The two extra lines are the table's heading and the rule below it. Together with the search
    // for every asset above, this leaves no room for rows of other entries.
    EXPECT_EQ(std::count(map.output.begin(), map.output.end(), '\n'), std::ptrdiff_t(ShowAssets().size() + 2));

    // The text is 14 bytes long, the size the row below must show, and no part of the show reads
    // an entry of this name.
    testfiles::WriteBytes(dir / "in/extra.txt", Text("not the show's"));
    ASSERT_EQ(Pak("create " + Quote(dir / "x.pak") + " " + Quote(dir / "in")).status, 0);
    const auto other = Pak("list --map " + Quote(dir / "x.pak"));
    EXPECT_NE(other.output.find("| `extra.txt` | text | 14 | not read by the show |"), std::string::npos)
        << other.output;
}

}  // namespace
