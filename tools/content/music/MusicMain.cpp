// velum-music: renders the soundtrack to an MP3 (and optionally a WAV) and prints its levels.
#include "Score.h"
#include "Soundtrack.h"

#include "storage/ReplaceFile.h"

#include "ToolOptions.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <new>

using namespace music;

namespace {

// Reads the steady clock, so an adjustment of the system time during a long render cannot distort
// the figure.
double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Decibels(double level)
{
    // Full scale 1.0 gives 0 dB and 0.5 about -6.0. Silence gives -999 instead of minus infinity,
    // so the L-R difference of two silent channels comes out as 0 and not as NaN.
    return level > 0.0 ? 20.0 * std::log10(level) : -999.0;
}

// Level of each section: RMS of both channels, peak, and the balance between left and right.
void PrintLevels(const std::vector<int16_t>& pcm)
{
    std::printf("%-16s %8s %8s %9s %9s\n", "section", "start", "end", "RMS dBFS", "peak dBFS");
    for (const SectionTime& s : ScoreSections()) {
        const size_t first = static_cast<size_t>(s.start * kSoundtrackRate);
        // The samples are interleaved, so size() / 2 is the frame count. Clamping to it keeps a
        // section that ends past the rendered music from reading beyond the buffer.
        const size_t last = std::min(pcm.size() / 2, static_cast<size_t>(s.end * kSoundtrackRate));
        double sumL = 0.0, sumR = 0.0, peak = 0.0;
        for (size_t i = first; i < last; ++i) {
            // Dividing by 32768 maps the lowest sample, -32768, to exactly -1.0.
            const double l = pcm[2 * i] / 32768.0, r = pcm[2 * i + 1] / 32768.0;
            sumL += l * l;
            sumR += r * r;
            peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
        }
        // At least 1, so an empty section prints as silence and does not divide by zero.
        const double n = static_cast<double>(last > first ? last - first : 1);
        std::printf("%-16s %8.1f %8.1f %9.1f %9.1f   L-R %+.1f dB\n", s.name, s.start, s.end,
                    Decibels(std::sqrt((sumL + sumR) / (2.0 * n))), Decibels(peak),
                    Decibels(std::sqrt(sumL / n)) - Decibels(std::sqrt(sumR / n)));
    }
}

}  // namespace

int main(int argc, char** argv)
try {
    std::vector<std::string> files;
    const int status =
        tools::CheckFileArguments(argc, argv, "velum-music", "usage: velum-music OUT.mp3 [OUT.wav]",
                                  "usage: velum-music OUT.mp3 [OUT.wav]\n"
                                  "  renders the show's soundtrack to OUT.mp3 (and OUT.wav when named) and prints the\n"
                                  "  level of each section\n"
                                  "  --help, --version   this text, or the version\n",
                                  1, 2, files);
    // Zero or more is an exit status to hand back at once; a negative one means that files holds
    // the one or two names to write.
    if (status >= 0) return status;
    std::string error;
    // Both files must be writable, with room for them, before the music is rendered.
    const uint64_t mp3Bytes = uint64_t(kScoreFrames) * kSoundtrackKbps * 1000 / 8 / kSoundtrackRate;
    // The MP3 estimate is frames times bits per second, divided by 8 and by the frame rate.
    // files[1] is only touched once size() has shown that it exists.
    if (!CheckReplaceable(files[0], error, mp3Bytes) ||
        (files.size() == 2 && !CheckReplaceable(files[1], error, WavFileBytes(uint64_t(kScoreFrames))))) {
        std::fprintf(stderr, "velum-music: %s\n", error.c_str());
        return 1;
    }
    std::vector<int16_t> pcm;
    // std::clock counts the processor time of the whole process, which can exceed the wall time
    // when several threads work.
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    if (!RenderSoundtrackPcm(pcm, error)) {
        std::fprintf(stderr, "velum-music: %s\n", error.c_str());
        return 1;
    }
    const double renderTime = Seconds(start);
    // This one reading ends the processor time of the render and begins that of the encoder.
    const std::clock_t cpuEncode = std::clock();
    const auto encodeStart = std::chrono::steady_clock::now();
    std::vector<uint8_t> mp3;
    if (!EncodeMp3(pcm, kSoundtrackKbps, mp3, error)) {
        std::fprintf(stderr, "velum-music: %s\n", error.c_str());
        return 1;
    }
    const double encodeTime = Seconds(encodeStart);
    const double cpuEncoding = static_cast<double>(std::clock() - cpuEncode) / CLOCKS_PER_SEC;
    // The MP3 goes first, so a failure in the WAV is reported after the MP3 has already been
    // written.
    if (!WriteBytesReplacing(files[0], mp3, error) || (files.size() == 2 && !WriteWavFile(files[1], pcm, error))) {
        std::fprintf(stderr, "velum-music: %s\n", error.c_str());
        return 1;
    }
    const double cpuRender = static_cast<double>(cpuEncode - cpuStart) / CLOCKS_PER_SEC;
    std::printf("%.2f s of music, %zu bytes of MP3\n", static_cast<double>(pcm.size() / 2) / kSoundtrackRate,
                mp3.size());
    std::printf("render %.2f s wall, %.2f s processor; encode %.2f s wall, %.2f s processor\n", renderTime, cpuRender,
                encodeTime, cpuEncoding);
    PrintLevels(pcm);
    return 0;
} catch (const std::bad_alloc&) {  // said without allocating anything more
    std::fputs("velum-music: not enough memory\n", stderr);
    return 1;
}
