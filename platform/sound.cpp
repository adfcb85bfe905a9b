#include "platform/sound.h"

#include <SDL2/SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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
    std::string init_problem;  // why the last sound_init failed, in SDL's words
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

// One MPEG audio frame header: what must stay the same from frame to frame of one stream, and
// the frame's length in bytes, header included.
struct mpeg_frame {
    int version = 0;   // header bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    int layer = 0;     // 1, 2 or 3
    int rate = 0;      // Hz
    int channels = 0;  // 1 or 2
    size_t length = 0;
};

// Reads the 4-byte header at p; false for anything that is not a header with a fixed bit rate.
bool mpeg_frame_parse(const uint8_t* p, mpeg_frame& f) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
    const int version = (p[1] >> 3) & 3;
    const int layer_bits = (p[1] >> 1) & 3;
    const int bitrate_index = p[2] >> 4;
    const int rate_index = (p[2] >> 2) & 3;
    const int padding = (p[2] >> 1) & 1;
    if (version == 1 || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
        return false;
    static const int kbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int mpeg1_rates[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    f.version = version;
    f.layer = 4 - layer_bits;
    f.rate = mpeg1_rates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    f.channels = (p[3] >> 6) == 3 ? 1 : 2;
    const int bitrate = kbps[mpeg1 ? 0 : 1][f.layer - 1][bitrate_index] * 1000;
    if (f.layer == 1) f.length = size_t((12 * bitrate / f.rate + padding) * 4);
    else if (f.layer == 3 && !mpeg1) f.length = size_t(72 * bitrate / f.rate + padding);
    else f.length = size_t(144 * bitrate / f.rate + padding);
    return true;
}

// Whether a frame of the same stream as `first` starts at `at`, and its length.
bool same_stream_frame(const uint8_t* data, size_t size, size_t at, const mpeg_frame& first, mpeg_frame& f) {
    return at + 4 <= size && mpeg_frame_parse(data + at, f) && f.version == first.version &&
           f.layer == first.layer && f.rate == first.rate && f.channels == first.channels;
}

// Where the audio frames of a file end. Tag writers and downloads leave data after the last
// frame (an ID3v1 or APE tag, a partial download's padding), and libmpg123 searches such data for
// something that looks like a frame and decodes noise, or a change of format, from it. Walks the
// frames from the first (after an ID3v2 tag) while each header matches the first frame's
// version, layer, rate and channels. Returns false when that does not find a clean end: the file
// does not start with a frame, or the stream goes on after a damaged stretch (three frames in a
// row further on), or more is left than was walked; the decoder then gets the whole file and
// resynchronises as it can. Else `end` is the byte after the last whole frame and `missing` how
// many bytes short of its length a matching frame there is (a file cut short), 0 when none is.
bool mp3_frames_end(const uint8_t* data, size_t size, size_t& end, size_t& missing) {
    size_t at = 0;
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0) {
        const size_t tag = (size_t(data[6] & 0x7F) << 21) | (size_t(data[7] & 0x7F) << 14) |
                           (size_t(data[8] & 0x7F) << 7) | size_t(data[9] & 0x7F);
        at = 10 + tag + ((data[5] & 0x10) ? 10 : 0);
    }
    const size_t start = at;
    mpeg_frame first;
    if (at + 4 > size || !mpeg_frame_parse(data + at, first)) return false;
    missing = 0;
    for (mpeg_frame f; same_stream_frame(data, size, at, first, f); at += f.length) {
        if (f.length > size - at) {
            missing = f.length - (size - at);
            break;
        }
    }
    end = at;
    if (missing > 0) return true;
    if (size - end > end - start) return false;
    for (size_t p = end + 1; p + 4 <= size; ++p) {
        mpeg_frame a, b, c;
        if (same_stream_frame(data, size, p, first, a) && same_stream_frame(data, size, p + a.length, first, b) &&
            same_stream_frame(data, size, p + a.length + b.length, first, c))
            return false;
    }
    return true;
}

// libmpg123 reads the file image through these, as it would read a file.
struct memory_file {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
};

mpg123_ssize_t memory_read(void* handle, void* buffer, size_t bytes) {
    auto* f = static_cast<memory_file*>(handle);
    const size_t n = std::min(bytes, f->size - f->at);
    std::memcpy(buffer, f->data + f->at, n);
    f->at += n;
    return mpg123_ssize_t(n);
}

