#include "geometry/obj_reader.h"

#include <iostream>
#include <sstream>

#include "base/file_read.h"

namespace {

// How a read went: the end of the file, or a read that broke the form.
enum class read_state { ok, end_of_file, failed };

struct obj_scanner {
    std::istringstream in;
    const std::string& text;
    obj_parse_report report;

    explicit obj_scanner(const std::string& t) : in(t), text(t) {}

    read_state state() const {
        if (!in.fail()) return read_state::ok;
        return in.eof() ? read_state::end_of_file : read_state::failed;
    }

    bool word(std::string& w) {
        in >> w;
        return !in.fail();
    }
    bool character(char& c) {
        in >> c;
        return !in.fail();
    }

    // The file ended inside an object, where the form needs more: notes the line and column
    // just past the last byte (the last line that holds something) and what was missing.
    void truncated(const char* problem) {
        report.result = obj_read_result::truncated;
        report.problem = problem;
        report.stop_offset = text.size();
        // A final line break ends the last line; it does not begin another.
        const size_t end = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
        report.stop_line = 1;
        size_t line_start = 0;
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++report.stop_line;
                line_start = i + 1;
            }
        }
        report.stop_column = int32_t(end - line_start) + 1;
    }

    // Stops on a broken read: notes where the stream stood and what was wanted there.
    void stop(const char* problem) {
        in.clear();
        std::streamoff at = in.tellg();
        if (at < 0) at = std::streamoff(text.size());
        report.result = obj_read_result::stopped;
        report.problem = problem;
        report.stop_offset = size_t(at);
        report.stop_line = 1;
        size_t line_start = 0;
        for (size_t i = 0; i < report.stop_offset && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++report.stop_line;
                line_start = i + 1;
            }
        }
        report.stop_column = int32_t(report.stop_offset - line_start) + 1;
    }

    int32_t line_at(std::streamoff at) const {
        if (at < 0) at = std::streamoff(text.size());
        int32_t line = 1;
        for (std::streamoff i = 0; i < at && size_t(i) < text.size(); ++i)
            if (text[size_t(i)] == '\n') ++line;
        return line;
    }
};

const char* const ends_before_vertices = "after its object line, before its vertices";
const char* const ends_before_faces = "after its vertices, before its first face";
const char* const ends_inside_face = "in the middle of a face";

// Spaces and tabs (and the carriage return of a CRLF line end), never the line end itself:
// a face lies on one line.
void skip_blanks(obj_scanner& s) {
    for (int c = s.in.peek(); c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; c = s.in.peek())
        s.in.get();
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads a corner of the face on the current line: an index and right after it two characters
// that are not blank ("12/7" reads 12 and "/7", "5//" reads 5). A corner never reaches into the
// next line, so text of another form ("f 10 11 12") stops the reader instead of pairing numbers
// across lines into faces that were never there.
read_state corner(obj_scanner& s, int32_t& index) {
    skip_blanks(s);
    const int next = s.in.peek();
    if (next == std::char_traits<char>::eof()) return read_state::end_of_file;
    if (next == '\n') return read_state::failed;
    s.in >> index;
    if (s.in.fail()) return s.state();
    for (int k = 0; k < 2; ++k) {
        const int c = s.in.get();
        if (c == std::char_traits<char>::eof()) return read_state::end_of_file;
        if (is_blank(c)) {
            s.in.unget();
            return read_state::failed;
        }
    }
    return read_state::ok;
}

}  // namespace

