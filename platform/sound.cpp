#include "platform/sound.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

struct sound_sample {
    std::vector<int16_t> data;  // interleaved frames
    int channels = 1;           // 1 or 2
    int rate = 44100;           // Hz
    uint32_t frames = 0;
    uint32_t mode = sound_loop_off;
};

namespace {

// Positions are kept in 32.32 fixed point so that a sample at another rate than the device can
// be stepped through at a fractional speed.
struct channel_state {
    sound_sample* sample = nullptr;  // the sample last played here
    bool playing = false;
    uint64_t position = 0;           // frames << 32
    uint64_t step = 0;               // frames << 32 per device frame
    int volume = 255;
};

// All fields but the sample list are shared with the audio callback: touch them only under the
// device lock (or before the device runs).
struct sound_state {
    SDL_AudioDeviceID device = 0;
    int mixing_rate = 44100;
    int channel_count = 0;
    channel_state channels[sound_channel_count_max];
    std::vector<std::unique_ptr<sound_sample>> samples;  // owned until sound_close
    std::vector<int32_t> mix;                            // scratch for the callback
    bool mpg123_ready = false;
};

sound_state g_sound;

struct device_lock {
    device_lock() {
        if (g_sound.device) SDL_LockAudioDevice(g_sound.device);
    }
    ~device_lock() {
        if (g_sound.device) SDL_UnlockAudioDevice(g_sound.device);
    }
};

bool channel_valid(int channel) { return channel >= 0 && channel < g_sound.channel_count; }

// One frame of the sample at a fractional position, linearly interpolated, left and right.
void sample_frame_at(const sound_sample& s, uint64_t position, int32_t& left, int32_t& right) {
    const uint32_t i = uint32_t(position >> 32);
    const int32_t frac = int32_t((position >> 16) & 0xFFFF);
    const uint32_t j = (i + 1 < s.frames) ? i + 1 : (s.mode == sound_loop_normal ? 0 : i);
    if (s.channels == 2) {
        const int32_t l0 = s.data[2 * i], l1 = s.data[2 * j];
        const int32_t r0 = s.data[2 * i + 1], r1 = s.data[2 * j + 1];
        left = l0 + (((l1 - l0) * frac) >> 16);
        right = r0 + (((r1 - r0) * frac) >> 16);
    } else {
        const int32_t m0 = s.data[i], m1 = s.data[j];
        left = right = m0 + (((m1 - m0) * frac) >> 16);
    }
}

// Runs on SDL's audio thread with the device lock held: mixes every playing channel and advances
// its position by the frames handed to the device.
void mix_callback(void*, Uint8* stream, int byte_count) {
    const int frames = byte_count / int(2 * sizeof(int16_t));
    auto& mix = g_sound.mix;
    mix.assign(size_t(frames) * 2, 0);
    for (int c = 0; c < g_sound.channel_count; ++c) {
        channel_state& ch = g_sound.channels[c];
        if (!ch.playing || !ch.sample || ch.sample->frames == 0) continue;
        const sound_sample& s = *ch.sample;
        const uint64_t end = uint64_t(s.frames) << 32;
        for (int f = 0; f < frames; ++f) {
            if (ch.position >= end) {
                if (s.mode == sound_loop_normal) {
                    ch.position %= end;
                } else {
                    ch.position = end;
                    ch.playing = false;
                    break;
                }
            }
            int32_t left, right;
            sample_frame_at(s, ch.position, left, right);
            mix[2 * f] += left * ch.volume / 255;
            mix[2 * f + 1] += right * ch.volume / 255;
            ch.position += ch.step;
        }
        // A sample that ends exactly at the end of this buffer stops now, not one buffer later.
        if (ch.playing && ch.position >= end && s.mode != sound_loop_normal) {
            ch.position = end;
            ch.playing = false;
        }
    }
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < mix.size(); ++i) out[i] = int16_t(std::clamp(mix[i], -32768, 32767));
}

// libmpg123 reports an empty or garbage file as a finished stream rather than as an error, so
// the caller checks that some audio came out and that it is as long as the stream says.
std::unique_ptr<sound_sample> decode_mp3(const char* file_name) {
    if (!g_sound.mpg123_ready) {
        if (mpg123_init() != MPG123_OK) return nullptr;
        g_sound.mpg123_ready = true;
    }
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return nullptr;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> handle(mh, [](mpg123_handle* h) {
        mpg123_close(h);
        mpg123_delete(h);
    });
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, file_name) != MPG123_OK) return nullptr;

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) return nullptr;
    if (encoding != MPG123_ENC_SIGNED_16 || (channels != 1 && channels != 2) || rate <= 0)
        return nullptr;
    const off_t expected = mpg123_length(mh);  // frames, from the stream's header or its size

    auto sample = std::make_unique<sound_sample>();
    sample->channels = channels;
    sample->rate = int(rate);
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        const size_t values = done / sizeof(int16_t);
        const size_t old = sample->data.size();
        sample->data.resize(old + values);
        std::memcpy(sample->data.data() + old, buffer.data(), values * sizeof(int16_t));
        if (r == MPG123_DONE) break;
        if (r == MPG123_NEW_FORMAT) {
            long r2 = 0;
            int c2 = 0, e2 = 0;
            mpg123_getformat(mh, &r2, &c2, &e2);
            if (r2 != rate || c2 != channels || e2 != encoding) return nullptr;
            continue;
        }
        if (r != MPG123_OK) return nullptr;
    }
    const size_t frames = sample->data.size() / size_t(channels);
    if (frames == 0 || frames > UINT32_MAX) return nullptr;
    // A file cut short decodes fewer frames than its header announces; allow one MP3 frame
    // (1152 frames) for the estimate of a stream without a length header.
    if (expected > 0 && off_t(frames) + 1152 < expected) return nullptr;
    sample->data.resize(frames * size_t(channels));
    sample->frames = uint32_t(frames);
    return sample;
}

}  // namespace

