// The capture's pure pieces: scaling, the recording's numbers, the encoder's arguments, file names and progress.
#include "hosts/CaptureFiles.h"
#include "hosts/CaptureProgress.h"
#include "hosts/EncoderSettings.h"
#include "hosts/FrameScaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(FrameScaling, EveryPixelBecomesAWholeBlockInPlace)
{
    const std::vector<uint32_t> rgb = {1, 2, 3, 4, 5, 6};  // 3×2
    std::vector<uint32_t> out;
    ScaleFrame(rgb, 3, 2, 2, out);
    // Each source row is widened to 1, 1, 2, 2, 3, 3 and then written twice, giving 6 * 4 = 24
    // values.
    const std::vector<uint32_t> expected = {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 4, 4, 5, 5, 6, 6};
    EXPECT_EQ(out, expected);

    // Width and height are passed in as the source size and changed to the scaled size. At scale 1
    // the result is the source itself, otherwise it refers to the caller's buffer, so that buffer
    // must outlive it.
    int32_t width = 3, height = 2;
    std::vector<uint32_t> scaled;
    EXPECT_EQ(&ScaledFrame(rgb, width, height, 1, scaled), &rgb);  // scale 1: no copy
    EXPECT_EQ(width, 3);
    const std::vector<uint32_t>& tripled = ScaledFrame(rgb, width, height, 3, scaled);
    EXPECT_EQ(&tripled, &scaled);
    EXPECT_EQ(width, 9);
    EXPECT_EQ(height, 6);
    ASSERT_EQ(tripled.size(), 54u);
    // Row 5, column 8 of a 9 x 6 frame is index 53, the last of 54.
    EXPECT_EQ(tripled[5 * 9 + 8], 6u);  // the last pixel's block ends the frame
}

TEST(Recording, FramesCoverTheStretchAndSoundStartsWithFrameZero)
{
    // Start and stop are milliseconds, and sound runs at 44100 samples a second.
    struct Row {
        uint32_t fps, start, stop;
        uint64_t frames, firstSample, samples;
    };
    // Frames round up and samples round down: 1001 ms at 25 fps is 25.025 frames, so 26, but
    // 44144.1 samples, so 44144. A start at 10 ms skips 441 samples, and the single millisecond
    // after it holds 44.
    const Row rows[] = {
        {25, 0, 1000, 25, 0, 44100},
        {25, 0, 1001, 26, 0, 44144},  // a part of a frame is a frame
        {30, 1000, 2000, 30, 44100, 44100},
        {60, 10, 11, 1, 441, 44},
    };
    for (const Row& r : rows) {
        Recording recording;
        recording.fps = r.fps;
        recording.start = r.start;
        recording.stop = r.stop;
        EXPECT_EQ(recording.Frames(), r.frames) << r.fps << " " << r.start << "-" << r.stop;
        EXPECT_EQ(recording.FirstSample(), r.firstSample) << r.start;
        EXPECT_EQ(recording.SampleCount(), r.samples) << r.start << "-" << r.stop;
    }
}

TEST(Recording, TheCommandLineChoosesScaleChromaAndStop)
{
    CommandLine line;
    line.captureKind = CaptureKind::Folder;
    // The largest possible stop has to come back cut to the end of the show.
    line.stop = 0xFFFFFFFF;
    Recording folder = RecordingOf(line);
    EXPECT_EQ(folder.scale, 1);
    EXPECT_EQ(folder.fps, 25u);
    EXPECT_EQ(folder.stop, DemoSettings::showEnd);

    line.captureKind = CaptureKind::Mp4;
    EXPECT_EQ(RecordingOf(line).scale, 2);  // a video keeps 4:2:0 cells inside one pixel
    // The same line is reused with explicit values, which must win over the video default of 2.
    // Chroma is left unset, so the full chroma checked below follows from lossless alone.
    line.scale = 3;
    line.fps = 50;
    line.lossless = true;
    const Recording video = RecordingOf(line);
    EXPECT_EQ(video.scale, 3);
    EXPECT_EQ(video.fps, 50u);
    EXPECT_EQ(video.chroma, Chroma::Full);  // lossless keeps every pixel's colour
    EXPECT_EQ(video.Width(), DemoSettings::screenWidth * 3);
}

