// MP3 decoding over libmpg123, reading through a callback so any source streams without a copy.
#include "soundlib/Mp3Decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mpg123.h>

namespace {

// source is the address of the decoder's own source member, handed to mpg123_open_handle in Open;
// a return of 0 tells mpg123 that the bytes are at an end.
mpg123_ssize_t ReadSource(void* source, void* buffer, size_t capacity)
{
    return static_cast<mpg123_ssize_t>(
        (*static_cast<Mp3Decoder::Source*>(source))(static_cast<uint8_t*>(buffer), capacity));
}

off_t NoSeek(void*, off_t, int)
{
    return -1;  // the source streams forward only
}

}  // namespace

Mp3Decoder::~Mp3Decoder()
{
    Close();
}

bool Mp3Decoder::Open(Source newSource, int32_t rate)
{
    Close();
    errorText.clear();
#if MPG123_API_VERSION < 46
    // Library versions below API 46 need this call before mpg123_new; later ones do without it.
    mpg123_init();
#endif
    int error = MPG123_OK;
    handle = mpg123_new(nullptr, &error);
    if (handle == nullptr) {
        errorText = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(error);
        return false;
    }
    // Moved into the member before opening, because mpg123 keeps the member's address and reads
    // through it long after Open has returned.
    source = std::move(newSource);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    int channels = 0;
    int encoding = 0;
    long actualRate = 0;
    if (mpg123_format(handle, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_replace_reader_handle(handle, ReadSource, NoSeek, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, &source) != MPG123_OK ||
        mpg123_getformat(handle, &actualRate, &channels, &encoding) != MPG123_OK) {
        // The text comes from the handle, so it is fetched before Close deletes it.
        errorText = std::string("not an MP3 stream: ") + mpg123_strerror(handle);
        Close();
        return false;
    }
    if (actualRate != rate || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
        errorText = "the MP3 stream cannot be converted to " + std::to_string(rate) + " Hz stereo";
        Close();
        return false;
    }
    return true;
}

size_t Mp3Decoder::Read(int16_t* samples, size_t frameCount)
{
    size_t frames = 0;
    while (handle != nullptr && !ended && frames < frameCount) {
        size_t done = 0;
        // Each pass continues where the last stopped: with 2048 frames wanted and 500 done, it
        // writes at samples + 1000 and asks for 1548 * 4 = 6192 bytes. Frames are counted before
        // the result is looked at, since the last call may still deliver some.
        int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(samples + frames * 2),
                                 (frameCount - frames) * 4, &done);
        frames += done / 4;
        if (result == MPG123_DONE) {
            ended = true;
        } else if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            errorText = std::string("MP3 decoding failed: ") + mpg123_strerror(handle);
            ended = true;
        }
    }
    return frames;
}

uint64_t Mp3Decoder::Skip(uint64_t frameCount)
{
    int16_t scratch[4096 * 2];
    uint64_t skipped = 0;
    // Decodes into scratch because the source cannot seek: 10000 frames go as 4096, 4096 and 1808.
    // A short read means the stream has ended.
    while (skipped < frameCount) {
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(frameCount - skipped, 4096));
        size_t got = Read(scratch, chunk);
        skipped += got;
        if (got < chunk) break;
    }
    return skipped;
}

void Mp3Decoder::Close()
{
    if (handle != nullptr) {
        mpg123_close(handle);
        mpg123_delete(handle);
        handle = nullptr;
    }
    // Released only after mpg123 is done with it; this also frees what the source holds, such as
    // an open file. errorText stays, so Open can set it and then call Close.
    source = nullptr;
    ended = false;
}

Mp3Decoder::Source MemorySource(const uint8_t* data, size_t size)
{
    // Shared, so copies of the returned function advance one common position.
    auto position = std::make_shared<size_t>(0);
    return [data, size, position](uint8_t* buffer, size_t capacity) {
        size_t count = std::min(capacity, size - *position);
        if (count > 0) std::memcpy(buffer, data + *position, count);
        *position += count;
        return count;
    };
}
