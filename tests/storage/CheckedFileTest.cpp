// CheckedFile: opening, positions, little-endian reads, texts and the message of the last failure.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "storage/CheckedFile.h"
#include "storage/TestFiles.h"

using testfiles::TempDir;

namespace {

// Writes small files of known bytes into a temporary directory and drives CheckedFile over them,
// comparing the result, the value delivered and the text from GetErrorText. The fixture holds the
// directory, and Make puts bytes there and returns the path a CheckedFile is built from. A test
// opens the object before it reads or seeks, except where the closed state is the subject. Byte
// values mostly differ within a file, so the value read tells where the stream stood. An error
// text has to be checked before the next call on the same object, because a success empties it.
class CheckedFileTest : public ::testing::Test {
protected:
    // The name is the same on each call, so a test needing two files at once must write the second
    // one itself.
    std::string Make(const std::vector<uint8_t>& bytes)
    {
        const std::string path = dir / "file.bin";
        testfiles::WriteBytes(path, bytes);
        return path;
    }
    TempDir dir;
};

TEST_F(CheckedFileTest, SecondOpenFailsAndKeepsTheFirstStream)
{
    const std::string path = Make({7, 8});
    CheckedFile file(path.c_str(), FileMode::Read);
    ASSERT_TRUE(file.Open());
    EXPECT_STREQ(file.GetErrorText(), "");
    EXPECT_FALSE(file.Open());
    EXPECT_EQ(std::string(file.GetErrorText()), path + " is already open");
    uint8_t byte = 0;
    EXPECT_TRUE(file.ReadByte(byte));
    EXPECT_EQ(byte, 7);
    EXPECT_STREQ(file.GetErrorText(), "");  // a success empties the message
}

TEST_F(CheckedFileTest, OpenFailures)
{
    CheckedFile missing((dir / "missing").c_str(), FileMode::Read);
    EXPECT_FALSE(missing.Open());
    EXPECT_EQ(std::string(missing.GetErrorText()), "Cannot open " + (dir / "missing"));
    EXPECT_FALSE(missing.IsOpen());

    // The file exists and only the mode is out of place, so the failure must come from the mode
    // check and not from the path.
    CheckedFile badMode(Make({1}).c_str(), static_cast<FileMode>(3));
    EXPECT_FALSE(badMode.Open());
    EXPECT_STREQ(badMode.GetErrorText(), "Incorrect file ACCESS mode..");

    // A name longer than the 255 characters kept must not open the file its first 255 name.
    const std::string longName = dir / std::string(300, 'a');
    testfiles::WriteBytes(longName.substr(0, 255), {1});
    CheckedFile tooLong(longName.c_str(), FileMode::Read);
    EXPECT_FALSE(tooLong.Open());
    // Only the first 12 characters are compared: with a path of over 300 characters the whole
    // message cannot fit in the 255 that the next check allows.
    EXPECT_EQ(std::strncmp(tooLong.GetErrorText(), "Cannot open ", 12), 0);
    EXPECT_LE(std::strlen(tooLong.GetErrorText()), 255u);
}

TEST_F(CheckedFileTest, EveryOperationOnAClosedObjectSaysNotOpened)
{
    // Built without a name, which is why the expected message starts with a space: the name before
    // it is empty.
    CheckedFile file;
    uint8_t b;
    uint16_t w;
    uint32_t d;
    char text[256];
    char block[4];
    // Read and Size return numbers, so they are compared with zero to fit the bool signature;
    // false then means failure for each entry in the table.
    const std::vector<std::function<bool()>> operations = {
        [&] { return file.ReadByte(b); },      [&] { return file.ReadUInt16(w); },
        [&] { return file.ReadUInt32(d); },    [&] { return file.ReadRaw16(&w); },
        [&] { return file.ReadRaw32(&d); },    [&] { return file.Read(block, 4) != 0; },
        [&] { return file.ReadString(text); }, [&] { return file.WriteString("x"); },
        [&] { return file.WriteUInt32(1); },   [&] { return file.Seek(0); },
        [&] { return file.SeekFromEnd(0); },   [&] { return file.Flush(); },
        [&] { return file.Size() != 0; },
    };
    for (size_t i = 0; i < operations.size(); ++i) {
        EXPECT_FALSE(operations[i]()) << "operation " << i;
        EXPECT_STREQ(file.GetErrorText(), " is not opened") << "operation " << i;
    }
    // Close is left out of the table because it succeeds on an object that was never opened.
    EXPECT_TRUE(file.Close());
}

TEST_F(CheckedFileTest, LittleEndianReadsAndEndOfFile)
{
    // Nine bytes: two for the word, four for the dword, and three left over, one too few for
    // another dword.
    CheckedFile file(Make({0x34, 0x12, 1, 2, 3, 4, 9, 9, 9}).c_str(), FileMode::Read);
    ASSERT_TRUE(file.Open());
    uint16_t word = 0;
    uint32_t dword = 0;
    EXPECT_TRUE(file.ReadUInt16(word));
    EXPECT_EQ(word, 0x1234);
    EXPECT_TRUE(file.ReadUInt32(dword));
    EXPECT_EQ(dword, 1u + 2u * 256u + 3u * 65536u + 4u * 16777216u);
    // The marker value shows that a read hitting the end of the file leaves the caller's variable
    // as it was.
    uint32_t untouched = 0xDEADBEEF;
    EXPECT_FALSE(file.ReadUInt32(untouched));  // three bytes left
    EXPECT_STREQ(file.GetErrorText(), "End of file found");
    EXPECT_EQ(untouched, 0xDEADBEEFu);
    uint8_t byte = 0;
    EXPECT_FALSE(file.ReadByte(byte));  // the three bytes were consumed
    EXPECT_STREQ(file.GetErrorText(), "End of file found");
}

TEST_F(CheckedFileTest, SeekSizeAndPosition)
{
    CheckedFile file(Make({10, 11, 12, 13, 14, 15}).c_str(), FileMode::Read);
    ASSERT_TRUE(file.Open());
    uint8_t byte = 0;
    ASSERT_TRUE(file.Seek(2));
    EXPECT_EQ(file.Size(), 6);
    EXPECT_TRUE(file.ReadByte(byte));
    EXPECT_EQ(byte, 12);  // Size kept the position
    EXPECT_FALSE(file.Seek(-1));
    EXPECT_STREQ(file.GetErrorText(), "Can't reach that position");
    EXPECT_TRUE(file.ReadByte(byte));
    EXPECT_EQ(byte, 13);  // the refused seek did not move
    // One past the end is refused, -1 lands on the last byte, and 0 is a valid position from which
    // nothing can be read.
    EXPECT_FALSE(file.SeekFromEnd(1));
    EXPECT_STREQ(file.GetErrorText(), "Can't reach that position");
    EXPECT_TRUE(file.SeekFromEnd(-1));
    EXPECT_TRUE(file.ReadByte(byte));
    EXPECT_EQ(byte, 15);
    EXPECT_TRUE(file.SeekFromEnd(0));
    EXPECT_FALSE(file.ReadByte(byte));
}

TEST_F(CheckedFileTest, TextsStopAtTheirZeroByteAndStayTerminated)
{
    std::vector<uint8_t> bytes = {'a', 'b', 'c', 0, 'd'};
    bytes.insert(bytes.end(), 300, 'x');  // then a text with no zero byte in 256
    CheckedFile file(Make(bytes).c_str(), FileMode::Read);
    ASSERT_TRUE(file.Open());
    char text[256];
    EXPECT_TRUE(file.ReadString(text));
    EXPECT_STREQ(text, "abc");
    uint8_t byte = 0;
    EXPECT_TRUE(file.ReadByte(byte));
    EXPECT_EQ(byte, 'd');
    EXPECT_FALSE(file.ReadString(text));
    // The failed read consumed 256 bytes but kept 255, the last place in the buffer going to the
    // terminator; 300 - 256 leaves the 44 bytes for the next read.
    EXPECT_EQ(std::strlen(text), 255u);
    EXPECT_FALSE(file.ReadString(text));  // 44 bytes left, no zero byte: the file ends inside
    EXPECT_STREQ(file.GetErrorText(), "End of file found");
    EXPECT_EQ(std::strlen(text), 44u);
}

TEST_F(CheckedFileTest, WrittenValuesReadBack)
{
    const std::string path = dir / "written.bin";
    CheckedFile file(path.c_str(), FileMode::Create);
    ASSERT_TRUE(file.Open());
    EXPECT_TRUE(file.WriteString("TPK2"));
    EXPECT_TRUE(file.WriteUInt32(0x04030201));
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(file.Close());
    // Nine bytes: WriteString also stores the terminating zero, and WriteUInt32 puts the low byte
    // 0x01 first.
    EXPECT_EQ(testfiles::ReadBytes(path), (std::vector<uint8_t>{'T', 'P', 'K', '2', 0, 1, 2, 3, 4}));
    // Reopening under another name closes the first stream.
    CheckedFile reader(path.c_str(), FileMode::Update);
    ASSERT_TRUE(reader.Open());
    // Unlike Open without arguments, which refuses while a stream is open, this form gives up the
    // old stream even though the new name cannot be opened.
    EXPECT_FALSE(reader.Open((dir / "missing").c_str(), FileMode::Read));
    EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
