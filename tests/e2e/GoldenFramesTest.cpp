// The show's frames are a fixed point: the SHA-256 of every captured frame's pixels, at 10 frames/s over the whole
// show and at 25 frames/s over the two stretches with the most happening at once (the flashes on the accents
// around 191-198 s, the hand-over between parts around 302-310 s), must match tests/data/golden-frames.txt.
// After a deliberate change of the pictures, VELUM_GOLDEN_RECORD=1 writes the fixture again from this build.
#include "shell/ShowFixture.h"
#include "support/Sha256.h"

#include <png.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

namespace {

class GoldenFramesTest : public ShowFixture { };

struct Stretch {
    const char* folder;
    uint32_t fromMs, toMs, fps;
};

constexpr Stretch kStretches[] = {
    {"whole", 0, 366500, 10},
    {"accents", 191000, 198000, 25},
    {"handover", 302000, 310000, 25},
};

// The RGB pixels of a PNG frame, hashed; empty when it cannot be read.
std::string FrameHash(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return "";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return "";
    return Sha256Hex(rgb.data(), rgb.size());
}

// "stretch demo-time-in-ms" -> frame hash, for every frame of every stretch.
std::map<std::string, std::string> CaptureHashes()
{
    std::map<std::string, std::string> hashes;
    for (const Stretch& s : kStretches) {
        char command[512];
        std::snprintf(command, sizeof command,
                      VELUM_BIN_DIR "/velum --capture %s --fps %u --from %.3f --to %.3f >out.txt 2>err.txt", s.folder,
                      s.fps, s.fromMs / 1000.0, s.toMs / 1000.0);
        const int status = std::system(command);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << std::system("cat err.txt");
        for (uint64_t index = 0;; ++index) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/frame_%06llu.png", s.folder, static_cast<unsigned long long>(index));
            const std::string hash = FrameHash(name);
            if (hash.empty()) break;
            hashes[std::string(s.folder) + ' ' + std::to_string(s.fromMs + index * 1000 / s.fps)] = hash;
        }
    }
    return hashes;
}

TEST_F(GoldenFramesTest, EveryFrameMatchesTheRecordedPixels)
{
    ASSERT_EQ(std::system("cp '" VELUM_BIN_DIR "/datas.pak' datas.pak"), 0);
    const std::map<std::string, std::string> hashes = CaptureHashes();
    const std::string fixture = VELUM_TEST_DATA "/golden-frames.txt";

    if (std::getenv("VELUM_GOLDEN_RECORD")) {
        std::ofstream out(fixture);
        out << "# stretch, demo time in ms, SHA-256 of the frame's RGB pixels (320x240, rows top down)\n";
        for (const auto& [frame, hash] : hashes) out << frame << ' ' << hash << '\n';
        ASSERT_TRUE(out.good()) << "cannot write " << fixture;
        GTEST_SKIP() << "recorded " << hashes.size() << " frames into " << fixture;
    }

    std::ifstream in(fixture);
    ASSERT_TRUE(in.good()) << "no fixture " << fixture;
    std::map<std::string, std::string> golden;
    for (std::string text; std::getline(in, text);) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        std::string stretch, ms, hash;
        fields >> stretch >> ms >> hash;
        golden[stretch + ' ' + ms] = hash;
    }
    ASSERT_EQ(hashes.size(), golden.size()) << "frames captured and frames recorded differ in number";
    int differing = 0;
    for (const auto& [frame, hash] : golden) {
        const auto found = hashes.find(frame);
        if (found != hashes.end() && found->second == hash) continue;
        if (++differing <= 10) ADD_FAILURE() << "frame " << frame << " ms differs from the recorded one";
    }
    EXPECT_EQ(differing, 0) << "frames differing from the recorded ones";
}

}  // namespace
