// BMP decoding: ImageMagick's bitmaps against its own decoder, hand-made run-length codes, and
// files that lie about themselves.
#include <gtest/gtest.h>

#include "imaging/Pictures.h"

using testfiles::TempDir;

namespace {

// Appends the low 16 bits of v, low byte first as BMP fields are stored: 0x1234 becomes 34 12.
// Higher bits are dropped by the casts.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // The low half goes first, so 0x11223344 ends up as 44 33 22 11.
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Overwrites four bytes in place, low byte first, and does not grow the vector: at + 3 must
// already be inside it.
void Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    // A byte promotes to int, and a top byte of 0x80 or more shifted by 24 would not fit there, so
    // that one is widened to unsigned first.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// A bitmap with a 40-byte info header, the palette right after it and then the data.
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                            const std::vector<uint32_t>& palette, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> out = {'B', 'M'};
    // The file header takes 14 bytes and the info header 40; each palette entry adds four, so 16
    // entries put the data at 118.
    const uint32_t offset = 54 + static_cast<uint32_t>(palette.size()) * 4;
    Put32(out, offset + static_cast<uint32_t>(data.size()));
    Put32(out, 0);  // both reserved words
    Put32(out, offset);
    Put32(out, 40);
    // From here the fields land at the offsets that other tests read or patch: width 18, height
    // 22, bits 28, compression 30. Inserting a field would move them.
    Put32(out, static_cast<uint32_t>(width));
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, compression);
    Put32(out, static_cast<uint32_t>(data.size()));
    Put32(out, 2835);
    Put32(out, 2835);
    // The real palette length is written, because 0 would mean a full table for the bit depth. The
    // two-entry case needs this to have an index without a colour.
    Put32(out, static_cast<uint32_t>(palette.size()));
    Put32(out, 0);
    for (uint32_t colour : palette) Put32(out, colour);  // blue, green, red, unused
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

int32_t Load(Image& image, const std::vector<uint8_t>& bytes)
{
    return image.Load(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// SetUp runs before each test, and a skip there also skips the test body. Without ImageMagick the
// hand-made run-length cases are therefore skipped too, although they convert nothing.
class BmpDecodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reference pictures come from other encoders, which scripts/install-deps brings.
        if (const std::string missing = testfiles::MissingProgram({"convert"}); !missing.empty())
            GTEST_SKIP() << missing << " is missing";
        // At 37 pixels wide, a 24-bit row is 111 bytes and needs one byte of padding, so a decoder
        // that ignores the padding slants the picture.
        testfiles::WriteBytes(dir / "in.ppm", pictures::TestPpm(37, 23));
    }

    // Writes the test picture as "FORMAT:name" in the test folder; returns the file's path.
    std::string Convert(const std::string& options, const std::string& target)
    {
        // "BMP3:p4.bmp" splits into the name "p4.bmp" and the prefix "BMP3:", colon included.
        // Without a colon, npos + 1 wraps to 0: the whole text is the name and the prefix is
        // empty.
        const size_t colon = target.find(':');
        return pictures::Encode(dir, "convert IN " + options + " OUT", target.substr(colon + 1),
                                target.substr(0, colon + 1));
    }

    // GoogleTest builds a new fixture object for each test, so two tests can both write t24.bmp
    // without sharing it.
    TempDir dir;
};

TEST_F(BmpDecodeTest, ImageMagickBitmapsDecodeExactly)
{
    struct Case {
        const char* options;
        const char* name;
        // The last three fields are what the encoded file must contain, not inputs to the encoder.
        uint16_t bits;
        uint32_t compression;
        uint32_t infoSize;
    };
    const std::vector<Case> cases = {
        {"-monochrome", "BMP3:p1.bmp", 1, 0, 40},
        {"-colors 16 -type Palette -compress None", "BMP3:p4.bmp", 4, 0, 40},
        {"-type Palette -compress None", "BMP3:p8.bmp", 8, 0, 40},
        {"-type Palette -compress RLE", "BMP3:rle8.bmp", 8, 1, 40},
        {"-colors 16 -type Palette -compress RLE", "BMP3:rle8few.bmp", 8, 1, 40},
        {"-type TrueColor", "BMP3:t24.bmp", 24, 0, 40},
        {"-type TrueColor", "BMP:v5.bmp", 24, 0, 124},
    };
    for (const Case& c : cases) {
        const std::string path = Convert(c.options, c.name);
        const std::string name = c.name;
        const std::vector<uint8_t> bytes = testfiles::ReadBytes(path);
        // The header reads below reach byte 33, so a short or missing file has to stop the test
        // here.
        ASSERT_GE(bytes.size(), 54u) << name;
        // Confirms that the encoder really wrote the variant asked for. If it quietly chose
        // another depth or no compression, the pixels could still match and the intended decoding
        // path would go untested.
        ASSERT_EQ(bytes[28] | (bytes[29] << 8), c.bits) << name;
        ASSERT_EQ(Get32(bytes, 30), c.compression) << name;
        ASSERT_EQ(Get32(bytes, 14), c.infoSize) << name;
        Image image;
        ASSERT_EQ(Load(image, bytes), 1) << name << ": " << image.errorText;
        EXPECT_STREQ(image.errorText, "");
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 23);
        // A tolerance of 0 is possible because these formats are lossless once the palette is
        // chosen, and the reference is read from the same encoded file rather than from in.ppm.
        pictures::ExpectPixels(image, pictures::ReferenceRgb(path), 0, name);
    }
}

