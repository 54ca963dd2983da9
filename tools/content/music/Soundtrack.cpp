// The show's soundtrack, composed by our own synthesizer: rendered to 44100 Hz stereo and encoded as MP3.
#include "Soundtrack.h"

#include "Mixer.h"
#include "Score.h"

#include "storage/ReplaceFile.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>
#include <memory>

// Runs the soundtrack from written notes to finished bytes: RenderSoundtrackPcm reads the score
// into notes and mixes them to interleaved stereo samples, and EncodeMp3 turns such samples into
// MP3. ComposeSoundtrackMp3 chains the two, and the short-circuit && keeps the encoder from
// running after a failed render. WriteWavFile stores the same sample layout uncompressed. Nothing
// is kept between calls: data passes through the vectors, and a failing step returns false with a
// text in error.
bool ComposeSoundtrackMp3(std::vector<uint8_t>& mp3, std::string& error)
{
    std::vector<int16_t> pcm;
    return music::RenderSoundtrackPcm(pcm, error) && music::EncodeMp3(pcm, music::kSoundtrackKbps, mp3, error);
}

namespace music {

bool RenderSoundtrackPcm(std::vector<int16_t>& pcm, std::string& error)
{
    std::vector<Note> notes;
    if (!ComposeScore(notes, error)) {
        error = "score: " + error;
        return false;
    }
    MixSettings settings;
    settings.frames = kScoreFrames;
    // Seconds to frames: 359.0 * 44100 = 15831900, counted from the start of the show.
    settings.fadeStart = static_cast<int64_t>(kFadeStartSeconds * kSoundtrackRate);
    return MixNotes(notes, settings, pcm, error);
}

bool EncodeMp3(const std::vector<int16_t>& pcm, int32_t kbps, std::vector<uint8_t>& mp3, std::string& error)
{
    mp3.clear();
    if (pcm.empty() || pcm.size() % 2 != 0) {
        error = "mp3: no stereo frames to encode";
        return false;
    }
    // lame_close is the deleter, so every return below frees the encoder.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        error = "mp3: cannot start the encoder";
        return false;
    }
    lame_set_in_samplerate(lame.get(), kSoundtrackRate);
    lame_set_out_samplerate(lame.get(), kSoundtrackRate);
    lame_set_num_channels(lame.get(), 2);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), kbps);
    lame_set_quality(lame.get(), 3);
    lame_set_bWriteVbrTag(lame.get(), 1);  // the info frame carries delay and padding
    lame_set_write_id3tag_automatic(lame.get(), 0);
    // The settings above are applied here, so this call must follow all of them and precede the
    // first encoded sample.
    if (lame_init_params(lame.get()) < 0) {
        error = "mp3: the encoder refuses " + std::to_string(kbps) + " kbit/s";
        return false;
    }

    const size_t frames = pcm.size() / 2;
    const size_t chunk = 1152 * 32;
    std::vector<short> in(chunk * 2);
    // Room for the worst case of one chunk: a quarter more bytes than frames, plus 7200. For 36864
    // frames that is 53280 bytes; a larger chunk needs a larger buffer.
    std::vector<unsigned char> out(chunk + chunk / 4 + 7200);
    for (size_t first = 0; first < frames; first += chunk) {
        const size_t n = std::min(chunk, frames - first);
        std::copy(pcm.begin() + static_cast<std::ptrdiff_t>(2 * first),
                  pcm.begin() + static_cast<std::ptrdiff_t>(2 * (first + n)), in.begin());
        const int written = lame_encode_buffer_interleaved(lame.get(), in.data(), static_cast<int>(n), out.data(),
                                                           static_cast<int>(out.size()));
        if (written < 0) {
            error = "mp3: encoding failed (" + std::to_string(written) + ")";
            return false;
        }
        mp3.insert(mp3.end(), out.begin(), out.begin() + written);
    }
    // The encoder holds samples back until it has whole frames, so without the flush the end of
    // the music would be missing.
    const int flushed = lame_encode_flush(lame.get(), out.data(), static_cast<int>(out.size()));
    if (flushed < 0) {
        error = "mp3: flushing the encoder failed";
        return false;
    }
    mp3.insert(mp3.end(), out.begin(), out.begin() + flushed);

    // The first frame written was a placeholder for the info tag; now that the stream is complete
    // the encoder can fill it in.
    unsigned char tag[2880];
    const size_t tagSize = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    // A size above the buffer's means the tag did not fit, and one above mp3's would make the copy
    // below overrun.
    if (tagSize == 0 || tagSize > sizeof tag || tagSize > mp3.size()) {
        error = "mp3: no info tag";
        return false;
    }
    std::copy(tag, tag + tagSize, mp3.begin());
    return true;
}

namespace {

// Writes the lowest byte first whatever the machine's byte order: 44100 in 4 bytes becomes 44 AC
// 00 00.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool WriteWavFile(const std::string& path, const std::vector<int16_t>& pcm, std::string& error)
{
    const uint64_t dataBytes = static_cast<uint64_t>(pcm.size()) * 2;
    // The RIFF size field has 32 bits and counts 36 header bytes plus the samples. One frame gives
    // 4 data bytes, a field of 40 and a file of 48 bytes.
    if (dataBytes > 0xFFFFFFFFull - 36) {
        error = "wav: too long for a WAV file";
        return false;
    }
    std::vector<uint8_t> header;
    header.insert(header.end(), {'R', 'I', 'F', 'F'});
    PutLe(header, static_cast<uint32_t>(36 + dataBytes), 4);
    header.insert(header.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(header, 16, 4);  // format chunk size
    PutLe(header, 1, 2);   // PCM
    PutLe(header, 2, 2);   // channels
    PutLe(header, kSoundtrackRate, 4);
    PutLe(header, kSoundtrackRate * 4, 4);  // bytes per second
    PutLe(header, 4, 2);                    // bytes per frame
    PutLe(header, 16, 2);                   // bits per sample
    header.insert(header.end(), {'d', 'a', 't', 'a'});
    PutLe(header, static_cast<uint32_t>(dataBytes), 4);

    std::vector<uint8_t> bytes = header;
    bytes.reserve(header.size() + static_cast<size_t>(dataBytes));
    for (int16_t s : pcm) PutLe(bytes, static_cast<uint16_t>(s), 2);
    return WriteBytesReplacing(path, bytes, error);
}

}  // namespace music
