// The program run offline: captured frames and their times, exit statuses of a bad option and of a fatal error.
#include "shell/CommandLine.h"
#include "shell/ShowFixture.h"
#include "support/ChildProcess.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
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

    // The RGB bytes of a PNG frame, rows top down; the size goes to width and height. Empty when unreadable.
    static std::vector<uint8_t> PngRgb(const std::string& path, uint32_t& width, uint32_t& height)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
        image.format = PNG_FORMAT_RGB;
        std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
        width = image.width;
        height = image.height;
        return rgb;
    }

    // Pixel (x, y) of a PNG frame as 0x00RRGGBB; the size goes to width and height.
    uint32_t PngPixel(const std::string& path, int32_t x, int32_t y, uint32_t& width, uint32_t& height)
    {
        const std::vector<uint8_t> rgb = PngRgb(path, width, height);
        if (rgb.empty()) return 0xFFFFFFFF;
        const uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 3;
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
    // The error output is no terminal: plain progress lines at each new tenth, ending at 100 %.
    std::ifstream err("err.txt");
    std::vector<std::string> progress;
    for (std::string line; std::getline(err, line);)
        if (line.find("% ") != std::string::npos || line.find("%,") != std::string::npos) progress.push_back(line);
    // 1 to 6 of 6 frames: every tenth once and in order, though one frame is more than a tenth.
    ASSERT_EQ(progress.size(), 10u);
    for (size_t i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress[i].rfind("velum: " + std::to_string(10 * (i + 1)) + "%, ", 0), 0u) << progress[i];
    EXPECT_EQ(progress.back().rfind("velum: 100%, 6 of 6 frames, ", 0), 0u) << progress.back();
    for (const std::string& line : progress) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

// A video for sharing: an upper-case suffix still makes an MP4, scaled, with AAC sound and its index (moov) before
// the frames (mdat); only the video is left, and the end of the run says what it holds.
TEST_F(CommandLineRunTest, CaptureToVideoMakesAFastStartMp4WithSound)
{
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg missing";
    ASSERT_EQ(symlink(VELUM_BIN_DIR "/datas.pak", "datas.pak"), 0);        // the real soundtrack
    ASSERT_EQ(Run("--capture SHOW.MP4 --fps 10 --from 191 --to 192"), 0);  // scale 2 unless given
    std::ifstream video("SHOW.MP4", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(video), std::istreambuf_iterator<char>()};
    std::vector<std::string> boxes;  // the top-level boxes in their order
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const uint32_t size = static_cast<uint8_t>(bytes[at]) << 24 | static_cast<uint8_t>(bytes[at + 1]) << 16 |
            static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]);
        boxes.push_back(bytes.substr(at + 4, 4));
        if (size < 8) break;
        at += size;
    }
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "ftyp");
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov"),
               mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_TRUE(moov != boxes.end() && mdat != boxes.end());
    EXPECT_LT(moov, mdat);
    ASSERT_EQ(std::system("ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate,nb_frames "
                          "-of csv=p=0 SHOW.MP4 >probe.txt"),
              0);
    std::ifstream probe("probe.txt");
    const std::string streams{std::istreambuf_iterator<char>(probe), std::istreambuf_iterator<char>()};
    EXPECT_NE(streams.find("h264,640,480,10/1,10"), std::string::npos) << streams;
    EXPECT_NE(streams.find("aac,"), std::string::npos) << streams;
    EXPECT_NE(WEXITSTATUS(std::system("ls -d SHOW.MP4.* >/dev/null 2>&1")), 0);  // the temporary folder is gone
    std::ifstream err("err.txt");
    const std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("velum: SHOW.MP4 holds 10 frames at 10 frames/s (1.00 s of the show), 640x480, "),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(", with sound"), std::string::npos) << text;
}

// What ffprobe says of the first video stream: "codec,profile,width,height,pix_fmt,color_space,color_transfer,
// color_primaries".
std::string ProbeVideo(const std::string& path)
{
    const std::string command = "ffprobe -v error -select_streams v:0 -show_entries "
                                "stream=codec_name,profile,pix_fmt,color_space,color_transfer,color_primaries,width,"
                                "height -of csv=p=0 '" +
        path + "' >probe.txt";
    if (std::system(command.c_str()) != 0) return "ffprobe failed";
    std::ifstream probe("probe.txt");
    std::string line;
    std::getline(probe, line);
    return line;
}

