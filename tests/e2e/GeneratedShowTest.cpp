// The whole show with the archive the build generated: captured offline in virtual time from start to end,
// every part's stretch shows a picture.
#include "shell/ShowFixture.h"

#include <png.h>
#include <sys/wait.h>

#include <map>
#include <set>

namespace {

class GeneratedShowTest : public ShowFixture { };

// The RGB pixels of a 320 x 240 PNG frame; empty when it cannot be read or has another size.
std::vector<uint8_t> FramePixels(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) || image.width != 320 || image.height != 240)
        return {};
    return rgb;
}

// How many different colours the frame shows.
size_t Colours(const std::vector<uint8_t>& rgb)
{
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.insert(uint32_t{rgb[i]} << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return colours.size();
}

TEST_F(GeneratedShowTest, EveryPartShowsFromStartToEnd)
{
    ASSERT_EQ(std::system("cp '" VELUM_BIN_DIR "/datas.pak' datas.pak"), 0);
    const int status = std::system(VELUM_BIN_DIR "/velum --capture frames --fps 1 >out.txt 2>err.txt");
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << std::system("cat err.txt");
    // One moment inside each stretch of the schedule: caption, flower (text, then 3D), title, credits, logo,
    // falcon, credits, falcon, greetings, tutti, city, credits, Bloody Mary, closing flower, wars, closing text.
    // Each is a picture of its own: many colours, and no two moments alike.
    std::map<std::vector<uint8_t>, int> seen;
    for (int second : {5, 20, 45, 70, 94, 105, 125, 144, 155, 175, 200, 230, 263, 280, 298, 313, 362}) {
        char name[64];
        std::snprintf(name, sizeof name, "frames/frame_%06d.png", second);
        const std::vector<uint8_t> rgb = FramePixels(name);
        ASSERT_FALSE(rgb.empty()) << name;
        EXPECT_GE(Colours(rgb), 16u) << "a flat frame at " << second << " s";
        const auto [earlier, added] = seen.emplace(rgb, second);
        EXPECT_TRUE(added) << "the frame at " << second << " s repeats the one at " << earlier->second << " s";
    }
    char last[64];
    std::snprintf(last, sizeof last, "frames/frame_%06d.png", 366);
    EXPECT_FALSE(FramePixels(last).empty());  // the last frame before the end at 366.5 s exists
    EXPECT_NE(WEXITSTATUS(std::system("ls frames/frame_000367.png >/dev/null 2>&1")), 0);
}

}  // namespace