// The value following `option` in `args`, or "" when the option is not there.
std::string After(const std::vector<std::string>& args, const std::string& option)
{
    // Finds the first occurrence only, which matters for options given once for the input and
    // again for the output.
    const auto it = std::find(args.begin(), args.end(), option);
    // An option standing last has no value; without the second test the end iterator would be
    // dereferenced.
    return it == args.end() || it + 1 == args.end() ? "" : *(it + 1);
}

TEST(EncoderArguments, EachContainerAndChoiceGetsItsCodecs)
{
    struct Row {
        CaptureKind container;
        bool lossless;
        Chroma chroma;
        bool sound;
        const char* video;
        const char* audio;  // "" when none
        const char* format;
    };
    // Lossless changes the codec differently in each container: MP4 switches to the RGB encoder
    // but keeps AAC sound, Matroska changes both video and sound, and WebM keeps its video codec.
    const Row rows[] = {
        {CaptureKind::Mp4, false, Chroma::Default, true, "libx264", "aac", "mp4"},
        {CaptureKind::Mp4, true, Chroma::Full, true, "libx264rgb", "aac", "mp4"},
        {CaptureKind::Matroska, false, Chroma::Full, false, "libx264", "", "matroska"},
        {CaptureKind::Matroska, true, Chroma::Full, true, "ffv1", "flac", "matroska"},
        {CaptureKind::WebM, false, Chroma::Default, true, "libvpx-vp9", "libopus", "webm"},
        {CaptureKind::WebM, true, Chroma::Full, false, "libvpx-vp9", "", "webm"},
    };
    for (const Row& r : rows) {
        Recording recording;
        recording.fps = 30;
        recording.scale = 2;
        recording.lossless = r.lossless;
        recording.chroma = r.chroma;
        // An empty path stands for no sound. The arguments then must lack -c:a, for which After
        // returns the same empty string that the table holds.
        const std::string wav = r.sound ? "/tmp/x/soundtrack.wav" : "";
        const std::vector<std::string> args = EncoderArguments(r.container, recording, wav, "out.video");
        SCOPED_TRACE(std::string(r.video) + " " + r.format);
        EXPECT_EQ(args.front(), "ffmpeg");
        EXPECT_EQ(args.back(), "out.video");
        EXPECT_EQ(After(args, "-c:v"), r.video);
        EXPECT_EQ(After(args, "-c:a"), r.audio);
        EXPECT_EQ(After(args, "-f"), "rawvideo");  // the first -f is the input's
        // The output's own format comes right before the file name, out of reach for After, which
        // stops at the input's -f.
        EXPECT_EQ(args[args.size() - 2], r.format);
        EXPECT_EQ(After(args, "-video_size"),
                  std::to_string(2 * DemoSettings::screenWidth) + "x" + std::to_string(2 * DemoSettings::screenHeight));
        EXPECT_EQ(After(args, "-framerate"), "30");
        // The raw frames are one input and the sound file, when there is one, is the second.
        EXPECT_EQ(std::count(args.begin(), args.end(), "-i"), r.sound ? 2 : 1);
        EXPECT_EQ(std::count(args.begin(), args.end(), "-movflags"), r.container == CaptureKind::Mp4 ? 1 : 0);
        // Lossless rows are left out, as this pixel format check is for the lossy ones: 4:4:4 when
        // full chroma is asked for, 4:2:0 by default.
        if (!r.lossless) {
            EXPECT_NE(After(args, "-vf").find(r.chroma == Chroma::Full ? "yuv444p" : "yuv420p"), std::string::npos);
        }
    }
}

TEST(EncoderArguments, OnlyFrameLinesCountFrames)
{
    // Starts at a value that the first line must replace. The two lines after it return false and
    // have to leave the 125 in place.
    uint64_t frames = 7;
    EXPECT_TRUE(EncodedFrames("frame=125", frames));
    EXPECT_EQ(frames, 125u);
    EXPECT_FALSE(EncodedFrames("fps=25.0", frames));
    EXPECT_FALSE(EncodedFrames("progress=end", frames));
    EXPECT_EQ(frames, 125u);
}

