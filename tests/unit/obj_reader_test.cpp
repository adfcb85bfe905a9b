// The OBJ reader on small hand-written files. Vertex i of every fixture is (i, 10i, 100i), so a
// corner's x tells which vertex it was taken from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/obj_reader.h"

namespace {

using corners = std::array<int, 4>;
using group_corners = std::vector<corners>;

// Turns parsed groups back into corner index lists. By the fixture rule, vertex i is (i, 10i,
// 100i), so each corner's x is its index. Each corner must also carry state 1 and y and z that
// match its x, so a corner filled from the wrong vertex fails here rather than slipping through as
// a right-looking index. In the expected tables a triangle's fourth corner repeats its third, as
// in {1, 2, 3, 3}.
std::vector<group_corners> corner_indices(const std::vector<face_group>& groups) {
    std::vector<group_corners> out;
    for (const face_group& g : groups) {
        group_corners gc;
        for (const quad_face& f : g) {
            for (const vec3* p : {&f.p0, &f.p1, &f.p2, &f.p3}) {
                EXPECT_EQ(p->state, 1);
                EXPECT_FLOAT_EQ(p->y, 10 * p->x);
                EXPECT_FLOAT_EQ(p->z, 100 * p->x);
            }
            // The truncating cast is exact here, because every fixture x is a whole number stored
            // exactly in a float.
            gc.push_back({int(f.p0.x), int(f.p1.x), int(f.p2.x), int(f.p3.x)});
        }
        out.push_back(gc);
    }
    return out;
}

// One table row: name becomes the test's suffix, text is parsed as is, and the other three fields
// are the expected result, corner lists per group and count of skipped faces.
struct obj_case {
    const char* name;
    std::string text;
    obj_read_result result;
    std::vector<group_corners> groups;
    int skipped_faces;
};

// Vertices 1 to 3 following the fixture rule, shared by most rows, so indices 1 to 3 are valid in
// the first object.
const std::string three_vertices = "v 1 10 100\nv 2 20 200\nv 3 30 300\n";

// Indices count across the whole file, not per object: in the first row the second object's faces
// use 5 to 7 and may still name vertex 4 from the first object. An empty group in the expected
// list, as in {{}, {{5, 4, 3, 3}}}, means an object was kept with all its faces skipped.
std::vector<obj_case> obj_cases() {
    return {
        {"two objects count indices across the file",
         "# made by hand\no first\nv 1 10 100\nv 2 20 200\nv 3 30 300\nv 4 40 400\nvt 0 0\n"
         "f 1/1 2/2 3/3 4/4\nf 4/1 3/1 1/1\no second\nv 5 50 500\nv 6 60 600\nv 7 70 700\n"
         "vn 0 1 0\nf 5/1 6/1 7/1\nf 7/1 6/1 5/1 4/1\n",
         obj_read_result::complete,
         {{{1, 2, 3, 4}, {4, 3, 1, 1}}, {{5, 6, 7, 7}, {7, 6, 5, 4}}},
         0},
        {"texture, normal and material lines end the vertex block and are skipped",
         "o a\n" + three_vertices + "vt 0 0\nvt 1 0\nvn 0 0 1\nusemtl stone\ns 1\nf 1/1 2/2 3/3\n",
         obj_read_result::complete,
         {{{1, 2, 3, 3}}},
         0},
        {"last face followed only by a line end", "o a\n" + three_vertices + "vn 0 0 1\nf 3/1 2/1 1/1\n",
         obj_read_result::complete, {{{3, 2, 1, 1}}}, 0},
        {"last face without any line end", "o a\n" + three_vertices + "vn 0 0 1\nf 3/1 2/1 1/1 2/1",
         obj_read_result::complete, {{{3, 2, 1, 2}}}, 0},
        {"blank lines after the last face", "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\n\n  \n",
         obj_read_result::complete, {{{1, 2, 3, 3}}}, 0},
        {"first object line may be missing", three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\n",
         obj_read_result::complete, {{{1, 2, 3, 3}}}, 0},
        // The word that ends the vertex block is never tested, so the face right after the last
        // vertex line is lost; the generator always writes a normal line between the blocks.
        {"face right after the vertex block is skipped",
         "o a\n" + three_vertices + "f 1/1 2/1 3/1\nf 3/1 2/1 1/1\n", obj_read_result::complete,
         {{{3, 2, 1, 1}}}, 0},
        {"empty file", "", obj_read_result::complete, {}, 0},
        {"file without a vertex", "# nothing here\no empty\n", obj_read_result::complete, {}, 0},
        {"vertex block at the end of the file", "o a\n" + three_vertices, obj_read_result::truncated, {}, 0},
        {"normal line at the end of the file", "o a\n" + three_vertices + "vn 0 0 1\n",
         obj_read_result::truncated, {}, 0},
        {"second object's line at the end of the file",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\no b\n", obj_read_result::truncated,
         {{{1, 2, 3, 3}}}, 0},
        {"corner without its two characters",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\no b\nv 4 40 400\nvn 0 0 1\nf 1 2 3\nf 1 2 4\n",
         obj_read_result::stopped,
         {{{1, 2, 3, 3}}},
         0},
        {"stray line inside a face block drops that object",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\no b\nv 4 40 400\nvn 0 0 1\n"
         "f 4/1 2/1 3/1\ns off\nf 1/1 2/1 4/1\n",
         obj_read_result::stopped,
         {{{1, 2, 3, 3}}},
         0},
        {"vertex coordinate that is not a number", "o a\nv 1 10 100\nv 2 twenty 200\nvn 0 0 1\n",
         obj_read_result::stopped, {}, 0},
        {"index beyond the vertices read so far skips the face",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 4/1\nf 3/1 2/1 1/1\n", obj_read_result::complete,
         {{{3, 2, 1, 1}}}, 1},
        {"zero and negative indices skip the face",
         "o a\n" + three_vertices + "vn 0 0 1\nf 0/1 2/1 3/1\nf 1/1 -2/1 3/1\nf 1/1 2/1 3/1\n",
         obj_read_result::complete, {{{1, 2, 3, 3}}}, 2},
        {"index of a vertex that only a later object defines",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 5/1\no b\nv 4 40 400\nv 5 50 500\nvn 0 0 1\n"
         "f 5/1 4/1 3/1\n",
         obj_read_result::complete,
         {{}, {{5, 4, 3, 3}}},
         1},
        {"file ends inside a face: the faces before it stay",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\nf 3/1 2", obj_read_result::truncated,
         {{{1, 2, 3, 3}}}, 0},
        {"index too large for an integer", "o a\n" + three_vertices + "vn 0 0 1\nf 99999999999/1 2/1 3/1\n",
         obj_read_result::stopped, {}, 0},
        // Corners of another form ("f 1 2 3") are never paired across line ends into faces that
        // the file does not have, with or without a line end after the last line.
        {"plain indices stop at the first face", "o a\n" + three_vertices + "vn 0 0 1\nf 1 2 3\nf 3 2 1\nf 1 2 3",
         obj_read_result::stopped, {}, 0},
        {"plain indices after a good face stop that object",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\nf 12 23 31\nf 1 2 3", obj_read_result::stopped,
         {}, 0},
        {"a face line that goes on after four corners",
         "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1 1/1 2/1\n", obj_read_result::stopped, {}, 0},
        {"a face's corners on two lines", "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1\n3/1\n",
         obj_read_result::stopped, {}, 0},
        {"CRLF line ends", "o a\r\n" + std::string("v 1 10 100\r\nv 2 20 200\r\nv 3 30 300\r\n") +
                               "vn 0 0 1\r\nf 1/1 2/1 3/1\r\nf 3/1 2/1 1/1",
         obj_read_result::complete, {{{1, 2, 3, 3}, {3, 2, 1, 1}}}, 0},
    };
}

// Parameterised over obj_cases(), so each row reports as its own test.
class obj_parse_cases : public ::testing::TestWithParam<obj_case> {};

// Checks the three outcomes of a row together: the result kind, the corners of every group kept,
// and how many faces were skipped without stopping.
TEST_P(obj_parse_cases, groups_and_result) {
    const obj_case& c = GetParam();
    std::vector<face_group> groups;
    // The output starts empty here, so the groups compared are exactly those this text produced.
    const obj_parse_report r = obj_parse(c.text, groups);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(corner_indices(groups), c.groups);
    EXPECT_EQ(r.skipped_faces, c.skipped_faces);
}

// Test names may hold only letters, digits and underscores, so every other character of a row's
// name becomes '_', e.g. "CRLF line ends" becomes CRLF_line_ends. The cast to unsigned char keeps
// isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(obj_reader, obj_parse_cases, ::testing::ValuesIn(obj_cases()),
                         [](const ::testing::TestParamInfo<obj_case>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// The two groups already present stay, and the file, which has no object line, adds one group
// after them at index 2 holding its one face.
TEST(obj_reader, parse_appends_to_existing_groups) {
    std::vector<face_group> groups(2);
    obj_parse("v 1 10 100\nv 2 20 200\nv 3 30 300\nvn 0 0 1\nf 1/1 2/1 3/1\n", groups);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[2].size(), 1u);
}

TEST(obj_reader, stop_reports_line_and_column) {
    std::vector<face_group> groups;
    const obj_parse_report r =
        obj_parse("o a\nv 1 10 100\nv 2 20 200\nv 3 30 300\nvn 0 0 1\nf 1/1 2/1 3/1\ng side\n", groups);
    EXPECT_EQ(r.result, obj_read_result::stopped);
    EXPECT_EQ(r.stop_line, 7);
    EXPECT_GE(r.stop_column, 2);
    EXPECT_FALSE(r.problem.empty());
}

// A two-object file cut at every byte from the second object's first vertex line through its
// first face line, until that face has three whole corners: each cut is reported as truncated at
// the line where the text ends, and the first object is kept whole. The uncut file reads as
// before. Once a face has three corners, the end of the file ends the face (the last line of a
// file needs no line break), so a cut there reads as a shorter file, as does a cut between whole
// face lines: those are for the manifest to find.
TEST(obj_reader, every_cut_inside_the_second_object_before_its_faces_is_truncated) {
    // The first object's faces use the "1//" corner form, so they read whole, and its groups are
    // the fixed part every cut must keep.
    const std::string first = "o first\n" + three_vertices + "vn 0 0 1\nf 1// 2// 3//\nf 3// 2// 1//\n";
    const std::string second_head = "o second\n";
    const std::string second_vertices = "v 4 40 400\nv 5 50 500\nv 6 60 600\nv 7 70 700\n";
    const std::string second_between = "vn 0 1 0\ns off\n";
    // Twelve bytes: the first face line up to, but not including, the second slash of its third
    // corner; the loop's last cut ends here.
    const std::string face_before_third_corner = "f 4// 5// 6/";
    const std::string text = first + second_head + second_vertices + second_between +
                             "f 4// 5// 6// 7//\nf 7// 6// 5//\n";
    const std::vector<group_corners> first_groups = {{{1, 2, 3, 3}, {3, 2, 1, 1}}};

    std::vector<face_group> whole;
    const obj_parse_report uncut = obj_parse(text, whole);
    EXPECT_EQ(uncut.result, obj_read_result::complete);
    EXPECT_EQ(corner_indices(whole),
              (std::vector<group_corners>{first_groups[0], {{4, 5, 6, 7}, {7, 6, 5, 5}}}));

    // from is the offset of the second object's first vertex line, just past "o second\n". face_at
    // is the offset of its first face line.
    const size_t from = first.size() + second_head.size();
    const size_t face_at = from + second_vertices.size() + second_between.size();
    // Inclusive bound, so the last cut leaves "f 4// 5// 6/" with the third corner unfinished.
    for (size_t cut = from; cut <= face_at + face_before_third_corner.size(); ++cut) {
        const std::string part = text.substr(0, cut);
        // Shows the last 12 bytes of the cut; every part is longer than that, because it holds the
        // whole first object.
        SCOPED_TRACE("cut at byte " + std::to_string(cut) + ": ..." + part.substr(part.size() - 12));
        std::vector<face_group> groups;
        const obj_parse_report r = obj_parse(part, groups);
        ASSERT_EQ(r.result, obj_read_result::truncated);
        EXPECT_EQ(corner_indices(groups), first_groups);
        // The last line that holds something, counted as an editor counts it.
        const size_t last = part.back() == '\n' ? part.size() - 1 : part.size();
        EXPECT_EQ(r.stop_line, 1 + std::count(part.begin(), part.begin() + std::ptrdiff_t(last), '\n'));
        // stop_offset is the byte where the text ended, which for a cut is the whole length of the
        // part.
        EXPECT_EQ(r.stop_offset, part.size());
        EXPECT_NE(obj_report_text(r).find("truncated: the file ends at line " + std::to_string(r.stop_line)),
                  std::string::npos);
    }

    // Past the third corner the end of the file ends the face; inside the fourth it does not.
    struct late_cut {
        const char* face_text;
        obj_read_result result;
    };
    // Three whole corners make a face once the text ends, so the first row reads as complete. A
    // fourth corner cut part way ("7" or "7/") is truncated, and a whole fourth corner is complete
    // again.
    const late_cut late[] = {{"f 4// 5// 6//", obj_read_result::complete},
                             {"f 4// 5// 6// 7", obj_read_result::truncated},
                             {"f 4// 5// 6// 7/", obj_read_result::truncated},
                             {"f 4// 5// 6// 7//", obj_read_result::complete}};
    for (const late_cut& c : late) {
        SCOPED_TRACE(c.face_text);
        std::vector<face_group> groups;
        // The second object's text is kept up to its face line, and each variant of that face is
        // put after it.
        EXPECT_EQ(obj_parse(text.substr(0, face_at) + c.face_text, groups).result, c.result);
    }
}

// Writes in binary mode so CR bytes and embedded zero bytes reach the file unchanged. The
// temporary stream is closed at the end of its statement, so the file is complete before its path
// is returned.
std::string write_temp(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(obj_reader, read_names_file_and_place_on_stderr) {
    const std::string path = write_temp("stray_line.obj",
                                        "o a\nv 1 10 100\nv 2 20 200\nv 3 30 300\nvn 0 0 1\n"
                                        "f 1/1 2/1 3/1\nf 1/1 2/1 7/1\no b\nv 4 40 400\nvn 0 0 1\n"
                                        "f 1/1 2/1 4/1\nusemtl x\nf 1/1 2/1 4/1\n");
    std::vector<face_group> groups;
    ::testing::internal::CaptureStderr();
    // Stderr is captured around the read alone, so err holds only the reader's own messages.
    const obj_read_result r = obj_read(path.c_str(), groups);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, obj_read_result::stopped);
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_NE(err.find(path + ": stopped reading at line 12"), std::string::npos) << err;
    EXPECT_NE(err.find("kept 1 object"), std::string::npos) << err;
    EXPECT_NE(err.find(path + ": 1 face(s) skipped"), std::string::npos) << err;
    EXPECT_NE(err.find("first on line 7"), std::string::npos) << err;
}

TEST(obj_reader, read_names_a_truncated_file_and_the_line_where_it_ended) {
    const std::string path = write_temp("truncated.obj", "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\n"
                                                         "o b\nv 4 40 400\nv 5 50");
    std::vector<face_group> groups;
    ::testing::internal::CaptureStderr();
    const obj_read_result r = obj_read(path.c_str(), groups);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, obj_read_result::truncated);
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_EQ(err, path + ": truncated: the file ends at line 9 inside an object, after its vertices, "
                          "before its first face; kept 1 object(s)\n");
}

