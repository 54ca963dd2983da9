// The whole show with the archive the build generated: captured offline in virtual time from start to end,
// every part's stretch shows a picture.
#include "shell/ShowFixture.h"

#include <png.h>
#include <sys/wait.h>

namespace {

class GeneratedShowTest : public ShowFixture { };

// The mean of the three channels over a PNG frame (0 when it cannot be read).
double MeanLevel(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 0;
    double sum = 0;
    for (uint8_t c : rgb) sum += c;
    return sum / static_cast<double>(rgb.size());
}

TEST_F(GeneratedShowTest, EveryPartShowsFromStartToEnd)
{
    ASSERT_EQ(std::system("cp '" VELUM_BIN_DIR "/datas.pak' datas.pak"), 0);
    const int status = std::system(VELUM_BIN_DIR "/velum --capture frames --fps 1 >out.txt 2>err.txt");
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << std::system("cat err.txt");
    // One moment inside each stretch of the schedule: caption, flower (text, then 3D), title, credits, logo,
    // falcon, credits, falcon, greetings, tutti, city, credits, Bloody Mary, closing flower, wars, closing text.
    for (int second : {5, 20, 45, 70, 94, 105, 125, 144, 155, 175, 200, 230, 263, 280, 298, 313, 362}) {
        char name[64];
        std::snprintf(name, sizeof name, "frames/frame_%06d.png", second);
        EXPECT_GT(MeanLevel(name), 4.0) << "black frame at " << second << " s";
    }
    char last[64];
    std::snprintf(last, sizeof last, "frames/frame_%06d.png", 366);
    EXPECT_GT(MeanLevel(last), 0.0);  // the last frame before the end at 366.5 s exists
    EXPECT_NE(WEXITSTATUS(std::system("ls frames/frame_000367.png >/dev/null 2>&1")), 0);
}

}  // namespace
