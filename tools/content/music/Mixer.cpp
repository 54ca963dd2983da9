// The mixer: plays the notes through their voices, ducks the music under the kick, adds the echo and
// the room, and masters the result (fade, limiter, peak level) into 16-bit stereo.
#include "Mixer.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

// Where each instrument goes: its level, its sends to the echo and the room, and whether it
// makes way for the kick.
struct Route {
    float gain;
    float echo;
    float room;
    bool ducked;
};

const Route kRoutes[static_cast<int>(Instrument::Count)] = {
    {0.55f, 0.00f, 0.03f, false},  // Kick
    {0.34f, 0.00f, 0.30f, false},  // Snare
    {0.19f, 0.00f, 0.06f, false},  // ClosedHat
    {0.13f, 0.00f, 0.12f, false},  // OpenHat
    {0.26f, 0.00f, 0.20f, false},  // Crash
    {0.55f, 0.12f, 0.40f, false},  // Hit
    {0.50f, 0.00f, 0.50f, false},  // Boom
    {0.15f, 0.10f, 0.35f, false},  // Riser
    {0.30f, 0.00f, 0.00f, true},   // Bass
    {0.085f, 0.00f, 0.45f, true},  // Pad
    {0.14f, 0.35f, 0.20f, true},   // Pluck
    {0.17f, 0.28f, 0.30f, false},  // Lead
    {0.17f, 0.30f, 0.45f, false},  // Bell
    {0.20f, 0.00f, 0.25f, false},  // Drone
};

constexpr int32_t kBlock = 512;
constexpr float kDuckDepth = 0.45f;        // gain taken from ducked voices at a full kick
constexpr float kDuckAttack = 0.004f;      // seconds to full depth
constexpr float kDuckRelease = 0.18f;      // seconds to recover 60 dB (a quick exponential)
constexpr int32_t kEchoFrames = 13230;     // a dotted eighth at 150 beats a minute
constexpr float kEchoFeedback = 0.38f;     // share of each repeat fed back into the next
constexpr float kEchoDampingHz = 3200.0f;  // the repeats grow darker above this
constexpr float kEchoIntoRoom = 0.3f;      // share of the echo sent on into the room
constexpr float kRoomSize = 0.8f;          // the reverb's feedback: how long the room rings
constexpr float kRoomDamping = 0.4f;       // how fast its highs die away
constexpr float kLimitThreshold = 0.72f;   // mix level above which the limiter engages
constexpr float kLimitAttack = 0.003f;     // seconds for the limiter to reach its gain
constexpr float kLimitRelease = 0.3f;      // seconds for it to let go again
constexpr float kLowestHz = 12.0f;         // cut-off of the master's high-pass

uint32_t VoiceSeed(size_t index)
{
    uint32_t x = static_cast<uint32_t>(index) * 0x9E3779B9u + 0x7F4A7C15u;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return x;
}

struct Playing {
    Voice voice;
    int64_t start;
};

// Gain of the ducked voices, following the last kick.
class Ducker {
public:
    explicit Ducker(const std::vector<Note>& notes)
    {
        for (const Note& n : notes)
            if (n.instrument == Instrument::Kick) kicks.push_back(&n);
    }

    void Fill(int64_t first, int32_t frames, float* gain)
    {
        const float attackFrames = kDuckAttack * static_cast<float>(kSampleRate);
        const float release = DecayFactor(kDuckRelease);
        for (int32_t i = 0; i < frames; ++i) {
            const int64_t f = first + i;
            while (next < kicks.size() && kicks[next]->start <= f) {
                // A new kick ducks from wherever the last one has got to: the gain never jumps.
                from = reduction;
                target = kDuckDepth * std::min(1.0f, kicks[next]->velocity);
                since = 0;
                ++next;
            }
            if (since >= 0) {
                if (static_cast<float>(since) < attackFrames)
                    reduction = from + (target - from) * static_cast<float>(since) / attackFrames;
                else
                    reduction *= release;
                ++since;
            }
            gain[i] = 1.0f - reduction;
        }
    }

private:
    std::vector<const Note*> kicks;
    size_t next = 0;
    int64_t since = -1;   // frames since the last kick; -1 before the first
    float from = 0.0f;    // reduction when the last kick came
    float target = 0.0f;  // full reduction for the last kick
    float reduction = 0.0f;
};