// Text the reader finds no object in is left out with a line in the show, as the check says it:
// a file without vertices, or one in UTF-16 (every other byte zero).
TEST(obj_reader, a_file_without_objects_is_named_in_the_show) {
    // A well-formed one-object text, so the only thing that keeps the UTF-16 copy from reading is
    // its encoding.
    const std::string text = "o a\n" + three_vertices + "vn 0 0 1\nf 1/1 2/1 3/1\n";
    // The UTF-16 little-endian byte-order mark.
    std::string utf16 = "\xff\xfe";
    // Appending the char '\0' puts a real zero byte after each byte, giving UTF-16 little-endian
    // text for this ASCII input, which a string literal would cut short at its first zero.
    for (char c : text) utf16 += std::string(1, c) + '\0';
    for (const auto& [name, content] : {std::pair<std::string, std::string>{"utf16.obj", utf16},
                                        {"no_vertices.obj", "# just a comment\no empty\n"}}) {
        const std::string path = write_temp(name, content);
        std::vector<face_group> groups;
        ::testing::internal::CaptureStderr();
        obj_read(path.c_str(), groups);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(groups.empty()) << name;
        // The whole stderr output must be this one line, the path, the shared no-objects text and
        // the note that the mesh is left out, with no further messages.
        EXPECT_EQ(err, path + ": " + obj_no_objects_text + "; the mesh is left out\n");
    }
}

// A file that cannot be opened gives its own result, cannot_open, adds no groups and names the
// path on stderr.
TEST(obj_reader, missing_file_gives_no_groups_and_a_message) {
    std::vector<face_group> groups;
    ::testing::internal::CaptureStderr();
    const obj_read_result r = obj_read("meshes/does_not_exist.obj", groups);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, obj_read_result::cannot_open);
    EXPECT_TRUE(groups.empty());
    EXPECT_NE(err.find("meshes/does_not_exist.obj"), std::string::npos);
}

}  // namespace
