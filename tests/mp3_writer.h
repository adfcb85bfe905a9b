// Writes small MP3 files for tests: a sine tone of a given length, rate and channel count,
// encoded with LAME, with the LAME header frame filled in so the decoder knows the exact length.
#pragma once

#include <lame/lame.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// Encodes a sine at tone_hz on the first channel and at twice that on the second, at 64 kbit/s,
// then overwrites the start of the file with the LAME tag frame; any encoder or file-open failure
// returns false after closing the encoder.
inline bool write_tone_mp3(const std::string& path, double seconds, int rate, int channels,
                           double tone_hz = 440.0) {
    lame_t lame = lame_init();
    if (!lame) return false;
    lame_set_in_samplerate(lame, rate);
    lame_set_out_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    // With the tag enabled LAME reserves a first frame for it, which is rewritten after encoding.
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    // Sample frames per channel, rounded: 0.5 s at 44100 Hz gives 22050.
    const int frames = int(std::lround(seconds * rate));
    std::vector<short> pcm(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            pcm[size_t(i) * channels + c] =
                short(8000.0 * std::sin(2.0 * M_PI * tone_hz * (c + 1) * i / rate));

    // Sized from LAME's worst-case bound of 1.25 samples + 7200 bytes, doubled, with extra room
    // left for the flush.
    std::vector<unsigned char> out(size_t(1.25 * frames + 7200) * 2 + 16384);
    int n = channels == 1
                ? lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(), int(out.size()))
                : lame_encode_buffer_interleaved(lame, pcm.data(), frames, out.data(), int(out.size()));
    if (n < 0) {
        lame_close(lame);
        return false;
    }
    const int m = lame_encode_flush(lame, out.data() + n, int(out.size()) - n);
    if (m < 0) {
        lame_close(lame);
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        lame_close(lame);
        return false;
    }
    std::fwrite(out.data(), 1, size_t(n + m), f);
    unsigned char tag[8192];
    const size_t tag_size = lame_get_lametag_frame(lame, tag, sizeof tag);
    // A tag larger than the buffer cannot be trusted as written, so the file then keeps its
    // placeholder frame.
    if (tag_size > 0 && tag_size <= sizeof tag) {
        std::fseek(f, 0, SEEK_SET);
        std::fwrite(tag, 1, tag_size, f);
    }
    std::fclose(f);
    lame_close(lame);
    return true;
}
