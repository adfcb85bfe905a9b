// Assembles the effect files that the program loads from the hand-written GLSL sources in
// assets/effects/: NAME.vert.glsl is a vertex program and NAME.frag.glsl a fragment program, and
// each becomes the run directory's cgeffects/NAME.cpp, the name the scenes open (the program
// opens its effects under those names; they are GLSL all the same). A line that holds only
//     #include "NAME"
// is replaced by the text of the piece NAME: a built-in piece (generated from our C++ headers,
// so the shaders and the program share one value) or the file NAME in the pieces folder
// (assets/effects/shared/). Pieces may include pieces, up to eight deep; every other line is
// kept as it stands, so the assembled file stays readable GLSL with the same parameter names.
//
// Failure: effect_assemble returns false and fills `error` with "FILE:LINE: what went wrong"
// (a missing piece names itself, an include cycle or too deep a nesting says so). Nothing is
// written by these functions; any thread may call them.
#pragma once

#include <map>
#include <string>

struct effect_pieces {
    std::map<std::string, std::string> built_in;  // piece name -> text
    std::string folder;                           // where the other pieces are read from
};

// The stage of an effect source by its name, and the name the run directory gives it:
// "fog.vert.glsl" is a vertex program written as "fog.cpp". False for any other name.
enum class effect_stage { vertex, fragment };
bool effect_source_name(const std::string& source_file, effect_stage& stage, std::string& run_name);

// The pieces generated from our headers: "layout.glsl" (the motor scene's layout and the moon).
std::map<std::string, std::string> effect_built_in_pieces();

// Assembles `text`, read from `file_name` (used in messages only), into `out`.
bool effect_assemble(const std::string& file_name, const std::string& text, const effect_pieces& pieces,
                     std::string& out, std::string& error);
