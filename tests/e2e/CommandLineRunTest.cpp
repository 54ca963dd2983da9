// The program run offline: captured frames and their times, exit statuses of a bad option and of a fatal error.
#include "shell/ShowFixture.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <png.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

class CommandLineRunTest : public ShowFixture {
protected:
    // Runs the program in the working folder; its exit status.
    int Run(const std::string& arguments)
    {
        const int status =
            std::system((std::string(VELUM_BIN_DIR "/velum ") + arguments + " >out.txt 2>err.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Pixel (x, y) of a PNG frame as 0x00RRGGBB; the size goes to width and height.
    uint32_t PngPixel(const std::string& path, int32_t x, int32_t y, uint32_t& width, uint32_t& height)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return 0xFFFFFFFF;
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
        width = image.width;
        height = image.height;
        const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * image.width + x) * 3;
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

TEST_F(CommandLineRunTest, CaptureWritesFramesAtExactTimes)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(Run("--capture frames --fps 4 --from 0.5 --to 2"), 0);
    // Frames 0..5 at 500, 750, ..., 1750 ms: black, then the caption fading in from 1000 ms.
    for (int k = 0; k < 6; ++k) {
        char name[64];
        std::snprintf(name, sizeof name, "frames/frame_%06d.png", k);
        uint32_t width = 0, height = 0;
        const uint32_t caption =
            PngPixel(name, 12, 20 + 150 + 4, width, height);  // inside a light square of the caption
        EXPECT_EQ(width, 320u) << name;
        EXPECT_EQ(height, 240u) << name;
        if (k <= 2)
            EXPECT_EQ(caption, 0u) << name;  // 500, 750 black; 1000 at level 0
        else
            EXPECT_GT(caption & 0xFF, 0u) << name;  // rising
    }
    std::ifstream extra("frames/frame_000006.png");
    EXPECT_FALSE(extra.good());
}

TEST_F(CommandLineRunTest, CaptureToVideoLeavesOnlyTheVideo)
{
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg missing";
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(Run("--capture show.mp4 --fps 5 --to 1"), 0);
    std::ifstream video("show.mp4", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(video), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(4, 4), "ftyp");                                              // an MP4 container
    EXPECT_NE(WEXITSTATUS(std::system("ls -d show.mp4.frames-* >/dev/null 2>&1")), 0);  // the frames' folder is gone
}

TEST_F(CommandLineRunTest, ExitStatuses)
{
    EXPECT_EQ(Run("--no-such-option"), 2);
    ASSERT_TRUE(WriteArchive({"data\\gfx\\texte\\firstdemo.jpg"}));
    EXPECT_EQ(Run("--capture frames --to 1"), 1);  // a fatal error is a failure
    std::ifstream err("err.txt");
    const std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Velum - Sorry: Tpack2: File reading error"), std::string::npos) << text;
}

// A capture whose soundtrack cannot be written fails; so does a video whose encoder fails, saying how, and an
// earlier file of the video's name stays as it was.
TEST_F(CommandLineRunTest, CaptureFailuresAreReportedAndExitNonZero)
{
    ASSERT_EQ(symlink(VELUM_BIN_DIR "/datas.pak", "datas.pak"), 0);  // the real soundtrack
    ASSERT_EQ(system("mkdir -p frames/soundtrack.wav"), 0);
    EXPECT_EQ(Run("--capture frames --fps 1 --to 1"), 1);
    std::ifstream err("err.txt");
    std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("soundtrack could not be written"), std::string::npos) << text;

    ASSERT_EQ(system("mkdir -p bin && printf '#!/bin/sh\\nexit 3\\n' > bin/ffmpeg && chmod +x bin/ffmpeg"), 0);
    {
        std::ofstream("show.mp4") << "earlier";
    }
    const int status = std::system("PATH=\"$PWD/bin:$PATH\" " VELUM_BIN_DIR "/velum --capture show.mp4 --fps 1 --to 1 "
                                   ">out.txt 2>err.txt");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    std::ifstream err2("err.txt");
    text.assign(std::istreambuf_iterator<char>(err2), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ffmpeg ended with status 3"), std::string::npos) << text;
    EXPECT_EQ(text.find("installed"), std::string::npos) << text;
    std::ifstream kept("show.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
}

// SIGTERM while the encoder runs: the encoder ends too, the exit status is 128 + 15, and neither a cut-short video
// under the final name nor the loss of an earlier one follows.
TEST_F(CommandLineRunTest, InterruptDuringTheEncodeEndsTheEncoderAndKeepsTheEarlierVideo)
{
    ASSERT_EQ(symlink(VELUM_BIN_DIR "/datas.pak", "datas.pak"), 0);
    // The stand-in encoder notes its process id, starts its output file and waits to be ended.
    ASSERT_EQ(system("mkdir -p bin && printf '#!/bin/sh\\necho $$ > ffmpeg.pid\\nfor a; do last=$a; done\\n"
                     "echo partial > \"$last\"\\nexec sleep 30\\n' > bin/ffmpeg && chmod +x bin/ffmpeg"),
              0);
    {
        std::ofstream("show.mp4") << "earlier";
    }
    ASSERT_EQ(std::system("PATH=\"$PWD/bin:$PATH\" " VELUM_BIN_DIR "/velum --capture show.mp4 --fps 1 --to 1 "
                          ">out.txt 2>err.txt & v=$!; "
                          "for i in $(seq 400); do [ -s ffmpeg.pid ] && break; sleep 0.05; done; "
                          "kill -TERM $v; wait $v; echo $? > status.txt"),
              0);
    std::ifstream status("status.txt");
    int code = -1;
    status >> code;
    EXPECT_EQ(code, 128 + 15);
    std::ifstream kept("show.mp4");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");
    // The encoder is gone (give it a moment to be reaped), and no temporary folder is left beside the video.
    EXPECT_EQ(std::system("for i in $(seq 40); do kill -0 $(cat ffmpeg.pid) 2>/dev/null || exit 0; sleep 0.05; done; "
                          "exit 1"),
              0);
    EXPECT_NE(std::system("ls -d show.mp4.* >/dev/null 2>&1"), 0);
}

}  // namespace

namespace {

// The benchmark's report: start-up by phase (CPU and wall), then frames per second by CPU time and by
// the wall clock for each part of the show it ran and for all of them.
TEST_F(CommandLineRunTest, BenchmarkReportsPhasesAndFramesByCpuAndWall)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(Run("--benchmark --fps 10 --start 365"), 0);
    std::ifstream out("out.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    double cpu = -1, wall = -1;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "start-up: %lf ms CPU, %lf ms wall", &cpu, &wall), 2) << lines[0];
    EXPECT_GT(cpu, 0);
    EXPECT_GE(wall, 0);
    int phase = 0;  // every phase once, in their order
    size_t i = 2;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        int number = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%d", &number), 1) << lines[i];
        EXPECT_EQ(number, phase + 1) << lines[i];
        phase = number;
    }
    EXPECT_EQ(phase, 26);
    ASSERT_LT(i + 3, lines.size());
    EXPECT_NE(lines[i + 1].find("frames/s CPU"), std::string::npos) << lines[i + 1];
    EXPECT_NE(lines[i + 1].find("frames/s wall"), std::string::npos) << lines[i + 1];
    unsigned long long frames = 0;
    double perCpu = 0, perWall = 0;
    ASSERT_EQ(std::sscanf(lines[i + 2].c_str(), "closing text %*s %llu %lf %lf", &frames, &perCpu, &perWall), 3)
        << lines[i + 2];
    EXPECT_EQ(frames, 15u);  // 365 s to 366.5 s at 10 frames a second
    EXPECT_GT(perCpu, 0);
    EXPECT_GT(perWall, 0);
    EXPECT_EQ(lines[i + 3].rfind("all", 0), 0u) << lines[i + 3];
}

}  // namespace
