// The sound layer: plays whole MP3 files as samples on 32 mixing channels, and reports how far
// each channel has really played. Built on SDL2 audio output and libmpg123 decoding.
//
// Use: sound_init once, sound_sample_decode the file's bytes (read by the caller; the whole file
// is decoded into memory), sound_sample_set_mode for once or loop, sound_play on a free channel
// (the first play after sound_init always lands on channel 0), then query and move the channel by
// its number.
//
// Units: a frame is one sample point of every channel of the file (a stereo frame is two 16-bit
// values). Positions and lengths are counted in frames at the file's own rate, which
// sound_get_frequency reports while the channel plays; the device mixes at the rate given to
// sound_init and steps through each sample at the ratio of the two rates.
//
// The position of a channel counts the frames that the device has consumed: it is advanced by
// the device's mixing callback, under the device lock, so it follows real playback (SDL's dummy
// driver consumes in real time too).
//
// Failures: sound_init returns false when no audio device opens, and sound_init_problem says why;
// an empty, undecodable or truncated MP3 gives a null sample and the reason; data after the last
// frame (a tag, a download's padding) is left out with a note, and the rest plays. Calls on an
// invalid channel or a null sample return false or 0 and change nothing. libmpg123 never prints.
//
// Threads: call from the main thread only. The device callback runs on SDL's audio thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct sound_sample;

constexpr int sound_channel_count_max = 32;
// Channel argument of sound_play: any free channel.
constexpr int sound_free_channel = -1;
// Channel argument of sound_set_volume: every channel.
constexpr int sound_all_channels = -3;
// Sample modes.
constexpr uint32_t sound_loop_off = 1;
constexpr uint32_t sound_loop_normal = 2;

// Opens the output device at mixing_rate with channel_count mixing channels (at most 32).
// flags is accepted for compatibility and ignored: sound always goes on when the window loses
// focus. Returns false if the device cannot be opened.
bool sound_init(int mixing_rate, int channel_count, int flags);

// Why the last sound_init failed, in the audio layer's words ("no reason given" when it gave
// none).
const char* sound_init_problem();

// Decodes a whole MP3 file held in memory (size bytes) into a sample that the layer owns until
// sound_close. Null on failure, with the reason in `problem` ("cut short: ...", "not an MP3 file:
// ..."); `note` is set when data after the last frame was left out ("128 bytes after the last MP3
// frame (an ID3v1 tag) are left out") and empty otherwise.
sound_sample* sound_sample_decode(const uint8_t* data, size_t size, std::string& problem,
                                  std::string& note);
bool sound_sample_set_mode(sound_sample* sample, uint32_t mode);
uint32_t sound_sample_get_length(const sound_sample* sample);
// The decoded audio, for checks and tools: sound_sample_get_length interleaved 16-bit frames;
// the channel count and rate go to the pointers that are not null. Null for a null sample.
const int16_t* sound_sample_data(const sound_sample* sample, int* channels, int* rate);

// Starts the sample from its beginning at full volume on the given channel, or on the lowest
// free channel with sound_free_channel. Returns the channel, or -1.
int sound_play(int channel, sound_sample* sample);
// Moves the play position; position 0 restarts the channel. A position at or past the end stops
// a sample that does not loop and wraps one that does. False when nothing plays there.
bool sound_set_position(int channel, uint32_t position);
uint32_t sound_get_position(int channel);
// The playing sample's rate in Hz, 0 when the channel has stopped or never played.
int sound_get_frequency(int channel);
// Volume 0..255 of one channel, or of every channel with sound_all_channels.
bool sound_set_volume(int channel, int volume);
int sound_get_volume(int channel);

// Holds every channel where it is (paused) or lets them all play on from there: while paused
// the device plays silence and no position moves. sound_init starts unpaused.
void sound_pause(bool paused);

// Stops the device and releases every sample.
void sound_close();