obj_parse_report obj_parse(const std::string& text, std::vector<face_group>& groups) {
    obj_scanner s(text);
    std::vector<vec3> vertices;
    face_group group;
    std::string w;
    // Set once a face block has ended on an 'o': the file has announced another object, so it
    // may no longer end before that object's faces.
    bool object_announced = false;

    for (;;) {
        // Object start: skip the object line up to the first vertex keyword. The end of the file
        // here ends a file without vertices, or one cut inside the next object's line.
        group.clear();
        do {
            if (!s.word(w)) {
                if (object_announced) s.truncated(ends_before_vertices);
                return s.report;
            }
        } while (w != "v");

        // Vertex block: every vertex is followed by the next word; anything but "v" ends it.
        for (;;) {
            float x, y, z;
            s.in >> x >> y >> z;
            if (s.state() == read_state::failed) {
                s.stop("a vertex coordinate");
                return s.report;
            }
            if (s.state() == read_state::end_of_file || !s.word(w)) {
                s.truncated(ends_before_faces);
                return s.report;
            }
            vertices.push_back(vec3{1, x, y, z});
            if (w != "v") break;
        }

        // The word that ended the block is not tested: a face line right after the last
        // vertex line is skipped, so some other line must stand between the blocks.
        do {
            if (!s.word(w)) {
                s.truncated(ends_before_faces);
                return s.report;
            }
        } while (w != "f");

        // Face block: the keyword letter of each following line is read as the look-ahead.
        for (;;) {
            const std::streamoff face_at = s.in.tellg();
            int32_t i[4];
            const char* wanted = nullptr;
            read_state rs = read_state::ok;
            for (int k = 0; k < 3 && rs == read_state::ok; ++k) {
                rs = corner(s, i[k]);
                if (rs == read_state::failed) wanted = "a face corner (an index and two characters)";
            }
            if (rs == read_state::end_of_file) {
                // The file ends inside a face: the faces before it form the last object.
                if (!group.empty()) groups.push_back(group);
                s.truncated(ends_inside_face);
                return s.report;
            }
            if (rs == read_state::failed) {
                s.stop(wanted);
                return s.report;
            }

            // A fourth corner when the line goes on with a number; then the line must end.
            i[3] = i[2];
            skip_blanks(s);
            int next = s.in.peek();
            if ((next >= '0' && next <= '9') || next == '-' || next == '+') {
                rs = corner(s, i[3]);
                if (rs == read_state::failed) {
                    s.stop("a fourth face corner");
                    return s.report;
                }
                if (rs == read_state::end_of_file) {
                    if (!group.empty()) groups.push_back(group);
                    s.truncated(ends_inside_face);
                    return s.report;
                }
                skip_blanks(s);
                next = s.in.peek();
            }
            if (next != '\n' && next != std::char_traits<char>::eof()) {
                s.stop("the end of the face line after three or four corners");
                return s.report;
            }
            char c = 0;
            const bool at_end = !s.character(c);

            const int32_t nv = int32_t(vertices.size());
            bool in_range = true;
            for (int k = 0; k < 4; ++k) in_range = in_range && i[k] >= 1 && i[k] <= nv;
            if (in_range) {
                group.push_back(quad_face{vertices[size_t(i[0] - 1)], vertices[size_t(i[1] - 1)],
                                          vertices[size_t(i[2] - 1)], vertices[size_t(i[3] - 1)]});
            } else {
                // A corner that names no vertex read so far: the face is dropped, the file read on.
                if (s.report.skipped_faces == 0) s.report.first_skipped_line = s.line_at(face_at);
                ++s.report.skipped_faces;
            }

            if (at_end) {
                groups.push_back(group);
                return s.report;
            }
            if (c == 'o') {
                groups.push_back(group);
                object_announced = true;
                break;
            }
        }
    }
}

const char* const obj_no_objects_text =
    "holds no object in the form the reader takes (no \"v x y z\" vertex line)";

std::string obj_report_text(const obj_parse_report& r) {
    const std::string line = std::to_string(r.stop_line);
    switch (r.result) {
    case obj_read_result::complete: return "read to the end";
    case obj_read_result::cannot_open: return "cannot open the mesh file";
    case obj_read_result::truncated:
        return "truncated: the file ends at line " + line + " inside an object, " + r.problem;
    case obj_read_result::stopped:
        return "stopped reading at line " + line + ", column " + std::to_string(r.stop_column) +
               ": expected " + r.problem;
    }
    return "";
}

obj_read_result obj_read(const char* file_name, std::vector<face_group>& groups) {
    std::string text, problem;
    if (!file_read_text(file_name, file_kind_mesh, text, problem)) {
        std::cerr << file_name << ": " << problem << "; the mesh is left out\n";
        return obj_read_result::cannot_open;
    }
    const size_t before = groups.size();
    const obj_parse_report r = obj_parse(text, groups);
    if (r.skipped_faces > 0)
        std::cerr << file_name << ": " << r.skipped_faces
                  << " face(s) skipped because a corner index is outside 1..vertex count (first on line "
                  << r.first_skipped_line << ")\n";
    if (r.result != obj_read_result::complete)
        std::cerr << file_name << ": " << obj_report_text(r) << "; kept " << groups.size() - before
                  << " object(s)\n";
    else if (groups.size() == before)
        std::cerr << file_name << ": " << obj_no_objects_text << "; the mesh is left out\n";
    return r.result;
}