// By default a video plays everywhere: H.264 High or VP9 profile 0, 4:2:0 in BT.709, at scale 2 where each 2×2
// colour cell lies inside one pixel's block; 4:4:4 on request; an odd scale with 4:2:0 gets a note.
TEST_F(CommandLineRunTest, VideosPlayEverywhereByDefault)
{
    if (std::system("command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null") != 0)
        GTEST_SKIP() << "ffmpeg missing";
    ASSERT_TRUE(WriteArchive());
    const struct {
        const char* name;
        const char* options;
        const char* probe;
        bool note;  // the note on mixed colours
    } rows[] = {
        {"a.mp4", "", "h264,High,640,480,yuv420p,bt709,bt709,bt709", false},
        {"a.mkv", "", "h264,High,640,480,yuv420p,bt709,bt709,bt709", false},
        {"a.webm", "", "vp9,Profile 0,640,480,yuv420p,bt709,bt709,bt709", false},
        {"b.mp4", "--scale 4", "h264,High,1280,960,yuv420p,bt709,bt709,bt709", false},
        {"c.mp4", "--chroma 444", "h264,High 4:4:4 Predictive,640,480,yuv444p,bt709,bt709,bt709", false},
        {"d.mp4", "--scale 1", "h264,High,320,240,yuv420p,bt709,bt709,bt709", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name + std::string(" ") + row.options);
        ASSERT_EQ(Run(std::string("--capture ") + row.name + " --fps 5 --from 1 --to 1.4 " + row.options), 0);
        EXPECT_EQ(ProbeVideo(row.name), row.probe);
        std::ifstream err("err.txt");
        const std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text.find("mixes neighbouring pixels' colours") != std::string::npos, row.note) << text;
    }
}

// Every frame as the PNG capture at scale 1 shows it, each pixel an exact N×N block: PNG frames at --scale 3, and
// lossless videos in each container decoded back.
TEST_F(CommandLineRunTest, ScaledAndLosslessCapturesKeepEveryPixel)
{
    ASSERT_EQ(symlink(VELUM_BIN_DIR "/datas.pak", "datas.pak"), 0);
    const char* range = "--fps 5 --from 191.4 --to 191.8";  // the flash: frames of very different content
    ASSERT_EQ(Run(std::string("--capture plain ") + range), 0);
    ASSERT_EQ(Run(std::string("--capture big --scale 3 ") + range), 0);
    std::vector<std::vector<uint8_t>> plain;
    for (int k = 0; k < 2; ++k) {
        uint32_t width = 0, height = 0;
        plain.push_back(PngRgb("plain/frame_00000" + std::to_string(k) + ".png", width, height));
        ASSERT_EQ(width * height * 3, 320u * 240 * 3);
    }
    ASSERT_NE(plain[0], plain[1]);
    // Whether `rgb` (960×720, RGB bytes) is frame k of `plain` with every pixel a 3×3 block.
    auto scaledFrom = [&](const std::vector<uint8_t>& rgb, int k) {
        if (rgb.size() != 960u * 720 * 3) return false;
        for (size_t y = 0; y < 720; ++y)
            for (size_t x = 0; x < 960; ++x)
                for (size_t c = 0; c < 3; ++c)
                    if (rgb[(y * 960 + x) * 3 + c] != plain[k][(y / 3 * 320 + x / 3) * 3 + c]) return false;
        return true;
    };
    for (int k = 0; k < 2; ++k) {
        uint32_t width = 0, height = 0;
        EXPECT_TRUE(scaledFrom(PngRgb("big/frame_00000" + std::to_string(k) + ".png", width, height), k)) << k;
    }
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg missing";
    for (const char* video : {"lossless.mkv", "lossless.MP4", "lossless.webm"}) {
        SCOPED_TRACE(video);
        ASSERT_EQ(Run(std::string("--capture ") + video + " --lossless --scale 3 " + range), 0);
        const std::string decode =
            std::string("ffmpeg -loglevel error -y -i ") + video + " -map 0:v -f rawvideo -pix_fmt rgb24 decoded.rgb";
        ASSERT_EQ(std::system(decode.c_str()), 0);
        std::ifstream in("decoded.rgb", std::ios::binary);
        const std::vector<uint8_t> all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t frame = 960u * 720 * 3;
        ASSERT_EQ(all.size(), 2 * frame);
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE(scaledFrom(std::vector<uint8_t>(all.begin() + k * frame, all.begin() + (k + 1) * frame), k))
                << "frame " << k;
    }
}

TEST_F(CommandLineRunTest, ExitStatuses)
{
    // A wrong command line: what is wrong, one usage line, where the help is; status 2 and nothing made.
    const struct {
        const char* arguments;
        const char* message;
    } usageErrors[] = {
        {"--no-such-option", "velum: unknown option --no-such-option"},
        {"--capture frames --fps 5 --fps 6", "velum: --fps is given more than once"},
        {"--capture frames --scale 3 --scale 4", "velum: --scale is given more than once"},
        {"--capture frames --from 1 --from 2", "velum: --from is given more than once"},
        {"--capture frames --benchmark", "velum: --capture and --benchmark contradict each other"},
        {"--capture=", "velum: --capture needs a folder or a video file, not an empty name"},
        {"--capture frames --data ''", "velum: --data needs a folder, not an empty name"},
        {"--capture frames.avi --to 1", "velum: --capture: frames.avi: that format is not written here"},
        {"--capture frames -- --to 1", "velum: unexpected argument \"--to\""},
    };
    for (const auto& row : usageErrors) {
        SCOPED_TRACE(row.arguments);
        EXPECT_EQ(Run(row.arguments), 2);
        std::ifstream err("err.txt");
        const std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
        const size_t firstLine = text.find('\n');
        EXPECT_EQ(text.rfind(row.message, 0), 0u) << text;
        EXPECT_EQ(text.substr(firstLine + 1),
                  std::string(UsageLine()) + "\nTry 'velum --help' for more information.\n");
        EXPECT_NE(std::system("ls -d frames* >/dev/null 2>&1"), 0);
    }
    // Ranges that hold no frame are refused before anything is made.
    EXPECT_EQ(Run("--capture frames --from 366.5"), 2);
    EXPECT_EQ(Run("--capture=frames --start=1 --from=2"), 2);
    EXPECT_NE(std::system("ls -d frames >/dev/null 2>&1"), 0);
    ASSERT_TRUE(WriteArchive({"data\\gfx\\texte\\firstdemo.jpg"}));
    EXPECT_EQ(Run("--capture frames --to 1 --"), 1);  // a fatal error is a failure ("--" ends the options)
    std::ifstream err("err.txt");
    const std::string text{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find("Velum - Sorry: Tpack2: File reading error"), std::string::npos) << text;
}

