// Helpers of the sound tests.
#include "SoundTestSupport.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <lame/lame.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs code in a separate process, restricts what that process may do, and makes and measures test
// tones. The child runner forks, sends the child's stderr through a pipe and returns the exit
// code; the memory file filter and the noexec mount are meant to be called inside such a child,
// because they change the calling process for good. The encoder and the measurement are two ends
// of one check: a tone of known pitch and length goes in, and both are read back from the decoded
// samples.
int InChild(const std::function<int()>& body, std::string& errorOutput)
{
    errorOutput.clear();
    int ends[2];
    if (pipe(ends) != 0) return -1;
    // Empties the stdio buffers before the fork; otherwise the child would inherit pending output
    // and print it a second time.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(ends[0]);
        close(ends[1]);
        return -1;
    }
    if (child == 0) {
        close(ends[0]);
        dup2(ends[1], 2);
        const int result = body();
        std::fflush(nullptr);
        // Leaves without running destructors or exit handlers, so the child does not delete
        // scratch directories the parent still uses.
        _exit(result & 0xFF);
    }
    // The parent must drop its own write end, or the read below would never see the end of the
    // pipe.
    close(ends[1]);
    char chunk[4096];
    ssize_t got;
    // Drained before waiting for the child: a child that filled the pipe would block and never
    // exit. An interrupted read is tried again.
    while ((got = read(ends[0], chunk, sizeof chunk)) > 0 || (got < 0 && errno == EINTR))
        errorOutput.append(chunk, got > 0 ? static_cast<size_t>(got) : 0);
    close(ends[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool RefuseMemoryFiles()
{
#if defined(__x86_64__)
    constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // Jump counts are relative to the next instruction. A foreign architecture falls through to
    // the first allow, since call numbers differ there. On a match the call number is loaded:
    // memfd_create falls into the ENOSYS return, and any other call skips one instruction to the
    // last allow.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_memfd_create, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOSYS & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    // Without the no-new-privileges flag the kernel would refuse the filter to an unprivileged
    // process, so it is set first.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool MountNoExec(const std::string& folder)
{
    // The mounts are made private before the tmpfs is added, which keeps it from spreading to the
    // parent's namespace.
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("tmpfs", folder.c_str(), "tmpfs", MS_NOEXEC | MS_NOSUID | MS_NODEV, "mode=0700") == 0;
}

std::vector<uint8_t> EncodeToneMp3(int32_t rate, int32_t channels, const std::vector<ToneSegment>& segments)
{
    std::vector<int16_t> left;
    // The phase runs on across segments, so a change of frequency causes no jump in the wave.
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
    if (lame_init_params(lame) < 0) throw std::runtime_error("LAME refuses the parameters");
    // LAME's worst case is 1.25 bytes a sample plus 7200, with another 7200 for the flush: 66150
    // samples give 82687 + 14400 = 97087 bytes.
    std::vector<uint8_t> mp3(left.size() * 5 / 4 + 7200 * 2);
    int size = lame_encode_buffer(lame, left.data(), left.data(), static_cast<int>(left.size()), mp3.data(),
                                  static_cast<int>(mp3.size()));
    size += lame_encode_flush(lame, mp3.data() + size, static_cast<int>(mp3.size()) - size);
    mp3.resize(static_cast<size_t>(size));
    uint8_t tag[2880];
    size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof tag);  // replaces the placeholder first frame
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
            if (!found) measure.firstLoudFrame = i;
            measure.lastLoudFrame = i;
            found = true;
        }
    }
    if (!found) return measure;
    size_t crossings = 0;
    size_t firstCrossing = 0, lastCrossing = 0;
    size_t quietRun = 0;
    // Steps through the left channel, at every second sample, within the loud part, so silence at
    // either end affects neither pitch nor quiet run.
    for (size_t i = measure.firstLoudFrame + 1; i <= measure.lastLoudFrame; ++i) {
        int16_t before = samples[(i - 1) * 2], now = samples[i * 2];
        if ((before < 0) != (now < 0)) {
            if (crossings == 0) firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
        quietRun = std::abs(now) < 8 ? quietRun + 1 : 0;
        measure.longestQuietRun = std::max(measure.longestQuietRun, quietRun);
    }
    if (crossings > 1)  // two crossings a period
        measure.frequency = (crossings - 1) / 2.0 * rate / double(lastCrossing - firstCrossing);
    return measure;
}
