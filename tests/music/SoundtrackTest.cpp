// The whole soundtrack, composed and encoded once, decoded with libmpg123 as the show's player does.
#include "Soundtrack.h"
#include "Score.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
    std::string error;
};

// Decodes through a temporary file (removed on every way out), with gapless decoding on, so the
// encoder's delay and padding are cut off as the info tag says.
Decoded DecodeMp3(const std::vector<uint8_t>& mp3)
{
    Decoded d;
    std::string pattern = (std::filesystem::temp_directory_path() / "velum-music-testXXXXXX").string();
    char* path = &pattern[0];
    const int fd = mkstemp(path);
    if (fd < 0) {
        d.error = "no temporary file";
        return d;
    }
    struct Remove {
        const char* p;
        ~Remove() { std::remove(p); }
    } remove{path};
    const bool written = write(fd, mp3.data(), mp3.size()) == static_cast<ssize_t>(mp3.size());
    close(fd);
    if (!written) {
        d.error = "cannot write the temporary file";
        return d;
    }
    mpg123_init();
    int err = MPG123_OK;
    mpg123_handle* h = mpg123_new(nullptr, &err);
    if (h == nullptr) {
        d.error = "no decoder";
        return d;
    }
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(h);
    mpg123_format(h, 44100, MPG123_STEREO | MPG123_MONO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(h, path) != MPG123_OK) {
        d.error = mpg123_strerror(h);
        mpg123_delete(h);
        return d;
    }
    int encoding = 0;
    if (mpg123_getformat(h, &d.rate, &d.channels, &encoding) != MPG123_OK) d.error = mpg123_strerror(h);
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(h, buffer.data(), buffer.size(), &done);
        const int16_t* s = reinterpret_cast<const int16_t*>(buffer.data());
        d.samples.insert(d.samples.end(), s, s + done / 2);
        if (r == MPG123_DONE) break;
        if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
            d.error = mpg123_strerror(h);
            break;
        }
    }
    mpg123_close(h);
    mpg123_delete(h);
    return d;
}

// RMS of both channels over [from, to) seconds, full scale 1.
double Rms(const Decoded& d, double from, double to)
{
    const size_t first = static_cast<size_t>(std::max(0.0, from) * d.rate);
    const size_t last = std::min(d.samples.size() / 2, static_cast<size_t>(to * d.rate));
    double sum = 0.0;
    for (size_t i = 2 * first; i < 2 * last; ++i) sum += (d.samples[i] / 32768.0) * (d.samples[i] / 32768.0);
    return last > first ? std::sqrt(sum / (2.0 * static_cast<double>(last - first))) : 0.0;
}

double Db(double x)
{
    return 20.0 * std::log10(std::max(x, 1e-12));
}

class Soundtrack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        composed = ComposeSoundtrackMp3(mp3, error);
        if (composed) decoded = DecodeMp3(mp3);
    }
    void SetUp() override
    {
        ASSERT_TRUE(composed) << error;
        ASSERT_TRUE(decoded.error.empty()) << decoded.error;
    }
    static bool composed;
    static std::string error;
    static std::vector<uint8_t> mp3;
    static Decoded decoded;
};

bool Soundtrack::composed = false;
std::string Soundtrack::error;
std::vector<uint8_t> Soundtrack::mp3;
Decoded Soundtrack::decoded;

TEST_F(Soundtrack, IsAnMp3AtLeastAsLongAsTheShow)
{
    ASSERT_GE(mp3.size(), 4u);
    EXPECT_EQ(mp3[0], 0xFF);  // a frame header first: no ID3 tag
    EXPECT_EQ(mp3[1] & 0xE0, 0xE0);
    const std::string head(mp3.begin(), mp3.begin() + std::min<size_t>(mp3.size(), 200));
    EXPECT_NE(head.find("Info"), std::string::npos);  // the LAME info tag of a constant bit rate
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    const double seconds = static_cast<double>(decoded.samples.size() / 2) / 44100.0;
    EXPECT_GE(seconds, 366.5);
    // Gapless decoding gives back exactly the rendered frames.
    EXPECT_EQ(static_cast<int64_t>(decoded.samples.size() / 2), music::kScoreFrames);
    // At least 160 kbit/s on average.
    EXPECT_GE(mp3.size() * 8.0 / seconds, 160000.0);
}

TEST_F(Soundtrack, EverySectionIsAudibleUnclippedAndBalanced)
{
    int32_t peak = 0;
    for (int16_t s : decoded.samples) peak = std::max(peak, std::abs(static_cast<int32_t>(s)));
    EXPECT_LT(peak, 32767);
    EXPECT_GT(peak, 16384);
    double sum[2] = {0.0, 0.0};
    for (size_t i = 0; i < decoded.samples.size(); ++i) sum[i % 2] += decoded.samples[i];
    for (double s : sum) EXPECT_LT(std::fabs(s / (decoded.samples.size() / 2)), 8.0);  // no offset: under -72 dBFS
    for (const music::SectionTime& s : music::ScoreSections()) {
        const double level = Db(Rms(decoded, s.start, std::min(s.end, 366.5)));
        EXPECT_GT(level, -32.0) << s.name;
        EXPECT_LT(level, -9.0) << s.name;
        // Left and right within 3 dB of each other.
        Decoded left = decoded, right = decoded;
        for (size_t i = 0; i + 1 < decoded.samples.size(); i += 2) {
            left.samples[i + 1] = left.samples[i];
            right.samples[i] = right.samples[i + 1];
        }
        EXPECT_NEAR(Db(Rms(left, s.start, s.end)), Db(Rms(right, s.start, s.end)), 3.0) << s.name;
    }
    // One second of silence in the middle of the show would be a fault; the fade ends in silence.
    for (double t = 1.0; t + 1.0 <= 356.5; t += 1.0) ASSERT_GT(Db(Rms(decoded, t, t + 1.0)), -45.0) << "second " << t;
    EXPECT_LT(Db(Rms(decoded, 367.5, 368.0)), -60.0);
}

// The accents land on the flashes: a sharp rise in the few milliseconds after each, none before.
TEST_F(Soundtrack, EnergyRisesAtEachAccent)
{
    for (double t : music::ScoreAccents()) {
        const double before = Rms(decoded, t - 0.010, t);
        const double after = Rms(decoded, t + 0.001, t + 0.021);
        EXPECT_GT(Db(after) - Db(before), 6.0) << "accent at " << t;
        const double earlier = Rms(decoded, t - 0.030, t - 0.010);
        EXPECT_LT(Db(earlier) - Db(before), 3.0) << "accent at " << t;  // not already started
    }
}

}  // namespace
