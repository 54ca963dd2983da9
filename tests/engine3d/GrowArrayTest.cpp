// GrowArray: growth sizes, the size limit and the failures that leave no access outside storage.
#include "engine3d/GrowArray.h"

#include <gtest/gtest.h>

namespace {

// Exercises GrowArray through At, which grows the storage on demand, and Resize, which grows it
// explicitly or refuses with a text in errorText. Prepare sets the starting capacity, the growth
// step and the size limit, and the tests pick indexes around these three numbers.
struct Record {
    uint32_t value;
};

TEST(GrowArray, AtGrowsByStepOrToTheIndex)
{
    struct Case {
        uint32_t index, capacityAfter;
    } cases[] = {{999, 1000}, {1000, 3000}, {2999, 3000}, {3000, 3001}, {5000, 5001}};
    for (const Case& c : cases) {
        GrowArray<Record> a;
        a.Prepare(1000, 2000, 1000000);
        ASSERT_NE(a.At(c.index), nullptr) << c.index;
        // The new capacity is the larger of one step and index + 1: from 1000, index 2999 fits the
        // step to 3000, while 3000 needs 3001.
        EXPECT_EQ(a.capacity, c.capacityAfter) << c.index;
    }
}

TEST(GrowArray, GrowthKeepsTheOldRecords)
{
    GrowArray<Record> a;
    a.Prepare(4, 4, 100);
    for (uint32_t i = 0; i < 4; ++i) a.At(i)->value = i * 7;
    ASSERT_NE(a.At(10), nullptr);
    EXPECT_EQ(a.capacity, 11u);  // 10 - 4 > 4: grows to the index
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(a.At(i)->value, i * 7);
}

TEST(GrowArray, IndexAtOrAboveMaxSizeAddressesTheLastElement)
{
    GrowArray<Record> a;
    a.Prepare(10, 10, 20);
    Record* last = a.At(19);
    ASSERT_NE(last, nullptr);
    // Indexes past the limit share the last record, so a write through them would overwrite it.
    EXPECT_EQ(a.At(20), last);
    EXPECT_EQ(a.At(5000), last);
    EXPECT_EQ(a.capacity, 20u);
}

TEST(GrowArray, ResizeRefusals)
{
    GrowArray<Record> a;
    a.Prepare(1000, 2000, 1000000);
    // Asking for the present capacity is refused just like a smaller one.
    EXPECT_FALSE(a.Resize(1000));
    EXPECT_STREQ(a.errorText, "new size < current size");
    EXPECT_FALSE(a.Resize(1000001));
    EXPECT_STREQ(a.errorText, "new size > max size");
    EXPECT_TRUE(a.Resize(1001));
    // A successful call clears the text left by the refusal before it.
    EXPECT_STREQ(a.errorText, "");
    EXPECT_EQ(a.capacity, 1001u);
}

TEST(GrowArray, NoStorageGivesNoElement)
{
    GrowArray<Record> a;  // maxSize 0, as after a failed first allocation
    EXPECT_EQ(a.At(0), nullptr);
    EXPECT_EQ(a.At(12345), nullptr);
    EXPECT_EQ(a.capacity, 0u);
    EXPECT_STRNE(a.errorText, "");
}

}  // namespace
