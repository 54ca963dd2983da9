// Decoding test helpers: a test picture, other encoders and decoders run through ImageMagick and
// ffmpeg, pixel comparison, and a recorder for the imaging message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/Image.h"
#include "imaging/ImagingMessages.h"
#include "storage/TestFiles.h"

namespace pictures {

// A picture with smooth gradients and a few flat blocks, as a binary PPM.
inline std::vector<uint8_t> TestPpm(int width, int height)
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> out(header.begin(), header.end());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool block = (x / 8 + y / 8) % 3 == 0;
            out.push_back(static_cast<uint8_t>(block ? 230 : x * 255 / width));
            out.push_back(static_cast<uint8_t>(block ? 40 : y * 255 / height));
            out.push_back(static_cast<uint8_t>(block ? 90 : (x + y) * 255 / (width + height)));
        }
    }
    return out;
}

// Runs another encoder over dir/in.ppm: IN and OUT in the command stand for the input and dir/name,
// OUT written with `format` (such as "BMP3:") in front. Returns the output's path.
inline std::string Encode(const testfiles::TempDir& dir, std::string command, const std::string& name,
                          const std::string& format = "")
{
    const std::string out = dir / name;
    command.replace(command.find("IN"), 2, testfiles::Quote(dir / "in.ppm"));
    command.replace(command.find("OUT"), 3, testfiles::Quote(format + out));
    const auto result = testfiles::Run(command);
    EXPECT_EQ(result.status, 0) << result.output;
    return out;
}

// The reference decoder's pixels: red, green, blue bytes, rows top first.
inline std::vector<uint8_t> ReferenceRgb(const std::string& path)
{
    const std::string raw = path + ".rgb";
    const auto result = testfiles::Run("convert " + testfiles::Quote(path) + " -depth 8 rgb:" + testfiles::Quote(raw));
    EXPECT_EQ(result.status, 0) << result.output;
    return testfiles::ReadBytes(raw);
}

// Every pixel of the image within `tolerance` of the reference, alpha byte 0.
inline void ExpectPixels(const Image& image, const std::vector<uint8_t>& rgb, int tolerance, const std::string& what)
{
    ASSERT_EQ(rgb.size(), static_cast<size_t>(image.width) * image.height * 3) << what;
    int worst = 0;
    int alphaSet = 0;
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        const uint32_t p = image.pixels[i];
        const int channels[3] = {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                                 static_cast<int>(p & 0xFF)};
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(channels[c] - rgb[i * 3 + static_cast<size_t>(c)]));
        alphaSet += (p >> 24) != 0;
    }
    EXPECT_LE(worst, tolerance) << what;
    EXPECT_EQ(alphaSet, 0) << what;
}

struct Shown {
    std::string text;
    std::string caption;
};

inline std::vector<Shown>& ShownMessages()
{
    static std::vector<Shown> shown;
    return shown;
}

inline void RecordMessage(const char* text, const char* caption)
{
    ShownMessages().push_back({text, caption});
}

// Records the message boxes shown while it lives.
class MessageRecorder {
public:
    MessageRecorder()
    {
        ShownMessages().clear();
        SetImagingMessageHandler(RecordMessage);
    }
    ~MessageRecorder() { SetImagingMessageHandler(nullptr); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;
    const std::vector<Shown>& Messages() const { return ShownMessages(); }
    void Clear() { ShownMessages().clear(); }
};

}  // namespace pictures
