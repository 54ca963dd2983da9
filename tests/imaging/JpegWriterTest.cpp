// JPEG writer: screenshots another decoder reads back, quality handling, and nothing left on failure.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "imaging/JpegDecoder.h"
#include "imaging/JpegWriter.h"
#include "imaging/Pictures.h"

using pictures::MessageRecorder;
using testfiles::TempDir;

namespace {

// Saves painted images as JPEG files and judges them by reading them back with an outside decoder
// and with the program's own. The painter gives smooth gradients, which lose little in
// compression, so small tolerances can be used. The failure test walks through bad paths, bad
// arguments, a fatal library error and a failed write, checking the return value, the text shown
// and that no file stays behind. The fixture gives each test its own folder and an empty message
// list.
void Paint(Image& image, uint8_t alpha)
{
    // Red follows x, green follows y and blue the diagonal. Dividing by the full width keeps a
    // channel inside its byte: at x = 319 of 320, 319 * 255 / 320 is 254.
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
            image.pixels[image.RowOffset(y) + x] = (uint32_t{alpha} << 24) | ((x * 255 / image.width) << 16) |
                ((y * 255 / image.height) << 8) | ((x + y) * 255 / (image.width + image.height));
}

class JpegWriterTest : public ::testing::Test {
protected:
    TempDir dir;
    MessageRecorder messages;
};

TEST_F(JpegWriterTest, ScreenshotDecodesCloseToTheImageWhateverItsAlpha)
{
    Image frame(320, 240);
    Paint(frame, 0x00);
    const std::string path = dir / "shoot0.jpg";
    EXPECT_EQ(frame.SaveJpeg(path.c_str(), 255), 1);
    EXPECT_STREQ(frame.errorText, "");
    const std::vector<uint8_t> bytes = testfiles::ReadBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    // 0xFF 0xD8 is the start-of-image marker that opens a JPEG file.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xD8);

    // Another decoder reads it: a 320 x 240 baseline picture within a few levels of the image.
    const auto identify = testfiles::Run("identify -format '%w %h %[interlace]' " + testfiles::Quote(path));
    EXPECT_EQ(identify.output, "320 240 None");
    const std::vector<uint8_t> rgb = pictures::ReferenceRgb(path);
    std::vector<uint8_t> expected;
    // Drops the alpha byte and lays the channels out as the reference decoder does, red first, so
    // the two vectors can be compared index by index.
    for (int32_t i = 0; i < 320 * 240; ++i) {
        expected.push_back(static_cast<uint8_t>(frame.pixels[i] >> 16));
        expected.push_back(static_cast<uint8_t>(frame.pixels[i] >> 8));
        expected.push_back(static_cast<uint8_t>(frame.pixels[i]));
    }
    ASSERT_EQ(rgb.size(), expected.size());
    int worst = 0;
    for (size_t i = 0; i < rgb.size(); ++i) worst = std::max(worst, std::abs(rgb[i] - expected[i]));
    EXPECT_LE(worst, 4);  // quality 100 on smooth gradients

    // Same colours with the alpha byte at 0xFF instead of 0: identical files prove that alpha has
    // no influence on what is written.
    Image opaque(320, 240);
    Paint(opaque, 0xFF);
    const std::string other = dir / "opaque.jpg";
    opaque.SaveJpeg(other.c_str(), 255);
    EXPECT_EQ(testfiles::ReadBytes(other), bytes);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(JpegWriterTest, QualityIsTheLowByteClampedByTheLibrary)
{
    Image image(40, 30);
    Paint(image, 0);
    // Puts the quality in the file name, so the results compared below come from separate files.
    auto save = [&](int32_t quality) {
        const std::string path = dir / ("q" + std::to_string(quality) + ".jpg");
        EXPECT_EQ(image.SaveJpeg(path.c_str(), quality), 1);
        return testfiles::ReadBytes(path);
    };
    // 255 fits in the low byte and is above the library's top quality, so it is brought down to
    // 100.
    EXPECT_EQ(save(255), save(100));
    // 256 & 0xFF is 0, which the library raises to 1, its lowest quality.
    EXPECT_EQ(save(256), save(1));
    // Guards the two equalities above: they would also hold if quality were ignored altogether.
    EXPECT_NE(save(50), save(100));
}

TEST_F(JpegWriterTest, FailuresWriteNothing)
{
    Image image(8, 8);
    Paint(image, 0);
    const std::string missingFolder = dir / "no/such/folder/shot.jpg";
    EXPECT_EQ(image.SaveJpeg(missingFolder.c_str(), 90), 0);  // the screenshot was not taken, and says so
    EXPECT_EQ(std::string(image.errorText), "Can't write " + missingFolder);
    EXPECT_FALSE(std::filesystem::exists(missingFolder));
    // A successful save after a failed one must also empty the error text left by the failure.
    EXPECT_EQ(image.SaveJpeg((dir / "ok.jpg").c_str(), 90), 1);
    EXPECT_STREQ(image.errorText, "");

    const uint8_t rgb[3] = {1, 2, 3};
    const std::string path = dir / "x.jpg";
    // A zero width and a null pixel pointer are refused with 0, and neither attempt may create the
    // file. The same path serves all the direct writes below, so a leftover from one would show in
    // a later check.
    EXPECT_EQ(WriteJpegFile(path.c_str(), rgb, 0, 1, 90), 0);
    EXPECT_EQ(WriteJpegFile(path.c_str(), nullptr, 1, 1, 90), 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    // A fatal library error in the middle of writing: shown, the compressor released, no file left.
    std::vector<uint8_t> wide(70000 * 3, 0x80);
    // One row of 70000 pixels, more than the library's 65500. The buffer holds 210000 bytes, so
    // the failure comes from the limit and not from missing input.
    EXPECT_EQ(WriteJpegFile(path.c_str(), wide.data(), 70000, 1, 90), 0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].caption, "JPEG Fatal Error");
    EXPECT_EQ(messages.Messages()[0].text, "Maximum supported image dimension is 65500 pixels");
    EXPECT_FALSE(std::filesystem::exists(path));

    // A write that fails (the file size limit here, a full disk elsewhere): shown as the library shows it,
    // no file left.
    messages.Clear();
    // The file size limit applies to a whole process, so it is set in a child and the test process
    // keeps its own. The child starts with a copy of the message list, which was emptied just
    // before.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal ends the process when the limit is hit; ignored, it lets the
        // write call return an error, which is the path to be tested.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        // 64 x 64 pixels need 12288 bytes, which the buffer made for the wide row covers.
        const int32_t result = WriteJpegFile(path.c_str(), wide.data(), 64, 64, 90);
        const bool shown = messages.Messages().size() == 1 && messages.Messages()[0].caption == "JPEG Fatal Error" &&
            messages.Messages()[0].text == "Output file write error --- out of disk space?";
        // Expectations failing in the child would not reach the parent, so the verdict travels as
        // the exit status. _exit skips destructors and exit handlers, so the child doesn't run the
        // cleanup of the fixture it shares with the parent.
        _exit(result == 0 && shown ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS means something only after a normal exit, so a child killed by a signal counts
    // as a failure too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(path));

    // An image without pixels is reported to the caller like an unwritable path: 0 and the same
    // error text.
    Image empty(0, 5);
    EXPECT_EQ(empty.SaveJpeg(path.c_str(), 90), 0);
    EXPECT_EQ(std::string(empty.errorText), "Can't write " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(JpegWriterTest, OwnDecoderReadsOwnScreenshot)
{
    // Neither side is a multiple of 8, so the right and bottom edges fall inside JPEG blocks and
    // the padding must be cut off again.
    Image image(33, 17);
    Paint(image, 0);
    const std::string path = dir / "round.jpg";
    ASSERT_EQ(image.SaveJpeg(path.c_str(), 100), 1);
    const std::vector<uint8_t> bytes = testfiles::ReadBytes(path);
    Image back;
    ASSERT_EQ(back.Load(bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    // Both sides decode the same file, so the loss from compression drops out and only the
    // difference between the decoders remains.
    pictures::ExpectPixels(back, pictures::ReferenceRgb(path), 2, "round trip");
}

}  // namespace
