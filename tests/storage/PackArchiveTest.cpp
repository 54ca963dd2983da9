// PackArchive: lookup, inflating, directory checks, loose-file override and archive name case.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/AllocationCount.h"
#include "storage/ArchiveFixtures.h"
#include "storage/DataFolder.h"
#include "storage/PackArchive.h"
#include "storage/PackWriter.h"
#include "storage/TestFiles.h"

using fixtures::Entry;
using fixtures::RawArchive;
using fixtures::RawEntry;
using testfiles::TempDir;

namespace {

// Builds archives in memory, writes them to a temporary directory and checks what PackArchive
// makes of them: results, sizes, contents, error texts and memory use. Test data usually passes
// through Entry, which deflates it, and RawArchive, which lays out the bytes; Write stores them,
// and Open followed by ReadEntry or ReadFile must give the data back or refuse. Some tests change
// state shared by the process, namely the working directory and the data folder, and hold guard
// objects for it. Memory is measured with a PeakSince created after the test data and before the
// archive call under test.
std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A null pointer gives an empty vector, the same as an entry of no bytes, so a caller that must
// tell failure from emptiness has to check the pointer first.
std::vector<uint8_t> Bytes(const std::unique_ptr<uint8_t[]>& data, uint32_t size)
{
    return data ? std::vector<uint8_t>(data.get(), data.get() + size) : std::vector<uint8_t>();
}

class PackArchiveTest : public ::testing::Test {
protected:
    // Calls without a name overwrite the same datas.pak, which suits loops that open one archive
    // at a time. A name may include folders, as in work/datas.pak.
    std::string Write(const std::vector<uint8_t>& bytes, const std::string& name = "datas.pak")
    {
        testfiles::WriteBytes(dir / name, bytes);
        return dir / name;
    }
    TempDir dir;
};

TEST_F(PackArchiveTest, WriterOutputReadsBackAndIsTheDocumentedLayout)
{
    // Three kinds of data: noise that deflate cannot shrink, an entry of no bytes, and a long run
    // of one letter. For the empty one WriterDeflate compares best.size() * 100 with 0, so it too
    // expects the stored form.
    const std::vector<PackEntry> entries = {
        {"data\\gfx\\calques\\calque_carre.jpg", fixtures::Noise(10000, 1)},  // several 2048-byte slices
        {"data\\empty.txt", {}},
        {"velum.nfo", std::vector<uint8_t>(70000, 'v')},
    };
    std::string error;
    ASSERT_TRUE(WritePackArchive(dir / "a.pak", entries, error)) << error;
    ASSERT_TRUE(WritePackArchive(dir / "b.pak", entries, error)) << error;
    const std::vector<uint8_t> bytes = testfiles::ReadBytes(dir / "a.pak");
    EXPECT_EQ(bytes, testfiles::ReadBytes(dir / "b.pak"));  // deterministic
    std::vector<RawEntry> raw;
    // The expected file is put together again from the fixtures, without PackWriter. Comparing
    // bytes then pins the layout itself, where a round trip alone would pass if writer and reader
    // shared the same mistake.
    for (const PackEntry& entry : entries)
        raw.push_back(RawEntry{
            entry.name, fixtures::WriterDeflate(entry.data), static_cast<uint32_t>(entry.data.size()), "", {}, {}});
    // Stored blocks add headers and a checksum to the data, so the packed form comes out larger
    // than the 10000 bytes put in.
    EXPECT_GT(raw[0].packed.size(), entries[0].data.size());  // noise: kept in stored blocks
    EXPECT_LT(raw[2].packed.size(), 1000u);                   // a repeated letter: compressed
    EXPECT_EQ(bytes, RawArchive(raw));

    PackArchive archive;
    ASSERT_EQ(archive.Open((dir / "a.pak").c_str()), PackResult::Ok);
    ASSERT_EQ(archive.EntryCount(), 3);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The odd start value shows that ReadFile sets the size in each case, also to 0 for the
        // empty entry, whose pointer must still not be null.
        uint32_t size = 12345;
        const auto data = archive.ReadFile(entries[i].name.c_str(), size);
        ASSERT_TRUE(data) << entries[i].name;
        EXPECT_EQ(Bytes(data, size), entries[i].data) << entries[i].name;
        PackEntryInfo info;
        ASSERT_EQ(archive.GetEntryInfo(static_cast<int32_t>(i), info), PackResult::Ok);
        EXPECT_STREQ(info.name, entries[i].name.c_str());
        EXPECT_EQ(info.unpackedSize, entries[i].data.size());
    }
    PackEntryInfo info;
    // Index 3 is one past the last of three entries. After Close the same query reports NotOpen
    // instead, even for index 0, which was valid before.
    EXPECT_EQ(archive.GetEntryInfo(3, info), PackResult::BadIndex);
    EXPECT_EQ(archive.GetEntryInfo(-1, info), PackResult::BadIndex);
    EXPECT_EQ(archive.Close(), PackResult::Ok);
    EXPECT_EQ(archive.Close(), PackResult::NotOpen);
    EXPECT_EQ(archive.GetEntryInfo(0, info), PackResult::NotOpen);
}

