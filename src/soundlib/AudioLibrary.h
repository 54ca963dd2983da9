/* The calls of the audio library the program carries: their C declarations and pointer types. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define AUDIO_DEVICE_DEFAULT (-1) /* the default output device */
#define AUDIO_DEVICE_SILENT (-2)  /* no output: every call works and nothing is heard */
#define AUDIO_DEVICE_PULLED (-3)  /* no output device: the caller takes the mixed frames with AudioLibraryPull */

/* Opens a device for output at frequency Hz, stereo 16-bit. Non-zero when the device is ready. */
typedef int32_t (*AudioInitFn)(int32_t device, uint32_t frequency, uint32_t flags, void* window);
/* A stream over an MP3 file: memory 0 = file is a path, otherwise a pointer to length bytes.
   offset skips bytes at the start of the file; length 0 = to its end. 0 when it is no MP3 stream. */
typedef uint32_t (*AudioStreamCreateFileFn)(int32_t memory, const void* file, uint32_t offset, uint32_t length,
                                            uint32_t flags);
/* Starts the output (silence until a stream plays). Non-zero on success. */
typedef int32_t (*AudioStartFn)(void);
/* Plays the stream now, from its beginning or from the position set last; flush and flags are ignored. */
typedef int32_t (*AudioStreamPlayFn)(uint32_t stream, int32_t flush, uint32_t flags);
/* Moves a stream to a byte position of its decoded 16-bit stereo samples (4 bytes a frame). */
typedef int32_t (*AudioChannelSetPositionFn)(uint32_t stream, uint64_t position);
/* Stops the output, releases every stream and the device. */
typedef int32_t (*AudioFreeFn)(void);
/* On the pulled device, from one thread: mixes the next frameCount stereo frames into samples, as a device's
   output would take them. wait 0 takes what the decoders have ready, like a device running in real time (the
   rest is silence, and the streams skip what they missed so they stay in step with the frames taken); wait
   non-zero waits for the decoders first. Returns the most frames any playing stream delivered. */
typedef uint32_t (*AudioLibraryPullFn)(int16_t* samples, uint32_t frameCount, int32_t wait);

#ifndef AUDIO_LIBRARY_EXPORT
#define AUDIO_LIBRARY_EXPORT
#endif

AUDIO_LIBRARY_EXPORT int32_t BASS_Init(int32_t device, uint32_t frequency, uint32_t flags, void* window);
AUDIO_LIBRARY_EXPORT uint32_t BASS_StreamCreateFile(int32_t memory, const void* file, uint32_t offset, uint32_t length,
                                                    uint32_t flags);
AUDIO_LIBRARY_EXPORT int32_t BASS_Start(void);
AUDIO_LIBRARY_EXPORT int32_t BASS_StreamPlay(uint32_t stream, int32_t flush, uint32_t flags);
AUDIO_LIBRARY_EXPORT int32_t BASS_ChannelSetPosition(uint32_t stream, uint64_t position);
AUDIO_LIBRARY_EXPORT int32_t BASS_Free(void);
AUDIO_LIBRARY_EXPORT uint32_t AudioLibraryPull(int16_t* samples, uint32_t frameCount, int32_t wait);

#ifdef __cplusplus
}
#endif