void Master(std::vector<float>& left, std::vector<float>& right, const MixSettings& settings, std::vector<int16_t>& pcm)
{
    const size_t frames = left.size();
    // Sine drums leave a little offset behind: block everything below the audible range.
    OnePole dcL, dcR;
    dcL.Set(kLowestHz);
    dcR.Set(kLowestHz);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = dcL.High(left[i]);
        right[i] = dcR.High(right[i]);
    }
    if (settings.fadeStart >= 0 && settings.fadeStart < settings.frames) {
        const double span = static_cast<double>(settings.frames - settings.fadeStart);
        for (size_t i = static_cast<size_t>(settings.fadeStart); i < frames; ++i) {
            const double x = 1.0 - static_cast<double>(static_cast<int64_t>(i) - settings.fadeStart) / span;
            const float g = static_cast<float>(x * x);  // reaches silence with a flat slope
            left[i] *= g;
            right[i] *= g;
        }
    }
    LimitPeaks(left.data(), right.data(), frames, kLimitThreshold, kLimitAttack, kLimitRelease);
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i) peak = std::max(peak, std::max(std::fabs(left[i]), std::fabs(right[i])));
    const float scale = peak > 0.0f ? kPeakLevel / peak : 0.0f;
    pcm.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        pcm[2 * i] = static_cast<int16_t>(std::lround(left[i] * scale * 32767.0f));
        pcm[2 * i + 1] = static_cast<int16_t>(std::lround(right[i] * scale * 32767.0f));
    }
}

}  // namespace

bool MixNotes(const std::vector<Note>& notes, const MixSettings& settings, std::vector<int16_t>& pcm,
              std::string& error)
{
    pcm.clear();
    if (settings.frames <= 0) {
        error = "nothing to render";
        return false;
    }
    for (size_t i = 0; i < notes.size(); ++i) {
        const Note& n = notes[i];
        if (n.start < 0 || n.start >= settings.frames || n.length < 0 || n.instrument >= Instrument::Count ||
            (i > 0 && n.start < notes[i - 1].start)) {
            error = "note " + std::to_string(i) + " is out of order or out of range";
            return false;
        }
    }
    const size_t frames = static_cast<size_t>(settings.frames);
    std::vector<float> left(frames, 0.0f), right(frames, 0.0f);
    float voiceL[kBlock], voiceR[kBlock], duck[kBlock];
    float echoL[kBlock], echoR[kBlock], roomL[kBlock], roomR[kBlock];
    StereoDelay echo(kEchoFrames, kEchoFeedback, kEchoDampingHz);
    Reverb room(kRoomSize, kRoomDamping);
    Ducker ducker(notes);
    std::vector<Playing> playing;
    size_t next = 0;

    for (int64_t first = 0; first < settings.frames; first += kBlock) {
        const int32_t n = static_cast<int32_t>(std::min<int64_t>(kBlock, settings.frames - first));
        ducker.Fill(first, n, duck);
        while (next < notes.size() && notes[next].start < first + n) {
            playing.push_back({Voice(notes[next], VoiceSeed(next)), notes[next].start});
            ++next;
        }
        std::fill(echoL, echoL + n, 0.0f);
        std::fill(echoR, echoR + n, 0.0f);
        std::fill(roomL, roomL + n, 0.0f);
        std::fill(roomR, roomR + n, 0.0f);
        float* outL = left.data() + first;
        float* outR = right.data() + first;
        for (Playing& p : playing) {
            const int32_t offset = static_cast<int32_t>(std::max<int64_t>(0, p.start - first));
            std::fill(voiceL, voiceL + n, 0.0f);
            std::fill(voiceR, voiceR + n, 0.0f);
            p.voice.Render(voiceL + offset, voiceR + offset, n - offset);
            const Route& route = kRoutes[static_cast<int>(p.voice.GetNote().instrument)];
            for (int32_t i = offset; i < n; ++i) {
                const float g = route.ducked ? route.gain * duck[i] : route.gain;
                const float l = voiceL[i] * g, r = voiceR[i] * g;
                outL[i] += l;
                outR[i] += r;
                echoL[i] += l * route.echo;
                echoR[i] += r * route.echo;
                roomL[i] += l * route.room;
                roomR[i] += r * route.room;
            }
        }
        playing.erase(std::remove_if(playing.begin(), playing.end(), [](const Playing& p) { return p.voice.Done(); }),
                      playing.end());
        echo.Process(echoL, echoR, static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            outL[i] += echoL[i];
            outR[i] += echoR[i];
            roomL[i] += kEchoIntoRoom * echoL[i];
            roomR[i] += kEchoIntoRoom * echoR[i];
        }
        room.Process(roomL, roomR, static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            outL[i] += roomL[i];
            outR[i] += roomR[i];
        }
    }
    Master(left, right, settings, pcm);
    return true;
}

}  // namespace music
