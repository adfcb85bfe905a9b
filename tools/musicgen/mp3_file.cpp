/*
 * Encodes the whole buffer into memory with LAME in chunks of 44,100 frames and flushes the
 * encoder. It then overwrites the reserved first frame with the info frame, which LAME can only
 * produce once all the audio is known. Only then is the byte image written to a temporary file and
 * renamed over the target. generated_file_note is called only after the rename succeeds.
 */
#include "tools/musicgen/mp3_file.h"

#include <lame/lame.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/generated_files.h"

bool mp3_file_write(const std::string& path, const std::vector<float>& stereo, int kbps,
                    std::string& error) {
    // The unique_ptr deleter runs lame_close on every return path, including each error exit
    // below.
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> lame(lame_init(), lame_close);
    if (!lame) {
        error = path + ": the MP3 encoder could not start";
        return false;
    }
    lame_set_num_channels(lame.get(), 2);
    lame_set_in_samplerate(lame.get(), 44100);
    lame_set_out_samplerate(lame.get(), 44100);
    lame_set_brate(lame.get(), kbps);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_mode(lame.get(), JOINT_STEREO);
    lame_set_quality(lame.get(), 5);
    // Makes LAME reserve the first output frame for the info frame, which is filled in after the
    // flush.
    lame_set_bWriteVbrTag(lame.get(), 1);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        error = path + ": the MP3 encoder refused its settings";
        return false;
    }
    // Each frame is a left/right pair, so a trailing odd sample, if any, is ignored.
    const int frames = int(stereo.size() / 2);
    std::vector<unsigned char> out;
    const int chunk = 44100;
    // Sized for one chunk's worst-case output: 1.25 bytes per frame plus 7200.
    std::vector<unsigned char> buffer(size_t(1.25 * chunk + 7200));
    for (int at = 0; at < frames; at += chunk) {
        const int n = std::min(chunk, frames - at);
        const int got = lame_encode_buffer_interleaved_ieee_float(
            lame.get(), stereo.data() + 2 * size_t(at), n, buffer.data(), int(buffer.size()));
        if (got < 0) {
            error = path + ": the MP3 encoder failed (" + std::to_string(got) + ")";
            return false;
        }
        // got can be 0 while the encoder is still buffering input, so only the bytes actually
        // produced are appended.
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    const int tail = lame_encode_flush(lame.get(), buffer.data(), int(buffer.size()));
    if (tail < 0) {
        error = path + ": the MP3 encoder failed to flush (" + std::to_string(tail) + ")";
        return false;
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + tail);
    // The first frame was reserved for the info frame; it can be filled in only now.
    unsigned char tag[2880];
    const size_t tag_size = lame_get_lametag_frame(lame.get(), tag, sizeof tag);
    // The tag_size > out.size() test keeps the memcpy below inside the encoded bytes.
    if (tag_size == 0 || tag_size > sizeof tag || tag_size > out.size()) {
        error = path + ": the MP3 encoder gave no info frame";
        return false;
    }
    std::memcpy(out.data(), tag, tag_size);

    const std::string temporary = path + ".part";
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) {
        error = path + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        error = path + ": write failed (" + std::strerror(errno) + ")";
        // The partial temporary file is deleted, so a failed write leaves no ".part" file behind.
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = path + ": cannot rename the finished file into place (" + std::strerror(errno) + ")";
        std::remove(temporary.c_str());
        return false;
    }
    generated_file_note(path);
    return true;
}
