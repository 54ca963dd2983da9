// Helpers of the sound tests.
#include "SoundTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <lame/lame.h>
#include <stdexcept>

std::vector<uint8_t> EncodeToneMp3(int32_t rate, int32_t channels, const std::vector<ToneSegment>& segments)
{
    std::vector<int16_t> left;
    double phase = 0;
    for (const ToneSegment& segment : segments) {
        size_t frames = static_cast<size_t>(segment.seconds * rate + 0.5);
        for (size_t i = 0; i < frames; ++i) {
            left.push_back(static_cast<int16_t>(std::lround(12000 * std::sin(phase))));
            phase += 2 * M_PI * segment.frequency / rate;
        }
    }
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 128);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0)
        throw std::runtime_error("LAME refuses the parameters");
    std::vector<uint8_t> mp3(left.size() * 5 / 4 + 7200 * 2);
    int size = lame_encode_buffer(lame, left.data(), left.data(), static_cast<int>(left.size()), mp3.data(),
                                  static_cast<int>(mp3.size()));
    size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    mp3.resize(static_cast<size_t>(size));
    uint8_t tag[2880];
    size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);   // replaces the placeholder first frame
    std::copy(tag, tag + tagSize, mp3.begin());
    lame_close(lame);
    return mp3;
}

ToneMeasure MeasureTone(const int16_t* samples, size_t frameCount, int32_t rate)
{
    constexpr int kLoud = 2000;
    ToneMeasure measure;
    bool found = false;
    for (size_t i = 0; i < frameCount; ++i) {
        if (std::abs(samples[i * 2]) > kLoud) {
            if (!found)
                measure.firstLoudFrame = i;
            measure.lastLoudFrame = i;
            found = true;
        }
    }
    if (!found)
        return measure;
    size_t crossings = 0;
    size_t firstCrossing = 0, lastCrossing = 0;
    size_t quietRun = 0;
    for (size_t i = measure.firstLoudFrame + 1; i <= measure.lastLoudFrame; ++i) {
        int16_t before = samples[(i - 1) * 2], now = samples[i * 2];
        if ((before < 0) != (now < 0)) {
            if (crossings == 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
        quietRun = std::abs(now) < 8 ? quietRun + 1 : 0;
        measure.longestQuietRun = std::max(measure.longestQuietRun, quietRun);
    }
    if (crossings > 1)   // two crossings a period
        measure.frequency = (crossings - 1) / 2.0 * rate / double(lastCrossing - firstCrossing);
    return measure;
}