TEST_F(BmpDecodeTest, RunLengthCodes)
{
    std::vector<uint32_t> palette(16);
    // Entry 15 is 0x00F0F0F0. The entries are greys, so these cases say nothing about channel
    // order; the ImageMagick pictures cover that.
    for (uint32_t i = 0; i < 16; ++i) palette[i] = i * 0x00101010u;
    const uint32_t k = 0x00101010u;  // palette entry n is n * k
    struct Case {
        const char* what;
        int32_t width;
        int32_t height;
        uint32_t compression;
        // Pairs of count and value. A count of 0 is an escape: 0 ends the line, 1 ends the bitmap,
        // 2 moves by the next two bytes, and 3 or more copies that many literal pixels, padded to
        // an even number of bytes.
        std::vector<uint8_t> codes;
        std::vector<uint32_t> expected;  // top row first
        size_t paletteSize;
    };
    // In the delta case, two pixels of 1 leave the pen at x = 2 on the bottom row; the move of 2
    // and 1 puts the next pixel at x = 4 on the middle row. Skipped pixels come out as 0. In the
    // RLE4 case, five literal pixels fill three bytes, so the fourth byte, 0x00, is padding.
    const std::vector<Case> cases = {
        {"RLE8 delta two right, one up",
         6,
         3,
         1,
         {2, 1, 0, 2, 2, 1, 1, 2, 0, 0, 6, 3, 0, 1},
         {3 * k, 3 * k, 3 * k, 3 * k, 3 * k, 3 * k, 0, 0, 0, 0, 2 * k, 0, k, k, 0, 0, 0, 0},
         16},
        {"RLE8 pixels past the right edge are dropped",
         3,
         2,
         1,
         {5, 1, 1, 2, 0, 0, 2, 3, 0, 1},
         {3 * k, 3 * k, 0, k, k, k},
         16},
        {"RLE8 odd absolute run is padded",
         3,
         2,
         1,
         {0, 3, 1, 2, 3, 0xEE, 0, 0, 3, 4, 0, 1},
         {4 * k, 4 * k, 4 * k, k, 2 * k, 3 * k},
         16},
        {"RLE8 data ends early", 2, 2, 1, {2, 1}, {0, 0, k, k}, 16},
        {"RLE8 index beyond the palette is black", 2, 1, 1, {1, 1, 1, 7, 0, 1}, {k, 0}, 2},
        {"RLE4 every row",
         5,
         3,
         2,
         {3, 0xAB, 2, 0xCD, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0x00, 0, 0, 5, 0x12, 0, 1},
         // the bottom row comes first in the file: A B A C D, then 3 4 5 6 7, then 1 2 1 2 1 on top
         {k, 2 * k, k, 2 * k, k, 3 * k, 4 * k, 5 * k, 6 * k, 7 * k, 10 * k, 11 * k, 10 * k, 12 * k, 13 * k},
         16},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> used(palette.begin(), palette.begin() + static_cast<ptrdiff_t>(c.paletteSize));
        // Compression 1 is RLE8 and needs 8 bits per pixel; the other value used here, 2, is RLE4
        // with 4 bits.
        const std::vector<uint8_t> bytes =
            Bitmap(c.width, c.height, c.compression == 1 ? 8 : 4, c.compression, used, c.codes);
        Image image;
        ASSERT_EQ(Load(image, bytes), 1) << c.what;
        ASSERT_EQ(image.width, c.width) << c.what;
        ASSERT_EQ(image.height, c.height) << c.what;
        const std::vector<uint32_t> got(image.pixels.get(), image.pixels.get() + c.width * c.height);
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(BmpDecodeTest, ShortDataReadsAsZeroAndTopDownRowsAreFlipped)
{
    const std::vector<uint8_t> full = testfiles::ReadBytes(Convert("-type TrueColor", "BMP3:t24.bmp"));
    const std::vector<uint8_t> reference = pictures::ReferenceRgb(dir / "t24.bmp");
    const size_t rowBytes = 112;  // 37 pixels of three bytes, padded to four

    // Ten rows of data: the ten bottom rows are right, the others black.
    std::vector<uint8_t> cut(full.begin(), full.begin() + 54 + 10 * rowBytes);
    Image image;
    ASSERT_EQ(Load(image, cut), 1);
    std::vector<uint8_t> expected = reference;
    // Rows are stored bottom first, so the 23 - 10 = 13 rows missing from the file are the top
    // ones of the picture.
    std::fill(expected.begin(), expected.begin() + 13 * 37 * 3, 0);
    pictures::ExpectPixels(image, expected, 0, "cut");

    // The same pixels stored top row first, with a negative height.
    std::vector<uint8_t> topDown(full.begin(), full.begin() + 54);
    Patch32(topDown, 22, static_cast<uint32_t>(-23));
    // Copies the file's last row first, which is the top of the picture. Testing r before the
    // decrement lets the unsigned counter run from 22 down to 0 without wrapping.
    for (size_t r = 23; r-- > 0;)
        topDown.insert(topDown.end(), full.begin() + 54 + static_cast<ptrdiff_t>(r * rowBytes),
                       full.begin() + 54 + static_cast<ptrdiff_t>((r + 1) * rowBytes));
    ASSERT_EQ(Load(image, topDown), 1);
    EXPECT_EQ(image.height, 23);
    pictures::ExpectPixels(image, reference, 0, "top-down");

    // A pixel data offset far beyond the file: the palette is cut to what there is.
    std::vector<uint8_t> farPalette = testfiles::ReadBytes(Convert("-type Palette -compress None", "BMP3:p8.bmp"));
    // Offset 10 holds the position of the pixel data. No pixels lie there, so the check stops at a
    // successful load and the width.
    Patch32(farPalette, 10, 0xFFFFFFF0u);
    ASSERT_EQ(Load(image, farPalette), 1);
    EXPECT_EQ(image.width, 37);
}

TEST_F(BmpDecodeTest, RefusedBitmapsLeaveTheImageAsItWas)
{
    const std::vector<uint8_t> t24 = testfiles::ReadBytes(Convert("-type TrueColor", "BMP3:t24.bmp"));
    const std::vector<uint8_t> rle = testfiles::ReadBytes(Convert("-type Palette -compress RLE", "BMP3:rle.bmp"));
    // Takes the bytes by value, so each case patches its own copy. The depth at 28 needs the
    // two-byte form, because four bytes would also overwrite the compression at 30.
    auto with = [](std::vector<uint8_t> bytes, size_t at, uint32_t value, int size) {
        if (size == 2) {
            bytes[at] = static_cast<uint8_t>(value);
            bytes[at + 1] = static_cast<uint8_t>(value >> 8);
        } else {
            Patch32(bytes, at, value);
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Except for the last, each case changes one header field. The lowest height, 0x80000000, has
    // no positive counterpart in 32 bits, so it cannot be treated as a top-down picture by
    // negating it.
    const std::vector<Case> cases = {
        {"32 bits", with(t24, 28, 32, 2), "Unsupported BMP format"},
        {"bit fields", with(t24, 30, 3, 4), "Unsupported BMP format"},
        {"RLE8 on 24 bits", with(t24, 30, 1, 4), "Unsupported BMP format"},
        {"core header", with(t24, 14, 12, 4), "Unsupported BMP format"},
        {"top-down RLE", with(rle, 22, static_cast<uint32_t>(-23), 4), "Unsupported BMP format"},
        {"width 0", with(t24, 18, 0, 4), "Unsupported BMP size"},
        {"negative width", with(t24, 18, static_cast<uint32_t>(-37), 4), "Unsupported BMP size"},
        {"height 0", with(t24, 22, 0, 4), "Unsupported BMP size"},
        {"huge width", with(t24, 18, 100000, 4), "Unsupported BMP size"},
        {"huge height", with(t24, 22, 0x7FFFFFFF, 4), "Unsupported BMP size"},
        {"lowest height", with(t24, 22, 0x80000000u, 4), "Unsupported BMP size"},
        {"header only", std::vector<uint8_t>{'B', 'M', 0, 0}, "Unsupported BMP format"},
    };
    for (const Case& c : cases) {
        // A small filled image stands in for earlier content; a refused load must keep its size
        // and its pixels, checked at the last of the six.
        Image image(3, 2);
        image.Clear(0x00ABCDEF);
        EXPECT_EQ(Load(image, c.bytes), 0) << c.what;
        EXPECT_STREQ(image.errorText, c.error) << c.what;
        EXPECT_EQ(image.width, 3) << c.what;
        EXPECT_EQ(image.height, 2) << c.what;
        EXPECT_EQ(image.pixels[5], 0x00ABCDEFu) << c.what;
    }
    Image image(3, 2);
    const uint8_t notBmp[] = {'B', 'X', 1, 2};
    // LoadBmp is called directly so that the BMP decoder itself meets the wrong second letter, and
    // then a null pointer with size 0.
    EXPECT_EQ(image.LoadBmp(notBmp, sizeof(notBmp)), 0);
    EXPECT_STREQ(image.errorText, "Not a BMP file !");
    EXPECT_EQ(image.LoadBmp(nullptr, 0), 0);
    EXPECT_EQ(image.width, 3);
}

}  // namespace
