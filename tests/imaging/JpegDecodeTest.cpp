// JPEG decoding from memory against another decoder, and every way a JPEG block can fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "imaging/JpegDecoder.h"
#include "imaging/Pictures.h"

using pictures::MessageRecorder;
using testfiles::TempDir;

namespace {

// Encodes a small test picture with outside programs, feeds the bytes to the image loader and to
// the bare decoder, and compares the outcome with what a second decoder reads from the same file.
// The fixture writes the input picture and starts a message recorder before a test body runs, so a
// body can encode at once and later count the boxes shown. Good files must load with no message,
// damaged headers must fail with one fatal message and leave the image untouched, and stray bytes
// must load with one warning. The marker scan proves that an encoder really produced the kind of
// file a case is about.
bool HasMarker(const std::vector<uint8_t>& bytes, uint8_t marker)
{
    // Testing i + 1 against the size, instead of i against size - 1, keeps an empty vector from
    // wrapping round to a huge bound.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) return true;
    return false;
}

class JpegDecodeTest : public ::testing::Test {
protected:
    // Skipping returns from here before the input picture is written, and gtest then leaves out
    // the test body, so a body can count on in.ppm being there.
    void SetUp() override
    {
        // The reference pictures come from other encoders, which scripts/install-deps brings.
        if (const std::string missing = testfiles::MissingProgram({"convert", "ffmpeg"}); !missing.empty())
            GTEST_SKIP() << missing << " is missing";
        testfiles::WriteBytes(dir / "in.ppm", pictures::TestPpm(37, 23));
    }

    // Swaps the argument order of the shared helper, so that the case tables read name first and
    // command second. A failed encoder run is reported there as a test failure, not here.
    std::string Encode(const std::string& name, const std::string& command)
    {
        return pictures::Encode(dir, command, name);
    }

    TempDir dir;
    // Clears the shared message list when the fixture is built and removes the handler when it
    // goes, so one test's boxes don't count in the next.
    MessageRecorder messages;
};

TEST_F(JpegDecodeTest, PicturesFromOtherEncodersMatchTheReferenceDecoder)
{
    struct Case {
        const char* name;
        const char* command;
        // Second byte of the marker to look for: 0xC0 baseline frame, 0xC2 progressive frame, 0xDD
        // restart interval.
        uint8_t marker;  // what makes the file the kind it claims to be
    };
    const std::vector<Case> cases = {
        {"baseline.jpg", "convert IN -quality 85 OUT", 0xC0},
        {"progressive.jpg", "convert IN -quality 85 -interlace Plane OUT", 0xC2},
        {"grey.jpg", "convert IN -colorspace Gray OUT", 0xC0},
        {"restart.jpg", "ffmpeg -loglevel error -y -i IN -c:v mjpeg -threads 4 -slices 4 -pix_fmt yuvj420p OUT", 0xDD},
    };
    for (const Case& c : cases) {
        const std::string path = Encode(c.name, c.command);
        const std::vector<uint8_t> bytes = testfiles::ReadBytes(path);
        ASSERT_TRUE(HasMarker(bytes, c.marker)) << c.name;
        // Starts with another size and an old error text, so the checks below show that a
        // successful load replaces both.
        Image image(2, 2);
        image.SetError("old");
        ASSERT_EQ(image.Load(bytes.data(), static_cast<uint32_t>(bytes.size())), 1) << c.name;
        EXPECT_STREQ(image.errorText, "") << c.name;
        ASSERT_EQ(image.width, 37);
        ASSERT_EQ(image.height, 23);
        // Rows lie without padding: row 22 starts at word 22 * 37 = 814.
        EXPECT_EQ(image.RowOffset(22), 22 * 37);
        // Two decoders may round differently in the inverse transform and colour conversion, hence
        // a tolerance of 2 levels per channel.
        pictures::ExpectPixels(image, pictures::ReferenceRgb(path), 2, c.name);
        // The image's words are exactly DecodeJpeg's bytes, alpha byte 0.
        int32_t w = 0, h = 0;
        const std::unique_ptr<uint8_t[]> rgb = DecodeJpeg(bytes.data(), static_cast<uint32_t>(bytes.size()), w, h);
        ASSERT_TRUE(rgb && w == 37 && h == 23) << c.name;
        // The decoder gives three bytes per pixel, red first. Bytes 0x12, 0x34, 0x56 must become
        // the word 0x00123456; here the match is exact, since both sides come from the same
        // decoder.
        for (int32_t i = 0; i < w * h; ++i)
            ASSERT_EQ(image.pixels[i], uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2])
                << c.name << " pixel " << i;
    }
    EXPECT_TRUE(messages.Messages().empty());

