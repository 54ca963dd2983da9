// ShowManifest: every entry named once, found again by its name, and placed in the show.
#include "manifest/ShowManifest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

using namespace manifest;

// Walks the manifest table and checks that names and entries lead to each other, then that the
// times belonging to the entries are in order. A name is built from an asset and an index,
// lowered, and looked up again, which must return the same pair although the letter case has
// changed. Lowering also exposes two names that differ only in case.
std::string Lower(std::string text)
{
    // The cast matters because tolower is undefined for negative values, which a plain char above
    // 127 can have.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(ShowManifest, EveryEntryIsNamedOnceAndFoundByItsName)
{
    std::set<std::string> seen;
    for (const Entry& entry : kEntries)
        for (size_t i = 0; i < entry.count; ++i) {
            const std::string name = Name(entry.asset, i);
            SCOPED_TRACE(name);
            EXPECT_EQ(name.find('%'), std::string::npos);
            EXPECT_TRUE(seen.insert(Lower(name)).second) << "named twice, perhaps in another letter case";
            // Starting values that must be overwritten by the lookup before the comparisons below.
            Asset asset = Asset::Count;
            size_t index = 99;
            ASSERT_TRUE(Find(Lower(name), asset, index));
            EXPECT_EQ(asset, entry.asset);
            EXPECT_EQ(index, i);
        }
    // Indexes count from 0 while this series' file names count from 1, so index 3 gives number 4.
    EXPECT_EQ(Name(Asset::Wars, 3), "data\\gfx\\guerres2\\guerres_fin4.jpg");  // a series numbered from 1
    Asset asset;
    size_t index;
    EXPECT_FALSE(Find("data\\gfx\\zen\\other.jpg", asset, index));
    EXPECT_FALSE(Find("data\\gfx\\texte\\serie_1_13.jpg", asset, index));  // past the series' end
    EXPECT_STREQ(FileName("data\\3d\\cite\\cite.o3d"), "cite.o3d");
    EXPECT_STREQ(FileName("velum.mp3"), "velum.mp3");
}

TEST(ShowManifest, EveryEntryIsShownByAPartOrSaysWhatItIsFor)
{
    for (const Entry& entry : kEntries) {
        SCOPED_TRACE(entry.name);
        EXPECT_TRUE(entry.part != Part::None || entry.note);
        EXPECT_NE(entry.phase, kNoPhase);
        // The part named by after must end later than the entry's own part starts, or the
        // transition would have no length. Such an entry needs a note even though it has a part.
        if (entry.after != Part::None) {  // a transition: from the start of its part to the end of the other
            EXPECT_LT(Start(entry.part), LastEnd(entry.after));
            EXPECT_TRUE(entry.note);
        }
    }
    for (const PartTime& time : kPartTimes) {
        SCOPED_TRACE(time.name);
        EXPECT_LT(time.from, time.to);
        // Zero means that the part doesn't resume; otherwise the second run must begin strictly
        // after the first has ended.
        if (time.resumeFrom) {
            EXPECT_LT(time.to, time.resumeFrom);
        }
    }
}

}  // namespace
