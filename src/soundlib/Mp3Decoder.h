// Streaming MP3 decoding to interleaved stereo 16-bit samples at a chosen rate, from any byte source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct mpg123_handle_struct;

class Mp3Decoder {
public:
    // Fills buffer with up to capacity bytes of the MP3 file; returns the count, 0 at its end.
    using Source = std::function<size_t(uint8_t* buffer, size_t capacity)>;

    Mp3Decoder() = default;
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Starts decoding: reads up to the first frame and checks that it converts to stereo at rate.
    // False with errorText set when the bytes are no MP3 stream.
    bool Open(Source source, int32_t rate);

    // Decodes up to frameCount stereo frames (2 samples each) into samples. Returns the frames
    // written: fewer only at the end of the stream, 0 after it. errorText is set when decoding broke off.
    size_t Read(int16_t* samples, size_t frameCount);

    // Decodes and drops frameCount frames; the count actually skipped.
    uint64_t Skip(uint64_t frameCount);

    void Close();

    std::string errorText;

private:
    mpg123_handle_struct* handle = nullptr;
    Source source;
    bool ended = false;
};

// A source reading a block of memory the caller keeps alive.
Mp3Decoder::Source MemorySource(const uint8_t* data, size_t size);