    // Grey pictures come out with equal channels.
    const std::vector<uint8_t> grey = testfiles::ReadBytes(dir / "grey.jpg");
    // Has no size given beforehand and calls the JPEG loader directly, without going through Load.
    Image image;
    ASSERT_EQ(image.LoadJpeg(grey.data(), static_cast<uint32_t>(grey.size())), 1);
    for (int32_t i = 0; i < 37 * 23; ++i) {
        const uint32_t p = image.pixels[i];
        ASSERT_TRUE(((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)) << i;
    }
}

TEST_F(JpegDecodeTest, FailuresShowTheLibraryMessageAndKeepTheImage)
{
    std::vector<uint8_t> baseline = testfiles::ReadBytes(Encode("b.jpg", "convert IN -quality 85 OUT"));
    std::vector<uint8_t> tooWide = baseline;
    const uint8_t sofMarker[] = {0xFF, 0xC0};
    // Finds the first baseline frame header. The assertion after it must stop the test when there
    // is none, because the patch below writes through this iterator.
    const auto sof = std::search(tooWide.begin(), tooWide.end(), std::begin(sofMarker), std::end(sofMarker));
    ASSERT_NE(sof, tooWide.end());
    // Offsets from the marker: 0-1 marker, 2-3 length, 4 precision, 5-6 height, 7-8 width, high
    // byte first. 9000 is 0x2328, so 0x23 and 0x28 are stored, which is over the 8192 limit
    // expected below.
    sof[7] = 9000 >> 8;  // width after marker, length, precision and height
    sof[8] = 9000 & 0xFF;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"truncated", std::vector<uint8_t>(baseline.begin(), baseline.begin() + baseline.size() / 2),
         "Empty input file"},
        {"one byte", {0xFF}, "Empty input file"},
        {"empty", {}, "Empty input file"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "Not a JPEG file: starts with 0x68 0x65"},
        {"four components", testfiles::ReadBytes(Encode("c.jpg", "convert IN -colorspace CMYK OUT")),
         "Unsupported color conversion request"},
        {"too wide", tooWide, "Maximum supported image dimension is 8192 pixels"},
    };
    for (const Case& c : cases) {
        // The recorder reads this same list, so without clearing it the count of one message would
        // include those of earlier cases.
        pictures::ShownMessages().clear();
        Image image(3, 2);
        // A known colour in a 3 x 2 image makes any change to size or content visible after the
        // failed load; pixels[5] is its last word.
        image.Clear(0x00123456);
        EXPECT_EQ(image.Load(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), 0) << c.what;
        EXPECT_STREQ(image.errorText, "Not a JPEG file") << c.what;
        ASSERT_EQ(messages.Messages().size(), 1u) << c.what;
        EXPECT_EQ(messages.Messages()[0].caption, "JPEG Fatal Error") << c.what;
        EXPECT_EQ(messages.Messages()[0].text, c.shown) << c.what;
        EXPECT_EQ(image.width, 3) << c.what;
        EXPECT_EQ(image.height, 2) << c.what;
        EXPECT_EQ(image.pixels[5], 0x00123456u) << c.what;
        // Starting at -1 shows that a failed decode sets both sizes to 0 itself. This second
        // decode comes after the message checks, so it can't disturb their count.
        int32_t w = -1;
        int32_t h = -1;
        EXPECT_FALSE(DecodeJpeg(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), w, h)) << c.what;
        EXPECT_EQ(w, 0) << c.what;
        EXPECT_EQ(h, 0) << c.what;
    }
}

TEST_F(JpegDecodeTest, CorruptButDecodableDataWarnsOnceAndLoads)
{
    std::vector<uint8_t> bytes = testfiles::ReadBytes(Encode("b.jpg", "convert IN -quality 85 OUT"));
    ASSERT_GE(bytes.size(), 2u);
    // The marker takes the last two bytes, so the insertion point is end() - 2; the size check
    // before it keeps that iterator inside the vector.
    bytes.insert(bytes.end() - 2, 16, 0x55);  // stray bytes before the end-of-image marker
    Image image;
    ASSERT_EQ(image.Load(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    EXPECT_EQ(image.width, 37);
    ASSERT_EQ(messages.Messages().size(), 1u);
    // A warning carries this caption and the load still returns 1; failures use \"JPEG Fatal
    // Error\" and return 0.
    EXPECT_EQ(messages.Messages()[0].caption, "JPEG Error");
    EXPECT_NE(messages.Messages()[0].text.find("Corrupt JPEG data"), std::string::npos);
}

}  // namespace
