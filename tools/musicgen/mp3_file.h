// Writes interleaved stereo float samples (44,100 Hz, -1..1) as a constant-bit-rate MP3 with a
// LAME info frame, so decoders that honour it drop the encoder's delay and padding and give back
// exactly the frames that went in (a looping file stays seamless).
//
//   std::string error;
//   if (!mp3_file_write("music/1.mp3", pcm, 192, error)) fprintf(stderr, "%s\n", error.c_str());
//
// The file is written under a temporary name and renamed into place, so a failure never leaves a
// half-written file under the real name; on failure `error` names the file and the problem.
// Same samples in, same bytes out. Safe to call from several threads on different files.
#pragma once

#include <string>
#include <vector>

bool mp3_file_write(const std::string& path, const std::vector<float>& stereo, int kbps,
                    std::string& error);