TEST(CaptureFiles, OnlyTheNamesACaptureWritesAreItsOwn)
{
    struct Row {
        const char* name;
        bool capture, privateFolder, unfinished;
    };
    // Frame numbers have exactly six digits. An unfinished file is a valid capture name plus a dot
    // and six letters or digits, so notes.txt.Ab12Cd and a suffix with a hyphen don't count. The
    // private folder needs its leading dot and six such characters too: five, or a slash among
    // them, fail.
    const Row rows[] = {
        {"soundtrack.wav", true, false, false},        {"frame_000000.png", true, false, false},
        {"frame_123456.png", true, false, false},      {"frame_12345.png", false, false, false},
        {"frame_1234567.png", false, false, false},    {"frame_12a456.png", false, false, false},
        {"frame_000001.jpg", false, false, false},     {"frame_000001.png.Ab12Cd", false, false, true},
        {"soundtrack.wav.XXXXXX", false, false, true}, {"frame_000001.png.Ab-2Cd", false, false, false},
        {"notes.txt.Ab12Cd", false, false, false},     {".velum-capture-a1B2c3", false, true, false},
        {".velum-capture-a1B2c", false, false, false}, {".velum-capture-a1B2c/", false, false, false},
        {"velum-capture-a1B2c3", false, false, false}, {"", false, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(IsCaptureFileName(r.name), r.capture) << r.name;
        EXPECT_EQ(IsPrivateFolderName(r.name), r.privateFolder) << r.name;
        EXPECT_EQ(IsUnfinishedFileName(r.name), r.unfinished) << r.name;
    }
}

// What a progress report wrote to its file.
std::string Written(std::FILE* file)
{
    std::string text;
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(file);
    // Kept as an int so that EOF stays distinct from every byte value.
    for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(CaptureProgress, OffATerminalEveryTenthIsSaidOnceInOrder)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        // The inner block destroys the progress object before the file is read and closed, since
        // it writes to the same stream.
        CaptureProgress progress(100, file, false);
        progress.Update(5);
        // One update reports each tenth it passed. The 10% line names its own count, 10, while the
        // 30% line names the 31 frames really reached.
        progress.Update(31);  // leaps over 10 % and 20 %
        progress.Update(31);
        // Brings the lines up to 90%, with the count held at 99 of 100; the 100% line comes from
        // Complete.
        progress.Update(100);  // the last frame waits for the complete output
        progress.Complete();
        progress.Close();
    }
    const std::string text = Written(file);
    std::fclose(file);
    std::vector<std::string> lines;
    // Keeps each line up to its first comma, so the list compares just the percentages and their
    // order. The repeated update and Close must not add a line.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, text.find(',', at) - at));
    const std::vector<std::string> expected = {"velum: 10%", "velum: 20%", "velum: 30%", "velum: 40%", "velum: 50%",
                                               "velum: 60%", "velum: 70%", "velum: 80%", "velum: 90%", "velum: 100%"};
    EXPECT_EQ(lines, expected);
    EXPECT_NE(text.find("velum: 10%, 10 of 100 frames"), std::string::npos);
    EXPECT_NE(text.find("velum: 30%, 31 of 100 frames"), std::string::npos);
    EXPECT_NE(text.find("velum: 90%, 99 of 100 frames"), std::string::npos);
    EXPECT_NE(text.find("done in"), std::string::npos);
}

TEST(CaptureProgress, OnATerminalTheBarEndsItsLineOnce)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        CaptureProgress progress(4, file, true);
        progress.Update(1);
        progress.Complete();
        progress.Close();
    }
    const std::string text = Written(file);
    std::fclose(file);
    // The bar is 30 cells wide, so one frame of four fills 30 / 4 = 7 whole cells. The carriage
    // return redraws it on the same line.
    EXPECT_EQ(text.find("\r[#######"), 0u);
    EXPECT_NE(text.find("[##############################] 100%  4/4 frames"), std::string::npos);
    // Complete and Close are both called, yet the line may be ended just once.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
