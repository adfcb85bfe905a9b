#include "tools/effect_assemble/effect_assembly.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/motor_layout.h"

namespace {

std::string glsl_float(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    std::string s = text;
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

std::string glsl_const(const char* name, double v) {
    return std::string("const float ") + name + " = " + glsl_float(v) + ";\n";
}

// The name inside `#include "NAME"` when the line is such a line (spaces around allowed).
bool include_line(const std::string& line, std::string& name, bool& malformed) {
    malformed = false;
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, 8, "#include") != 0) return false;
    const size_t open = line.find('"', i + 8), close = open == std::string::npos ? open : line.find('"', open + 1);
    const size_t rest = close == std::string::npos ? close : line.find_first_not_of(" \t\r", close + 1);
    if (open == std::string::npos || close == std::string::npos || close == open + 1 ||
        rest != std::string::npos || line.find_first_not_of(" \t", i + 8) != open) {
        malformed = true;
        return true;
    }
    name = line.substr(open + 1, close - open - 1);
    return true;
}

bool assemble(const std::string& file_name, const std::string& text, const effect_pieces& pieces,
              std::vector<std::string>& chain, std::string& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string name;
        bool malformed = false;
        if (!include_line(line, name, malformed)) {
            out += line;
            out += '\n';
            continue;
        }
        const std::string where = file_name + ":" + std::to_string(number) + ": ";
        if (malformed) {
            error = where + "an include line must read #include \"NAME\"";
            return false;
        }
        for (const std::string& open : chain)
            if (open == name) {
                error = where + "piece \"" + name + "\" includes itself";
                return false;
            }
        if (chain.size() >= 8) {
            error = where + "pieces nested more than 8 deep at \"" + name + "\"";
            return false;
        }
        std::string piece_text, piece_file;
        const auto built = pieces.built_in.find(name);
        if (built != pieces.built_in.end()) {
            piece_text = built->second;
            piece_file = name;
        } else {
            piece_file = pieces.folder + "/" + name;
            std::ifstream in(piece_file, std::ios::binary);
            if (!in) {
                error = where + "missing piece \"" + name + "\" (looked for " + piece_file + ")";
                return false;
            }
            std::ostringstream all;
            all << in.rdbuf();
            piece_text = all.str();
        }
        chain.push_back(name);
        if (!assemble(piece_file, piece_text, pieces, chain, out, error)) return false;
        chain.pop_back();
    }
    return true;
}

}  // namespace

bool effect_source_name(const std::string& source_file, effect_stage& stage, std::string& run_name) {
    static const struct {
        const char* suffix;
        effect_stage stage;
    } kinds[] = {{".vert.glsl", effect_stage::vertex}, {".frag.glsl", effect_stage::fragment}};
    for (const auto& kind : kinds) {
        const std::string suffix = kind.suffix;
        if (source_file.size() <= suffix.size() ||
            source_file.compare(source_file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        stage = kind.stage;
        run_name = source_file.substr(0, source_file.size() - suffix.size()) + ".cpp";
        return true;
    }
    return false;
}

std::map<std::string, std::string> effect_built_in_pieces() {
    using namespace motor_layout;
    std::string layout =
        "// Written by the effect assembler from base/motor_layout.h: do not edit here.\n";
    const double moon_length = std::sqrt(moon_x * moon_x + moon_y * moon_y + moon_z * moon_z);
    layout += "const vec3 moon_direction = vec3(" + glsl_float(moon_x / moon_length) + ", " +
              glsl_float(moon_y / moon_length) + ", " + glsl_float(moon_z / moon_length) + ");\n";
    layout += glsl_const("road_world_first_x", road_world_first_x);
    layout += glsl_const("road_world_last_x", road_world_last_x);
    layout += glsl_const("road_climb_points", road_climb_points);
    layout += glsl_const("road_ease_points", road_ease_points);
    layout += glsl_const("road_climb", road_climb);
    layout += glsl_const("road_sink", road_sink);
    layout += glsl_const("road_offset_y", road_offset_y);
    layout += glsl_const("room_half", room_half);
    layout += glsl_const("room_height", room_height);
    layout += glsl_const("room_wall", room_wall);
    layout += glsl_const("room_slab", room_slab);
    layout += glsl_const("bike_hub_y", bike_hub_y);
    layout += glsl_const("bike_rear_hub_z", bike_rear_hub_z);
    layout += glsl_const("bike_front_hub_z", bike_front_hub_z);
    layout += glsl_const("bike_tyre_inner", bike_tyre_inner);
    layout += glsl_const("bike_tyre_outer", bike_tyre_outer);
    layout += glsl_const("bike_tyre_half_width", bike_tyre_half_width);
    layout += glsl_const("bike_head_z", bike_head_z);
    layout += glsl_const("bike_tail_z", bike_tail_z);
    return {{"layout.glsl", layout}};
}

bool effect_assemble(const std::string& file_name, const std::string& text, const effect_pieces& pieces,
                     std::string& out, std::string& error) {
    out.clear();
    error.clear();
    std::vector<std::string> chain;
    return assemble(file_name, text, pieces, chain, out, error);
}