bool sound_init(int mixing_rate, int channel_count, int flags) {
    if (g_sound.device) return true;
    if (mixing_rate <= 0 || channel_count <= 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = mixing_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = mix_callback;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device wants, so the callback always sees this format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // A program that returns from main with sound playing must stop the device before the
    // samples the callback reads are destroyed with the other statics.
    static bool exit_hook = false;
    if (!exit_hook) exit_hook = std::atexit(sound_close) == 0;
    g_sound.device = device;
    g_sound.mixing_rate = mixing_rate;
    g_sound.channel_count = std::min(channel_count, sound_channel_count_max);
    for (auto& ch : g_sound.channels) ch = channel_state{};
    SDL_PauseAudioDevice(device, 0);
    return true;
}

sound_sample* sound_sample_load(int, const char* file_name, uint32_t, int, int) {
    if (!file_name) return nullptr;
    auto sample = decode_mp3(file_name);
    if (!sample) return nullptr;
    g_sound.samples.push_back(std::move(sample));
    return g_sound.samples.back().get();
}

bool sound_sample_set_mode(sound_sample* sample, uint32_t mode) {
    if (!sample || (mode != sound_loop_off && mode != sound_loop_normal)) return false;
    device_lock lock;
    sample->mode = mode;
    return true;
}

uint32_t sound_sample_get_length(const sound_sample* sample) { return sample ? sample->frames : 0; }

const int16_t* sound_sample_data(const sound_sample* sample, int* channels, int* rate) {
    if (!sample) return nullptr;
    if (channels) *channels = sample->channels;
    if (rate) *rate = sample->rate;
    return sample->data.data();
}

int sound_play(int channel, sound_sample* sample) {
    if (!g_sound.device || !sample) return -1;
    device_lock lock;
    if (channel == sound_free_channel) {
        for (int c = 0; c < g_sound.channel_count; ++c) {
            if (!g_sound.channels[c].playing) {
                channel = c;
                break;
            }
        }
    }
    if (!channel_valid(channel)) return -1;
    channel_state& ch = g_sound.channels[channel];
    ch.sample = sample;
    ch.position = 0;
    ch.step = (uint64_t(sample->rate) << 32) / uint64_t(g_sound.mixing_rate);
    ch.volume = 255;
    ch.playing = true;
    return channel;
}

bool sound_set_position(int channel, uint32_t position) {
    if (!channel_valid(channel)) return false;
    device_lock lock;
    channel_state& ch = g_sound.channels[channel];
    if (!ch.sample) return false;
    const sound_sample& s = *ch.sample;
    if (position >= s.frames) {
        if (s.mode == sound_loop_normal && s.frames > 0) {
            ch.position = uint64_t(position % s.frames) << 32;
            ch.playing = true;
        } else {
            ch.position = uint64_t(s.frames) << 32;
            ch.playing = false;
        }
        return true;
    }
    ch.position = uint64_t(position) << 32;
    ch.playing = true;
    return true;
}

uint32_t sound_get_position(int channel) {
    if (!channel_valid(channel)) return 0;
    device_lock lock;
    return uint32_t(g_sound.channels[channel].position >> 32);
}

int sound_get_frequency(int channel) {
    if (!channel_valid(channel)) return 0;
    device_lock lock;
    const channel_state& ch = g_sound.channels[channel];
    return ch.playing && ch.sample ? ch.sample->rate : 0;
}

bool sound_set_volume(int channel, int volume) {
    if (!g_sound.device) return false;
    volume = std::clamp(volume, 0, 255);
    device_lock lock;
    if (channel == sound_all_channels) {
        for (int c = 0; c < g_sound.channel_count; ++c) g_sound.channels[c].volume = volume;
        return true;
    }
    if (!channel_valid(channel)) return false;
    g_sound.channels[channel].volume = volume;
    return true;
}

int sound_get_volume(int channel) {
    if (!channel_valid(channel)) return 0;
    device_lock lock;
    return g_sound.channels[channel].volume;
}

void sound_pause(bool paused) {
    if (g_sound.device) SDL_PauseAudioDevice(g_sound.device, paused ? 1 : 0);
}

void sound_close() {
    if (g_sound.device) {
        SDL_CloseAudioDevice(g_sound.device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_sound.device = 0;
    g_sound.channel_count = 0;
    for (auto& ch : g_sound.channels) ch = channel_state{};
    g_sound.samples.clear();
}