TEST_F(PackArchiveTest, WriterRefusesNamesTheReaderCouldNotFind)
{
    // The reader wants a zero byte within 256 bytes of a name, so 255 characters is the longest it
    // can hold and 256 is the first length to refuse.
    const std::vector<std::vector<PackEntry>> cases = {
        {{"a\\B.jpg", {1}}, {"A\\b.JPG", {2}}},  // only letter case differs
        {{"", {1}}},
        {{std::string(256, 'n'), {1}}},
    };
    for (const auto& entries : cases) {
        std::string error;
        EXPECT_FALSE(WritePackArchive(dir / "bad.pak", entries, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.pak"));
    }
    // The count covers the whole directory, so it catches leftovers under whatever name; the empty
    // braces make the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 0);  // no temporary left
}

TEST_F(PackArchiveTest, LookupFoldsAsciiCaseOnlyAndTakesTheFirstMatch)
{
    PackArchive archive;
    // Indices follow the order here, 0 to 3. A hex escape swallows as many hex digits as follow
    // it: the letter t ends it here, but a letter from a to f would become part of the byte.
    ASSERT_EQ(
        archive.Open(Write(RawArchive({Entry("data\\gfx\\calques\\calque_carre.jpg", Text("square")),
                                       Entry("Dup\\\xC9t\xE9", Text("first")), Entry("dup\\\xC9t\xE9", Text("second")),
                                       Entry("dup\\\xE9t\xE9", Text("third"))}))
                         .c_str()),
        PackResult::Ok);
    EXPECT_EQ(archive.FindEntry("DATA\\GFX\\CALQUES\\CALQUE_CARRE.JPG"), 0);
    // Separators are compared as they stand, so a slash does not match a backslash, and the next
    // check shows that a name short of one letter does not match either.
    EXPECT_EQ(archive.FindEntry("data/gfx/calques/calque_carre.jpg"), -1);
    EXPECT_EQ(archive.FindEntry("data\\gfx\\calques\\calque_carre.jp"), -1);
    EXPECT_EQ(archive.FindEntry("DUP\\\xC9t\xE9"), 1);  // the earlier of two case variants
    EXPECT_EQ(archive.FindEntry("dup\\\xE9t\xE9"), 3);  // bytes above 127 do not fold
    // The start value 99 brings out a difference between the two calls: for an unknown name
    // ReadFile sets the size to 0, while ReadEntry does not touch it.
    uint32_t size = 99;
    EXPECT_FALSE(archive.ReadFile("not\\there", size));
    EXPECT_EQ(size, 0u);
    size = 99;
    EXPECT_FALSE(archive.ReadEntry("not\\there", size));
    EXPECT_EQ(size, 99u);  // a missing entry leaves the size alone
}

TEST_F(PackArchiveTest, OpenFailuresAndReopening)
{
    PackArchive archive;
    EXPECT_EQ(archive.Open((dir / "missing.pak").c_str()), PackResult::OpenFailed);
    EXPECT_EQ(archive.Close(), PackResult::Ok);  // the failed open left a state to tidy up

    EXPECT_EQ(archive.Open(Write(Text("TPK3\0garbage")).c_str()), PackResult::BadSignature);
    // After a refused signature the object has to act as if it held no entries, for reading and
    // for lookup.
    uint32_t size = 5;
    EXPECT_FALSE(archive.ReadEntry("x", size));
    EXPECT_EQ(archive.FindEntry("x"), -1);

    const std::string first = Write(RawArchive({Entry("one", Text("1"))}), "first.pak");
    const std::string second = Write(RawArchive({Entry("two", Text("2"))}), "second.pak");
    ASSERT_EQ(archive.Open(first.c_str()), PackResult::Ok);
    // Opened over the first archive with no Close between: the entries of the old one must be
    // gone, not merged with the new ones.
    ASSERT_EQ(archive.Open(second.c_str()), PackResult::Ok);
    EXPECT_EQ(archive.FindEntry("one"), -1);
    EXPECT_EQ(archive.FindEntry("two"), 0);

    // Read only: a write-protected archive opens for a user who may not write it.
    chmod(dir.path.c_str(), 0755);
    // Mode 0444 takes the write permission from everyone, the owner included. The check still has
    // to run as a normal user, because root is not bound by these bits. The callback answers 0
    // when both opening and reading work.
    chmod(second.c_str(), 0444);
    EXPECT_EQ(testfiles::AsNormalUser([&] {
                  PackArchive readOnly;
                  uint32_t bytes = 0;
                  return readOnly.Open(second.c_str()) == PackResult::Ok && readOnly.ReadFile("two", bytes) ? 0 : 1;
              }),
              0);
}

TEST_F(PackArchiveTest, DirectoriesThatDoNotFitTheFileAreRefused)
{
    const std::vector<uint8_t> good = RawArchive({Entry("a", Text("alpha")), Entry("b", Text("beta"))});
    // The last four bytes of an archive hold the offset of its directory, and the directory starts
    // with the entry count; the cases below patch these two fields.
    const uint32_t directory = fixtures::GetUInt32(good, good.size() - 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Works on a copy of the good archive, so each patched case differs from a valid file in a
    // single 32-bit field and the refusal can only come from that field.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> bytes = good;
        fixtures::PatchUInt32(bytes, at, value);
        return bytes;
    };
    cases.push_back({"directory beyond the end", patched(good.size() - 4, static_cast<uint32_t>(good.size()) + 100)});
    // This offset is where the trailer itself begins, so the four bytes there are the directory
    // offset and not a count.
    cases.push_back({"directory inside the trailer", patched(good.size() - 4, static_cast<uint32_t>(good.size()) - 4)});
    cases.push_back({"directory inside the signature", patched(good.size() - 4, 2)});
    cases.push_back({"count beyond the file", patched(directory, 0x10000000)});
    // Two records exist, so reading a third would run into the four bytes of the trailer.
    cases.push_back({"count one too many", patched(directory, 3)});
    // The length 7 is given explicitly because the literal contains a zero byte, at which the
    // string would otherwise end. After the five bytes of signature only two remain, too few for
    // the four of a trailer.
    cases.push_back({"file too short for a trailer", Text(std::string("TPK2\0\1\2", 7))});
    RawEntry longName = Entry(std::string(300, 'n'), Text("x"));
    cases.push_back({"name without a zero byte in 256", RawArchive({longName})});
    RawEntry farOffset = Entry("far", Text("x"));
    // Only the stored offset is wrong; RawArchive still puts the packed bytes in their proper
    // place, so nothing else about the file gives cause to refuse it.
    farOffset.offset = 0xFFFFFFF0u;
    cases.push_back({"offset beyond the end", RawArchive({farOffset})});
    RawEntry longPacked = Entry("long", Text("x"));
    longPacked.packedSize = 1000;
    cases.push_back({"packed size beyond the end", RawArchive({longPacked})});
    RawEntry huge = Entry("huge", Text("x"));
    // Deflate expands by about 1032 to 1 at most, so the few packed bytes of one letter cannot
    // yield the nearly 4 GiB claimed here.
    huge.unpackedSize = 0xFFFFFFFFu;
    cases.push_back({"unpacked size no stream of that length can give", RawArchive({huge})});
    cases.push_back({"a name that is empty", RawArchive({Entry("a", Text("alpha")), Entry("", Text("beta"))})});

    for (const Case& c : cases) {
        PackArchive archive;
        // A directory is taken whole or not at all. In the last case the record for "a" is sound
        // and comes first, yet neither the count nor ReadEntry may show it once the second record
        // fails.
        EXPECT_EQ(archive.Open(Write(c.bytes).c_str()), PackResult::BadDirectory) << c.what;
        EXPECT_EQ(archive.EntryCount(), 0) << c.what;
        uint32_t size = 0;
        EXPECT_FALSE(archive.ReadEntry("a", size)) << c.what;
    }
}

// The directory costs memory in proportion to the bytes read from the file, whatever its count claims.
TEST_F(PackArchiveTest, DirectoryMemoryFollowsTheBytesRead)
{
    // A sparse 4 GiB file claiming as many 14-byte all-zero records as fit: refused at the first one,
    // its name being empty, without taking memory for the claim.
    const uint64_t sparseSize = uint64_t{4} << 30;
    std::vector<uint8_t> head = {'T', 'P', 'K', '2', 0};
    // A record with empty texts takes 14 bytes: two zero bytes and three 32-bit numbers. The 13
    // are the signature (5), the count (4) and the trailer (4). That gives (4294967296 - 13) / 14
    // = 306783377 claimed entries.
    fixtures::PutUInt32(head, static_cast<uint32_t>((sparseSize - 13) / 14));
    std::vector<uint8_t> tail;
    // The directory starts at offset 5, directly behind the signature, as there is no entry data.
    fixtures::PutUInt32(tail, 5);
    ASSERT_TRUE(testfiles::WriteSparse(dir / "sparse.pak", sparseSize, head, tail));
    {
        // Started before the archive object exists, so that whatever its construction and Open
        // take counts towards the limit of 64 KiB.
        allocations::PeakSince peak;
        PackArchive archive;
        EXPECT_EQ(archive.Open((dir / "sparse.pak").c_str()), PackResult::BadDirectory);
        EXPECT_NE(std::string(archive.GetErrorText()).find("does not fit"), std::string::npos)
            << archive.GetErrorText();
        EXPECT_LT(peak.Bytes(), 64u << 10);
    }

    // Honest directories of short names: a small multiple of their bytes.
    for (const size_t count : {1000, 60000}) {
        std::vector<RawEntry> entries;
        // One-letter names make the records as small as valid ones can be, 15 bytes each, which is
        // the hardest case for a limit relative to the directory's size. The names repeat after 26
        // entries, and the reader accepts duplicates.
        for (size_t i = 0; i < count; ++i)
            entries.push_back(Entry(std::string(1, static_cast<char>('a' + i % 26)), {}));
        const std::vector<uint8_t> bytes = RawArchive(entries);
        const size_t directoryBytes = bytes.size() - fixtures::GetUInt32(bytes, bytes.size() - 4);
        const std::string path = Write(bytes);
        allocations::PeakSince peak;
        PackArchive archive;
        ASSERT_EQ(archive.Open(path.c_str()), PackResult::Ok);
        EXPECT_EQ(archive.EntryCount(), static_cast<int32_t>(count));
        // With 60000 entries the directory and trailer take 4 + 60000 * 15 + 4 = 900008 bytes, so
        // the limit is 3616416. The fixed 16 KiB covers costs that do not grow with the count and
        // matters mainly for the small archive.
        EXPECT_LE(peak.Bytes(), 4 * directoryBytes + (16u << 10)) << count << " entries";
    }
}

// Entries and loose files beyond the size limit are refused by their claim, before any allocation.
TEST_F(PackArchiveTest, AssetsBeyondTheSizeLimitAreRefusedBeforeAllocating)
{
    // 320 KB of noise claiming 300 MiB: within what deflate can expand, beyond the limit.
    RawEntry claim = Entry("data\\huge.jpg", fixtures::Noise(320000, 11));
    // 314572800 bytes from 320000 is a ratio of about 983, just below what deflate can reach. Open
    // therefore accepts the directory and the size limit has to act when the entry is read.
    claim.unpackedSize = 300u << 20;
    const std::string path = Write(RawArchive({claim, Entry("small", Text("fine"))}));
    // One byte more than 256 MiB, the smallest loose file that must be refused.
    ASSERT_TRUE(testfiles::WriteSparse(dir / "loose.bin", (uint64_t{256} << 20) + 1, {1}, {2}));
    // Loose names are looked up from the working directory, so it has to be the folder where
    // loose.bin lies.
    testfiles::WorkingDir work(dir.path);

    PackArchive archive;
    ASSERT_EQ(archive.Open(path.c_str()), PackResult::Ok);
    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& c :
         {Case{"data\\huge.jpg", "data\\huge.jpg claims 314572800 bytes unpacked, more than the 256 MiB"},
          Case{"loose.bin", "loose.bin holds 268435457 bytes, more than the 256 MiB"}}) {
        // A fresh measurement for each name, so the peak of one case cannot count against the
        // next.
        allocations::PeakSince peak;
        uint32_t size = 99;
        EXPECT_FALSE(archive.ReadFile(c.name, size)) << c.name;
        EXPECT_EQ(size, 0u) << c.name;
        EXPECT_NE(std::string(archive.GetErrorText()).find(c.says), std::string::npos) << archive.GetErrorText();
        EXPECT_LT(peak.Bytes(), 1u << 20) << c.name;
    }
    uint32_t size = 0;
    // A refusal must not spoil the archive for later reads, and this success also clears the
    // message the refusal left.
    EXPECT_TRUE(archive.ReadFile("small", size));
    EXPECT_STREQ(archive.GetErrorText(), "");
}

TEST_F(PackArchiveTest, DamagedStreamsFailWithSizeZero)
{
    const std::vector<uint8_t> data = fixtures::Noise(5000, 7);
    // Starts from an intact entry each time and lets the given change damage one thing, so the
    // cases do not affect each other.
    auto variant = [&](auto change) {
        RawEntry entry = Entry("e", data);
        change(entry);
        return entry;
    };
    struct Case {
        const char* what;
        RawEntry entry;
        bool good;
    };
    // The first byte of a zlib stream names the method in its low half, so flipping those bits
    // turns 8 into 7, which is not deflate. The last byte belongs to the checksum of the data. The
    // two size cases promise 5001 and 4999 bytes for a stream that holds 5000.
    const std::vector<Case> cases = {
        {"intact", variant([](RawEntry&) {}), true},
        {"trailing bytes after the stream", variant([](RawEntry& e) { e.packed.insert(e.packed.end(), 9, 0xAA); }),
         true},
        {"bad header", variant([](RawEntry& e) { e.packed[0] ^= 0x0F; }), false},
        {"bad checksum", variant([](RawEntry& e) { e.packed.back() ^= 1; }), false},
        {"stream cut short", variant([](RawEntry& e) { e.packed.resize(e.packed.size() / 2); }), false},
        {"fewer bytes than promised", variant([](RawEntry& e) { e.unpackedSize += 1; }), false},
        {"more bytes than promised", variant([](RawEntry& e) { e.unpackedSize -= 1; }), false},
    };
    for (const Case& c : cases) {
        PackArchive archive;
        // Opening succeeds for the damaged entries too, because their directory records are
        // consistent; the damage shows only when the stream is inflated.
        ASSERT_EQ(archive.Open(Write(RawArchive({c.entry})).c_str()), PackResult::Ok) << c.what;
        uint32_t size = 77;
        const auto out = archive.ReadEntry("e", size);
        EXPECT_EQ(out != nullptr, c.good) << c.what;
        // An entry that exists but cannot be inflated sets the size to 0, unlike an unknown name,
        // for which ReadEntry leaves it alone.
        EXPECT_EQ(size, c.good ? data.size() : 0u) << c.what;
        if (c.good) {
            EXPECT_EQ(Bytes(out, size), data) << c.what;
        }
    }
}

// Collects the reported pairs of produced and total bytes. goOn is the answer given to every
// report, so false cancels at the first one.
struct ProgressLog {
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    bool goOn = true;
};

// The user pointer must be a ProgressLog that outlives the read; ReadEntry is given its address
// together with this function.
bool RecordProgress(uint32_t produced, uint32_t total, void* user)
{
    auto* log = static_cast<ProgressLog*>(user);
    log->calls.emplace_back(produced, total);
    return log->goOn;
}

TEST_F(PackArchiveTest, ProgressIsReportedAndCanCancel)
{
    const std::vector<uint8_t> data = fixtures::Noise(9000, 3);
    PackArchive archive;
    ASSERT_EQ(archive.Open(Write(RawArchive({Entry("e", data)})).c_str()), PackResult::Ok);
    ProgressLog log;
    uint32_t size = 0;
    EXPECT_TRUE(archive.ReadEntry("e", size, RecordProgress, &log));
    // Noise does not shrink, so the packed stream is a little over 9000 bytes, which makes five
    // slices of 2048.
    ASSERT_GE(log.calls.size(), 5u);  // 9 KB of noise: five slices, then the final totals
    EXPECT_EQ(log.calls.back(), std::make_pair(9000u, 9000u));
    for (size_t i = 1; i < log.calls.size(); ++i) EXPECT_GE(log.calls[i].first, log.calls[i - 1].first);

    ProgressLog stop;
    stop.goOn = false;
    size = 5;
    EXPECT_FALSE(archive.ReadEntry("e", size, RecordProgress, &stop));
    EXPECT_EQ(size, 0u);
    // Exactly one report: once the callback has returned false it must not be called again, and
    // the read ends with no data and size 0.
    EXPECT_EQ(stop.calls.size(), 1u);
}

TEST_F(PackArchiveTest, LooseFilesWinAndStayInsideTheWorkingDirectory)
{
    // The same names exist in the archive and on disk with different contents, so the text that
    // comes back tells which source ReadFile used. The archive lies in work, and outside.txt one
    // level above it.
    Write(RawArchive({Entry("data\\gfx\\texte\\firstdemo.jpg", Text("packed")), Entry("..\\outside.txt", Text("entry")),
                      Entry("data", Text("not a folder"))}),
          "work/datas.pak");
    testfiles::WriteBytes(dir / "work/data/gfx/texte/firstdemo.jpg", Text("loose!"));
    testfiles::WriteBytes(dir / "outside.txt", Text("secret"));
    testfiles::WriteBytes(dir / "work/only/loose.bin", Text("no archive needed"));
    testfiles::WorkingDir work(dir / "work");

    PackArchive archive;
    ASSERT_EQ(archive.Open("datas.pak"), PackResult::Ok);
    struct Case {
        const char* name;
        const char* expected;  // null: nothing
    };
    // The second case expects the packed text because the loose file's name on disk is in lower
    // case; this relies on a file system that tells letter cases apart.
    const std::vector<Case> cases = {
        {"data\\gfx\\texte\\firstdemo.jpg", "loose!"},
        {"DATA\\GFX\\TEXTE\\FIRSTDEMO.JPG", "packed"},  // the disk's letter case decides for loose files
        {"..\\outside.txt", "entry"},                   // never read from above the working directory
        {"data", "not a folder"},                       // a folder is no loose file
        {"only\\loose.bin", "no archive needed"},
    };
    for (const Case& c : cases) {
        uint32_t size = 0;
        const auto data = archive.ReadFile(c.name, size);
        // The data carries no terminating zero, so the string is built from pointer and size
        // together.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), size), c.expected) << c.name;
    }
    // Loose files do not depend on an open archive: the read after Close must still succeed.
    archive.Close();
    uint32_t size = 1;
    const auto loose = archive.ReadFile("only\\loose.bin", size);
    EXPECT_EQ(Bytes(loose, size), Text("no archive needed"));
    EXPECT_FALSE(archive.ReadFile((dir / "outside.txt").c_str(), size));  // absolute names are refused
    EXPECT_EQ(size, 0u);
}

TEST_F(PackArchiveTest, LooseFilePathRules)
{
    // Backslashes become slashes, and two dots are refused only as a whole path component, so
    // "..x" passes. Names that start at a root or with a drive letter are refused, and so is the
    // empty name.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"data\\gfx\\a.jpg", "data/gfx/a.jpg"},
        {"a/b", "a/b"},
        {"..x\\y", "..x/y"},
        {"a\\..\\b", nullptr},
        {"..", nullptr},
        {"/etc/passwd", nullptr},
        {"\\root", nullptr},
        {"C:\\x", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        char path[256];
        const bool ok = LooseFilePath(c.first, path);
        EXPECT_EQ(ok, c.second != nullptr) << c.first;
        // The buffer is looked at only after success, as it was never initialised and a refusal
        // need not fill it.
        if (ok) {
            EXPECT_STREQ(path, c.second);
        }
    }
}

TEST_F(PackArchiveTest, ArchiveNameIsFoundWhateverItsLetterCase)
{
    Write(RawArchive({Entry("e", Text("x"))}), "DaTaS.PaK");
    testfiles::WorkingDir work(dir.path);
    for (const char* name : {"Datas.pak", "datas.pak", "./datas.pak"}) {
        PackArchive archive;
        EXPECT_EQ(archive.Open(name), PackResult::Ok) << name;
    }
    PackArchive archive;
    // Only letter case may differ: a name one letter short must not find the archive.
    EXPECT_EQ(archive.Open("datas.pa"), PackResult::OpenFailed);
}

// With a data folder set, a relative archive name opens the data folder's archive (whatever the working folder
// holds), and a loose file is taken from the working folder first, then from below the data folder.
TEST_F(PackArchiveTest, DataFolderHoldsTheArchiveAndLooseFilesBehindTheWorkingFolder)
{
    // Each name settles one question. a.txt is only in the two archives, so it shows which one was
    // opened. b.txt is loose in both folders, so it shows that the working folder goes first.
    // c.txt is loose only in the data folder and must still win over the entry in the archive.
    Write(RawArchive({Entry("a.txt", Text("work archive"))}), "work/datas.pak");
    Write(RawArchive({Entry("a.txt", Text("data archive")), Entry("b.txt", Text("data archive")),
                      Entry("c.txt", Text("data archive"))}),
          "data/DATAS.PAK");
    testfiles::WriteBytes(dir / "work/b.txt", Text("work loose"));
    testfiles::WriteBytes(dir / "data/b.txt", Text("data loose"));
    testfiles::WriteBytes(dir / "data/c.txt", Text("data loose"));
    testfiles::WorkingDir work(dir / "work");
    // The data folder is a setting of the whole process. A failed ASSERT leaves the test at once,
    // so the reset sits in a destructor to keep the folder from leaking into later tests.
    struct Reset {
        ~Reset() { SetDataFolder(""); }
    } reset;
    SetDataFolder(dir / "data");

    PackArchive archive;
    // The file on disk is DATAS.PAK, so letter case is ignored in the data folder as well.
    ASSERT_EQ(archive.Open("datas.pak"), PackResult::Ok);
    for (const auto& [name, expected] : std::vector<std::pair<const char*, const char*>>{
             {"a.txt", "data archive"}, {"b.txt", "work loose"}, {"c.txt", "data loose"}}) {
        uint32_t size = 0;
        const auto data = archive.ReadFile(name, size);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), size), expected) << name;
    }
    PackArchive absolute;  // a path with its folder is taken as it is
    ASSERT_EQ(absolute.Open((dir / "work/datas.pak").c_str()), PackResult::Ok);
    uint32_t size = 0;
    const auto data = absolute.ReadEntry("a.txt", size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), size), "work archive");
    SetDataFolder("");
    PackArchive plain;
    ASSERT_EQ(plain.Open("datas.pak"), PackResult::Ok);
    // b.txt is an entry of the data folder's archive alone, so not finding it proves which archive
    // is open.
    EXPECT_EQ(plain.FindEntry("b.txt"), -1);  // the working folder's own archive again
}

}  // namespace
