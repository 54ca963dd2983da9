// The information files and the greetings.
#include "ContentFixtures.h"
#include "Generators.h"
#include "effects/GreetingNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

namespace {

// Checks the generated information texts for width, characters and required words, and the
// greeting names against the glyph sheet. LinesOf cuts a text at line feeds and drops one carriage
// return from a line's end, so CR LF texts are measured by their visible columns; both information
// tests count on that.
std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

TEST(InformationFiles, FileIdDizKeepsToFortyFiveColumnsAndTenLines)
{
    const std::vector<std::string> lines = LinesOf(FileIdDiz());
    EXPECT_LE(lines.size(), 10u);
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 45u) << line;
        // Accepts printable ASCII alone. A byte from 0x80 up fails whether char is signed
        // (negative, below 0x20) or unsigned (above 0x7E).
        for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    }
    EXPECT_NE(FileIdDiz().find("V E L U M"), std::string::npos);
}

TEST(InformationFiles, NfoSaysWhatHowKeysAndRequirements)
{
    const std::string nfo = VelumNfo();
    for (const char* needed : {"Velum", "datas.pak", "Escape", "Alt+Enter", "Space", "REQUIREMENTS", "HOW TO RUN"})
        EXPECT_NE(nfo.find(needed), std::string::npos) << needed;
    for (const std::string& line : LinesOf(nfo)) EXPECT_LE(line.size(), 79u) << line;
}

// The greetings part writes its names with this glyph sheet: every letter must have a glyph.
TEST(Greetings, NineteenNamesWrittenWithTheSheetsCharacters)
{
    const char* chars = GlyphSheetCharacters();
    // The first two records are blanks, so the names start at index 2. Together with 19 distinct
    // names and no repeats, this fixes kRecordCount at 21.
    EXPECT_STREQ(greetings::kTexts[0], " ");
    EXPECT_STREQ(greetings::kTexts[1], " ");
    std::set<std::string> seen;
    for (int i = 2; i < greetings::kRecordCount; ++i) {
        const std::string name = greetings::kTexts[i];
        EXPECT_GE(name.size(), 4u) << name;
        EXPECT_LE(name.size(), 11u) << name;
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
        for (char c : name)  // a space is the font's blank glyph
            EXPECT_TRUE(c == ' ' || std::memchr(chars, c, 90) != nullptr) << name << ": '" << c << "' has no glyph";
    }
    EXPECT_EQ(seen.size(), 19u);
}

}  // namespace
