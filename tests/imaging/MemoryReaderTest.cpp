// MemoryReader: little-endian reads inside the block and the sticky end.
#include <gtest/gtest.h>

#include "imaging/MemoryReader.h"

namespace {

TEST(MemoryReaderTest, ReadsInsideTheBlockAndFailsForGoodAtItsEnd)
{
    const uint8_t block[] = {0x01, 0x02, 0x03, 0x04};
    MemoryReader whole(block, 4);
    uint32_t dword = 0;
    EXPECT_EQ(whole.ReadDword(dword), 1);
    EXPECT_EQ(dword, 0x04030201u);
    EXPECT_STREQ(whole.GetErrorText(), "");

    MemoryReader bytes(block, 4);
    uint8_t byte = 0;
    for (uint8_t expected : block) {
        EXPECT_EQ(bytes.ReadByte(byte), 1);
        EXPECT_EQ(byte, expected);
    }
    EXPECT_EQ(bytes.ReadByte(byte), 0);
    EXPECT_EQ(byte, 0);
    EXPECT_STREQ(bytes.GetErrorText(), "End of buffer");

    // A read that would cross the end fails, and so does every read after it.
    MemoryReader crossing(block, 3);
    uint16_t word = 0;
    EXPECT_EQ(crossing.ReadWord(word), 1);
    EXPECT_EQ(word, 0x0201);
    dword = 0xCAFEF00D;
    EXPECT_EQ(crossing.ReadDword(dword), 0);
    EXPECT_EQ(dword, 0xCAFEF00Du);          // a failed 32-bit read leaves its output alone
    EXPECT_EQ(crossing.ReadByte(byte), 0);  // the third byte is no longer reachable
    EXPECT_EQ(crossing.ReadWord(word), 0);
    EXPECT_EQ(word, 0);

    MemoryReader empty(nullptr, 0);
    EXPECT_EQ(empty.ReadByte(byte), 0);
    EXPECT_STREQ(empty.GetErrorText(), "End of buffer");
}

}  // namespace