// A video whose encoder fails says how, and an earlier file of the video's name stays as it was.
TEST_F(CommandLineRunTest, CaptureFailuresAreReportedAndExitNonZero)
{
    ASSERT_EQ(symlink(VELUM_BIN_DIR "/datas.pak", "datas.pak"), 0);  // the real soundtrack
    std::string text;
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

// Every signal that asks the program to end stops a capture as SIGTERM does: the encoder is ended and reaped, no
// temporary folder is left, and the status is 128 + the signal. Each signal is sent once the encoder runs (or, for a
// folder, once the first frame is written); the program starts with every signal at its default action (env), as
// one ignored when it starts (a background job's SIGINT) stays ignored.
TEST_F(CommandLineRunTest, EveryEndingSignalCleansUpACapture)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(system("mkdir -p bin && printf '#!/bin/sh\\necho $$ > ffmpeg.pid.new && mv ffmpeg.pid.new ffmpeg.pid\\n"
                     "exec sleep 300\\n' > bin/ffmpeg && chmod +x bin/ffmpeg"),
              0);
    const std::string velum = VELUM_BIN_DIR "/velum", path = "PATH=" + folder + "/bin:" + std::getenv("PATH");
    // Waits (within a generous bound) for a file matching `pattern` to appear.
    auto appears = [](const std::string& pattern) {
        for (int i = 0; i < 6000; ++i) {
            if (std::system(("ls " + pattern + " >/dev/null 2>&1").c_str()) == 0) return true;
            usleep(20000);
        }
        return false;
    };
    for (int number : {SIGHUP, SIGQUIT, SIGINT, SIGTERM, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(number));
        std::remove("ffmpeg.pid");
        ChildProcess capture;
        ASSERT_TRUE(capture.Spawn(
            {"env", "--default-signal", velum, "--capture", "show.mp4", "--mute", "--fps", "1", "--to", "1"}, {path},
            ""));
        ASSERT_TRUE(appears("ffmpeg.pid"));
        pid_t encoder = 0;
        std::ifstream("ffmpeg.pid") >> encoder;
        ASSERT_GT(encoder, 0);
        capture.Signal(number);
        EXPECT_EQ(capture.Wait(std::chrono::seconds(120)), 128 + number);
        const bool encoderLeft = kill(encoder, 0) == 0;  // reaped by the program, or running on as an orphan
        EXPECT_FALSE(encoderLeft);
        if (encoderLeft) kill(encoder, SIGKILL);
        EXPECT_NE(std::system("ls -d show.mp4* >/dev/null 2>&1"), 0) << "a temporary folder or a video is left";
    }
    ChildProcess capture;
    ASSERT_TRUE(
        capture.Spawn({"env", "--default-signal", velum, "--capture", "frames", "--fps", "25", "--to", "366"}, {}, ""));
    ASSERT_TRUE(appears("frames/.velum-capture-*/frame_000000.png"));
    capture.Signal(SIGHUP);
    EXPECT_EQ(capture.Wait(std::chrono::seconds(120)), 128 + SIGHUP);
    EXPECT_NE(std::system("ls -d frames >/dev/null 2>&1"), 0) << "the folder the capture made is left";
}

}  // namespace

namespace {

// The benchmark's report: start-up by phase (CPU and wall), then frames per second by CPU time and by
// the wall clock for each part of the show it ran and for all of them; --to ends the timed stretch.
TEST_F(CommandLineRunTest, BenchmarkReportsPhasesAndFramesByCpuAndWall)
{
    ASSERT_TRUE(WriteArchive());
    ASSERT_EQ(Run("--benchmark --fps 10 --from 365 --to 366.2"), 0);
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
    EXPECT_EQ(frames, 12u);  // 365 s up to 366.2 s at 10 frames a second
    EXPECT_GT(perCpu, 0);
    EXPECT_GT(perWall, 0);
    EXPECT_EQ(lines[i + 3].rfind("all", 0), 0u) << lines[i + 3];
}

}  // namespace
