/*
 * Turns lists of obj_object into OBJ text and writes it to a file. obj_text checks each object
 * while emitting it and returns an empty string at the first broken rule, which obj_write treats
 * as failure. Only fully built text is written, and the path is noted only after the file closes
 * cleanly.
 */
#include "tools/assetgen/obj_writer.h"
#include "tools/generated_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/generated_files.h"

namespace {

bool name_usable(const std::string& name) {
    if (name == "v" || name == "f") return false;
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return false;
    return true;
}

void number_append(std::string& out, float v) {
    char buffer[32];
    // Negative zero would print as "-0"; keep the text tidy and stable.
    if (v == 0.0f) v = 0.0f;
    // %g keeps 6 significant digits, so 1.664f prints as 1.664 and 24.0f as 24.
    std::snprintf(buffer, sizeof buffer, "%g", double(v));
    out += buffer;
}

}  // namespace

std::string obj_text(const std::vector<obj_object>& objects, const std::string& what) {
    std::string out;
    // base is the global 1-based number of the current object's first vertex. With objects of 3
    // and 5 vertices, local index 0 becomes 1 in the first object and 4 in the second.
    long base = 1;
    for (size_t n = 0; n < objects.size(); ++n) {
        const obj_object& object = objects[n];
        const std::string name = object.name.empty() ? "object" + std::to_string(n) : object.name;
        if (!name_usable(name)) {
            std::fprintf(stderr, "%s: object name \"%s\" is not a single word other than v or f\n",
                         what.c_str(), name.c_str());
            return {};
        }
        if (object.vertices.empty() || object.faces.empty()) {
            std::fprintf(stderr, "%s: object \"%s\" needs at least one vertex and one face\n",
                         what.c_str(), name.c_str());
            return {};
        }
        out += "o " + name + "\n";
        for (const obj_vertex& v : object.vertices) {
            out += "v ";
            number_append(out, v.x);
            out += ' ';
            number_append(out, v.y);
            out += ' ';
            number_append(out, v.z);
            out += '\n';
        }
        out += "s off\n";
        const int count = int(object.vertices.size());
        for (const auto& face : object.faces) {
            // Any negative fourth index marks a triangle, not only -1.
            const int corners = face[3] < 0 ? 3 : 4;
            out += 'f';
            for (int c = 0; c < corners; ++c) {
                // The index is checked before it is written, so a bad index never reaches the
                // file; the partly built text is thrown away.
                if (face[c] < 0 || face[c] >= count) {
                    std::fprintf(stderr, "%s: object \"%s\" has a face index %d outside 0..%d\n",
                                 what.c_str(), name.c_str(), face[c], count - 1);
                    return {};
                }
                out += ' ' + std::to_string(base + face[c]) + "//";
            }
            out += '\n';
        }
        base += count;
    }
    return out;
}

bool obj_write(const std::string& path, const std::vector<obj_object>& objects) {
    const std::string text = obj_text(objects, path);
    if (text.empty()) {
        // Empty input gets its own message here, because obj_text printed none in that case.
        if (objects.empty()) std::fprintf(stderr, "%s: no objects to write\n", path.c_str());
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "%s: cannot write: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // Comparing the written count catches a short write even when fclose later succeeds.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "%s: cannot finish writing: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    generated_file_note(path);
    return true;
}