off_t memory_seek(void* handle, off_t offset, int whence) {
    auto* f = static_cast<memory_file*>(handle);
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(f->at) : off_t(f->size);
    const off_t to = base + offset;
    if (to < 0 || to > off_t(f->size)) return -1;
    f->at = size_t(to);
    return to;
}

// What the data after the last frame is, for the note.
std::string trailing_text(const uint8_t* rest, size_t bytes) {
    std::string what = std::to_string(bytes) + " bytes after the last MP3 frame";
    if (bytes == 128 && std::memcmp(rest, "TAG", 3) == 0) return what + " (an ID3v1 tag) are left out";
    if (bytes >= 8 && std::memcmp(rest, "APETAGEX", 8) == 0) return what + " (an APE tag) are left out";
    return what + " are not audio and are left out";
}

// libmpg123 reports an empty or garbage file as a finished stream rather than as an error, so
// the caller checks that some audio came out and that it is as long as the stream says.
std::unique_ptr<sound_sample> decode_mp3(const uint8_t* data, size_t size, std::string& problem,
                                         std::string& note) {
    problem.clear();
    note.clear();
    size_t end = size, missing = 0;
    if (mp3_frames_end(data, size, end, missing)) {
        if (missing > 0) {
            problem = "cut short: its last frame lacks " + std::to_string(missing) + " of its bytes";
            return nullptr;
        }
        if (end < size) note = trailing_text(data + end, size - end);
    }
    if (!g_sound.mpg123_ready) {
        if (mpg123_init() != MPG123_OK) {
            problem = "the MP3 decoder could not start";
            return nullptr;
        }
        g_sound.mpg123_ready = true;
    }
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        problem = std::string("the MP3 decoder could not start: ") + mpg123_plain_strerror(err);
        return nullptr;
    }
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
    memory_file file{data, end, 0};
    if (mpg123_replace_reader_handle(mh, memory_read, memory_seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &file) != MPG123_OK) {
        problem = std::string("not an MP3 file: ") + mpg123_strerror(mh);
        return nullptr;
    }

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
        problem = std::string("not an MP3 file: ") + mpg123_strerror(mh);
        return nullptr;
    }
    if (encoding != MPG123_ENC_SIGNED_16 || (channels != 1 && channels != 2) || rate <= 0) {
        problem = "not a mono or stereo MP3 that decodes to 16 bits";
        return nullptr;
    }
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
            if (r2 != rate || c2 != channels || e2 != encoding) {
                problem = "damaged: its format changes after " +
                          std::to_string(sample->data.size() / size_t(channels)) + " frames";
                return nullptr;
            }
            continue;
        }
        if (r != MPG123_OK) {
            problem = std::string("damaged: ") + mpg123_strerror(mh);
            return nullptr;
        }
    }
    const size_t frames = sample->data.size() / size_t(channels);
    if (frames == 0) {
        problem = "not an MP3 file: no audio frame decodes";
        return nullptr;
    }
    if (frames > UINT32_MAX) {
        problem = "too long to play";
        return nullptr;
    }
    // A file cut short decodes fewer frames than its header announces; allow one MP3 frame
    // (1152 frames) for the estimate of a stream without a length header.
    if (expected > 0 && off_t(frames) + 1152 < expected) {
        problem = "cut short: " + std::to_string(frames) + " of the " + std::to_string(expected) +
                  " frames it announces decode";
        return nullptr;
    }
    sample->data.resize(frames * size_t(channels));
    sample->frames = uint32_t(frames);
    return sample;
}

}  // namespace

bool sound_init(int mixing_rate, int channel_count, int flags) {
    if (g_sound.device) return true;
    if (mixing_rate <= 0 || channel_count <= 0) return false;
    g_sound.init_problem.clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        g_sound.init_problem = SDL_GetError();
        return false;
    }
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
        g_sound.init_problem = SDL_GetError();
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

sound_sample* sound_sample_decode(const uint8_t* data, size_t size, std::string& problem,
                                  std::string& note) {
    auto sample = decode_mp3(data, size, problem, note);
    if (!sample) return nullptr;
    g_sound.samples.push_back(std::move(sample));
    return g_sound.samples.back().get();
}

const char* sound_init_problem() {
    return g_sound.init_problem.empty() ? "no reason given" : g_sound.init_problem.c_str();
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
