// CaptureBackend: frame k of the show is taken at start + k * 1000 / fps milliseconds of virtual time.
#include "platform/CaptureBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace platform {

CaptureBackend::CaptureBackend(uint32_t framesPerSecond, FrameSink frameSink)
    : fps(framesPerSecond ? framesPerSecond : 1), sink(std::move(frameSink)) {
    echoMessageBoxes = true;
    keepFrames = false;
}

uint32_t CaptureBackend::Now() {
    if (!showStarted) return clock;
    return base + static_cast<uint32_t>(frames * 1000 / fps);
}

void CaptureBackend::ShowStarted() {
    showStarted = true;
    base = clock;
    if (onShowStarted) onShowStarted();
}

bool CaptureBackend::ShowFrame(const WindowState& window, const SurfaceState& back) {
    if (!showStarted) return true;   // loading checkpoints are neither recorded nor timed
    ++presentCount;
    if (onFrame) onFrame(window, back);
    if (convertFrames) SurfaceToRgb(back, rgb);
    if (sink && !sinkFailed && !sink(rgb, back.width, back.height, frames)) {
        sinkFailed = true;
        Post({window.id, MessageKind::Close, 0, 0});
    }
    ++frames;
    return true;
}

bool WritePng(const std::string& path, const uint32_t* rgb, int32_t width, int32_t height, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
    volatile bool ok = png && info;
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    else if (ok) {
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 3);
        png_write_info(png, info);
        for (int32_t y = 0; y < height; ++y) {
            const uint32_t* s = rgb + static_cast<size_t>(y) * width;
            for (int32_t x = 0; x < width; ++x) {
                row[3 * x] = static_cast<uint8_t>(s[x] >> 16);
                row[3 * x + 1] = static_cast<uint8_t>(s[x] >> 8);
                row[3 * x + 2] = static_cast<uint8_t>(s[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) {
        error = path + ": cannot write the PNG file";
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace platform
