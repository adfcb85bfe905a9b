// Curve evaluation, arc-length resampling and the recorded camera path.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "geometry/recorded_path.h"
#include "geometry/spline_path.h"

namespace {

// Points go in through spline_push, which also keeps count, so the cases never set count by hand,
// except the one that overrides it on purpose. closed is stored as 0 or 1.
spline_path path_of(const std::vector<vec3>& pts, bool closed = false) {
    spline_path p;
    for (const vec3& v : pts) spline_push(p, v);
    p.closed = closed ? 1 : 0;
    return p;
}

// Six points spaced unevenly, with gaps of 1, 2, 3, then about 4.47 and 3; only the last two leave
// the z axis.
spline_path six_point_path() {
    return path_of({vec3_make(0, 0, 0), vec3_make(0, 0, 1), vec3_make(0, 0, 3), vec3_make(0, 0, 6),
                    vec3_make(0, 2, 10), vec3_make(1, 0, 12)});
}

// The output starts with state 1 and zero coordinates, so a test can see whether spline_eval wrote
// the state word.
vec3 eval(const spline_path& p, float u) {
    vec3 out{1, 0, 0, 0};
    spline_eval(p, u, out);
    return out;
}

// The raw bytes are compared, so the floats must be bit-identical, which is stricter than
// EXPECT_FLOAT_EQ: 0 and -0 count as different.
bool same_bits(const vec3& a, const vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct eval_case {
    float u;
    float x, y, z;
};

TEST(spline_eval, open_six_point_path) {
    const spline_path p = six_point_path();
    // An integer u lands on a point: u 2 gives z 3 and u 3 gives z 6. u 0.5 gives 0.375, not the
    // midpoint 0.5, so the curve bends with the neighbouring points. Between 5 and 6 the curve
    // still moves (5.5 gives 1.0625, -0.125, 12.125), while 6.5 and -0.5 give the end points
    // exactly.
    const eval_case cases[] = {
        {0.5f, 0, 0, 0.375f},  {1.5f, 0, 0, 1.875f},       {5.0f, 1, 0, 12},
        {5.5f, 1.0625f, -0.125f, 12.125f}, {6.5f, 1, 0, 12}, {-0.5f, 0, 0, 0},
        {3.0f, 0, 0, 6},       {2.0f, 0, 0, 3},
    };
    for (const eval_case& c : cases) {
        const vec3 v = eval(p, c.u);
        EXPECT_FLOAT_EQ(v.x, c.x) << "u = " << c.u;
        EXPECT_FLOAT_EQ(v.y, c.y) << "u = " << c.u;
        EXPECT_FLOAT_EQ(v.z, c.z) << "u = " << c.u;
    }
}

// Past either end the whole end point is copied, state included; inside the path only the
// coordinates are written and the caller's state 1 stays.
TEST(spline_eval, open_path_past_its_ends_copies_the_whole_end_point) {
    spline_path p = six_point_path();
    p.points.front().state = 2;
    p.points.back().state = 2;
    EXPECT_EQ(eval(p, 6.5f).state, 2);
    EXPECT_EQ(eval(p, -0.5f).state, 2);
    EXPECT_EQ(eval(p, 2.5f).state, 1);  // inside, the caller's state word stays
}

// A closed path near its seam must use the neighbours across the seam: the same segment on an
// open path whose points are laid out in that order gives the same bits.
TEST(spline_eval, closed_path_wraps_across_the_seam) {
    const vec3 P[5] = {vec3_make(0, 0, 0), vec3_make(1, 0, 2), vec3_make(3, 1, 2), vec3_make(4, 0, -1),
                       vec3_make(1, -2, -2)};
    const spline_path closed = path_of({P[0], P[1], P[2], P[3], P[4]}, true);
    // u = 0 uses P4, P0, P1, P2; u = 4.25 uses P3, P4, P0, P1.
    const spline_path first = path_of({P[4], P[0], P[1], P[2], P[3], P[4]});
    const spline_path last = path_of({P[2], P[3], P[4], P[0], P[1], P[2]});
    EXPECT_TRUE(same_bits(eval(closed, 0.0f), P[0]));
    // On the closed path, 0.5 lies on the P0 to P1 segment with P4 before it. In first, P4, P0, P1
    // and P2 sit at indices 0 to 3, so the same segment is at u 1.5.
    EXPECT_TRUE(same_bits(eval(closed, 0.5f), eval(first, 1.5f)));
    // 4.25 is a quarter of the way along the P4 to P0 segment. In last, that segment starts at
    // index 3, so the same place is u 3.25, one segment past P3 at index 2... the matching u there
    // is 2.25 because P3 sits at index 1 and P4 at index 2.
    EXPECT_TRUE(same_bits(eval(closed, 4.25f), eval(last, 2.25f)));
    // -0.75 plus the five-point period is 4.25, so it lands on the same segment.
    EXPECT_TRUE(same_bits(eval(closed, -0.75f), eval(last, 2.25f)));
    // Away from the seam a closed path is evaluated like an open one.
    spline_path longer_closed = path_of({P[0], P[1], P[2], P[3], P[4], P[0], P[1]}, true);
    spline_path longer_open = path_of({P[0], P[1], P[2], P[3], P[4], P[0], P[1]});
    // 2.5 lies on the P2 to P3 segment, whose neighbours P1 and P4 need no wrap in a seven-point
    // list.
    EXPECT_TRUE(same_bits(eval(longer_closed, 2.5f), eval(longer_open, 2.5f)));
}

// Short, empty and wild inputs must stay inside the point list.
TEST(spline_eval, degenerate_paths_and_parameters_stay_in_bounds) {
    // Only finite parameters below 10 in size are checked for a finite result; huge, NaN and
    // infinite ones only have to return without reading outside the list.
    const float wild[] = {0.0f, 0.5f, 1.5f, 2.5f, -3.0f, 1e9f, -1e9f, 1e30f, -1e30f,
                          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (int n = 1; n <= 3; ++n) {
        for (bool closed : {false, true}) {
            std::vector<vec3> pts;
            for (int i = 0; i < n; ++i) pts.push_back(vec3_make(float(i), 1, 2));
            const spline_path p = path_of(pts, closed);
            for (float u : wild) {
                const vec3 v = eval(p, u);
                if (std::isfinite(u) && std::fabs(u) < 10) {
                    EXPECT_TRUE(std::isfinite(v.x)) << n << " " << u;
                }
            }
        }
    }
    spline_path empty;
    vec3 out{7, 1, 2, 3};
    // An empty path leaves the output untouched: both state and coordinates.
    spline_eval(empty, 1.0f, out);
    EXPECT_TRUE(same_bits(out, vec3{7, 1, 2, 3}));
    // A count larger than the list is limited to the list.
    spline_path lying = path_of({vec3_make(0, 0, 0), vec3_make(1, 0, 0)});
    // count claims 50 while only two points exist; evaluation at 1 and at 30 both give the last
    // point, x 1.
    lying.count = 50;
    EXPECT_FLOAT_EQ(eval(lying, 1.0f).x, 1.0f);
    EXPECT_FLOAT_EQ(eval(lying, 30.0f).x, 1.0f);
}

TEST(spline_resample, six_point_path_to_four_points) {
    spline_path p = six_point_path();
    // Four target points with 3 sub-steps. The no-op test shows that a sub-step count of 0 or less
    // does nothing.
    spline_resample(p, 4, 3);
    ASSERT_EQ(p.count, 4);
    ASSERT_EQ(p.points.size(), 4u);
    // Only the first point is exact. The others step about 3.4 along the length, and the last sits
    // near the fifth input point (0, 2, 10), not at the path's end.
    const float expected[4][3] = {
        {0, 0, 0}, {0, -0.029f, 3.4909f}, {-0.0193f, 0.3883f, 6.8627f}, {0.0021f, 1.9999f, 10.0124f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p.points[i].x, expected[i][0], 1e-4) << i;
        EXPECT_NEAR(p.points[i].y, expected[i][1], 1e-4) << i;
        EXPECT_NEAR(p.points[i].z, expected[i][2], 1e-4) << i;
        // The resample also fills channel_b and channel_c with copies of each new point.
        EXPECT_TRUE(same_bits(p.channel_b[i], p.points[i]));
        EXPECT_TRUE(same_bits(p.channel_c[i], p.points[i]));
    }
}

TEST(spline_resample, too_short_or_without_sub_steps_changes_nothing) {
    struct no_op_case {
        int points;
        int sub_steps;
    };
    // Three points, no points, and 6 points with zero or negative sub-steps. Each leaves count,
    // the points and channel_b as they were.
    for (const no_op_case c : {no_op_case{3, 3}, no_op_case{0, 3}, no_op_case{6, 0}, no_op_case{6, -2}}) {
        std::vector<vec3> pts;
        for (int i = 0; i < c.points; ++i) pts.push_back(vec3_make(float(i), float(i * i), 0));
        spline_path p = path_of(pts);
        spline_resample(p, 10, c.sub_steps);
        EXPECT_EQ(p.count, c.points);
        EXPECT_EQ(p.points.size(), size_t(c.points));
        EXPECT_TRUE(p.channel_b.empty());
    }
}

// The resample finds each target's segment by walking the length table forward from the
// previous target; it must pick exactly the segment the scan from the start picks.
TEST(spline_resample, forward_search_matches_the_scan_from_the_start) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct search_case {
        const char* name;
        std::vector<vec3> points;
        bool closed;
        int m;
    };
    std::vector<vec3> wiggle, repeats, jumps;
    // A fixed-seed linear congruential generator, so every run builds the same wiggle. rnd keeps
    // the top 24 bits and divides by 2^24, giving values in [0, 1).
    uint32_t s = 12345;
    auto rnd = [&] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24);
    };
    for (int i = 0; i < 300; ++i) wiggle.push_back(vec3_make(rnd() * 10, rnd() * 3, float(i) + rnd()));
    // i / 4 repeats each point four times, giving zero-length segments the forward search must
    // step past.
    for (int i = 0; i < 60; ++i) repeats.push_back(vec3_make(float(i / 4), 0, float(i / 4)));
    // Every tenth point jumps to 1000 * i, so a few segments hold most of the length and many
    // targets fall in the same segment.
    for (int i = 0; i < 80; ++i) jumps.push_back(vec3_make(i % 10 == 0 ? 1000.0f * float(i) : float(i), 0, 0));
    const search_case cases[] = {
        {"random wiggle, fewer targets", wiggle, false, 97},
        {"random wiggle, more targets", wiggle, false, 1000},
        {"random wiggle, closed", wiggle, true, 300},
        {"runs of coincident points", repeats, false, 200},
        {"long jumps", jumps, false, 333},
        {"a NaN point", {vec3_make(0, 0, 0), vec3_make(1, 0, 0), vec3_make(nan, 0, 0), vec3_make(3, 0, 0),
                         vec3_make(4, 0, 0), vec3_make(5, 0, 0)}, false, 20},
        {"an infinite point", {vec3_make(0, 0, 0), vec3_make(1, 0, 0), vec3_make(2, 0, 0), vec3_make(inf, 0, 0),
                               vec3_make(4, 0, 0), vec3_make(5, 0, 0)}, false, 20},
    };
    for (const search_case& c : cases) {
        spline_path fast = path_of(c.points, c.closed);
        // plain is copied before either resample, so both searches start from the same input.
        spline_path plain = fast;
        spline_resample(fast, c.m, 3);
        spline_resample_linear_scan(plain, c.m, 3);
        ASSERT_EQ(fast.count, c.m) << c.name;
        ASSERT_EQ(plain.count, c.m) << c.name;
        // memcmp demands the same bits, not closeness: both searches must choose the same segment
        // for every target, even with the NaN and infinite points.
        EXPECT_EQ(std::memcmp(fast.points.data(), plain.points.data(), sizeof(vec3) * size_t(c.m)), 0)
            << c.name;
    }
}

TEST(spline_resample, points_are_evenly_spaced_along_a_straight_line) {
    spline_path p;
    // z = i * i, so the input points spread further apart along the line (0, 1, 4, 9, and so on),
    // yet the output must be evenly spaced.
    for (int i = 0; i < 20; ++i) spline_push(p, vec3_make(0, 0, float(i * i)));
    spline_resample(p, 10, 8);
    ASSERT_EQ(p.count, 10);
    // Every gap must equal the first gap to within 0.05.
    for (int i = 1; i < 10; ++i) EXPECT_NEAR(p.points[i].z - p.points[i - 1].z, p.points[1].z, 0.05);
    EXPECT_FLOAT_EQ(p.points[0].z, 0);
}

// Each record is 28 bytes: three floats for x, y and z, then two doubles, copied in the machine's
// own byte order.
std::string sav_bytes(const std::vector<std::array<double, 5>>& records) {
    std::string bytes;
    for (const auto& r : records) {
        const float xyz[3] = {float(r[0]), float(r[1]), float(r[2])};
        char buf[28];
        std::memcpy(buf, xyz, 12);
        std::memcpy(buf + 12, &r[3], 8);
        std::memcpy(buf + 20, &r[4], 8);
        bytes.append(buf, 28);
    }
    return bytes;
}

// The name is appended directly to the path from TempDir, with no separator added.
std::string write_temp(const std::string& name, const std::string& bytes) {
    const std::string path = ::testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::vector<std::array<double, 5>> wavy_records(int n) {
    std::vector<std::array<double, 5>> r;
    for (int i = 0; i < n; ++i)
        r.push_back({std::sin(0.05 * i), std::cos(0.07 * i), 0.01 * i, std::sin(0.02 * i), 0.5 * std::cos(0.03 * i)});
    return r;
}

TEST(recorded_path, partial_last_record_is_ignored) {
    const auto records = wavy_records(100);
    // 100 records are 2800 bytes; the 13 extra bytes make a partial record, which is dropped.
    const std::string path = write_temp("partial.sav", sav_bytes(records) + std::string(13, '\x7f'));
    recorded_path rp;
    ASSERT_TRUE(recorded_path_load(rp, path.c_str()));
    ASSERT_EQ(rp.samples.size(), 100u);
    ASSERT_EQ(rp.first_values.size(), 100u);
    ASSERT_EQ(rp.second_values.size(), 100u);
    for (size_t i = 0; i < 100; ++i) {
        // Each loaded sample gets state 1, and its coordinates equal the floats that were written.
        EXPECT_EQ(rp.samples[i].state, 1);
        EXPECT_EQ(rp.samples[i].x, float(records[i][0]));
        EXPECT_EQ(rp.samples[i].y, float(records[i][1]));
        EXPECT_EQ(rp.samples[i].z, float(records[i][2]));
    }
    // All three curves hold one point per whole record.
    EXPECT_EQ(rp.smoothed_track.count, 100);
    EXPECT_EQ(rp.first_curve.count, 100);
    EXPECT_EQ(rp.second_curve.count, 100);
}

TEST(recorded_path, smoothing_keeps_slow_motion_and_removes_jitter) {
    auto records = wavy_records(400);
    // Adding ±0.1 on alternate records makes the raw second difference about 0.4 in size, for
    // example -0.1 - 2(0.1) - 0.1 = -0.4, which worst_raw_bend must exceed as 0.39.
    for (size_t i = 0; i < records.size(); ++i) records[i][3] += (i % 2 ? 0.1 : -0.1);
    const std::string path = write_temp("jitter.sav", sav_bytes(records));
    recorded_path rp;
    ASSERT_TRUE(recorded_path_load(rp, path.c_str()));
    ASSERT_EQ(rp.first_values.size(), 400u);
    // The smoothing resamples down to a tenth (a twentieth) of the points and back up: the
    // result follows the slow wave within the jitter's size and no longer jumps from sample to
    // sample. The curves are spaced by arc length, so point i sits at its own x, close to i.
    double worst_raw_bend = 0, worst_bend = 0;
    for (size_t i = 20; i < 380; ++i) {
        const vec3& f = rp.first_curve.points[i];
        const vec3& s = rp.second_curve.points[i];
        EXPECT_NEAR(f.y, std::sin(0.02 * double(f.x)), 0.12) << i;
        EXPECT_NEAR(s.y, 0.5 * std::cos(0.03 * double(s.x)), 0.12) << i;
        // The tolerance grows with i (5% plus 1), because arc-length spacing drifts away from the
        // record index.
        EXPECT_NEAR(f.x, double(i), 0.05 * double(i) + 1) << i;
        worst_bend = std::fmax(worst_bend, std::fabs(rp.first_values[i + 1] - 2 * rp.first_values[i] +
                                                     rp.first_values[i - 1]));
        worst_raw_bend = std::fmax(worst_raw_bend, std::fabs(records[i + 1][3] - 2 * records[i][3] +
                                                             records[i - 1][3]));
    }
    EXPECT_GT(worst_raw_bend, 0.39);
    // The smoothed second differences must stay below 0.01, about forty times smaller than the raw
    // 0.4.
    EXPECT_LT(worst_bend, 0.01);
    // The curve holds the smoothed values as its y.
    EXPECT_EQ(double(rp.first_curve.points[100].y), rp.first_values[100]);
    // The raw samples are kept as read.
    EXPECT_EQ(rp.samples[100].x, float(std::sin(0.05 * 100)));
}

TEST(recorded_path, missing_file_leaves_the_record_unchanged) {
    recorded_path rp;
    rp.samples.push_back(vec3_make(1, 2, 3));
    rp.first_values.push_back(4);
    // On failure the load returns false and keeps the old contents; nothing is cleared.
    EXPECT_FALSE(recorded_path_load(rp, "meshes/no_such_file.sav"));
    ASSERT_EQ(rp.samples.size(), 1u);
    EXPECT_EQ(rp.samples[0].z, 3.0f);
    EXPECT_EQ(rp.first_values[0], 4.0);
}

// The load names the file and what was wrong on standard error, and goes on: a missing file, too
// few records, a trailing partial record. A whole file says nothing.
TEST(recorded_path, load_problems_are_named_on_standard_error) {
    const std::string records = sav_bytes(wavy_records(100));
    struct message_case {
        const char* name;
        std::string bytes;
        const char* message;  // after "<file>: "
    };
    // A null message means nothing may be printed. 10 bytes hold 0 whole records, 28 hold 1, and
    // 2813 is 100 * 28 + 13.
    const message_case cases[] = {
        {"whole.sav", records, nullptr},
        {"ten_bytes.sav", records.substr(0, 10),
         "10 bytes: fewer than two 28-byte records (0 whole), so the camera does not tremble"},
        {"one_record.sav", records.substr(0, 28),
         "28 bytes: fewer than two 28-byte records (1 whole), so the camera does not tremble"},
        {"partial.sav", records + std::string(13, '\x7f'),
         "2813 bytes: not a whole number of 28-byte records; the last 13 bytes are a partial record "
         "and are ignored"},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_temp(c.name, c.bytes);
        recorded_path rp;
        ::testing::internal::CaptureStderr();
        // The load returns true even with too few records; only a file that cannot be opened
        // returns false.
        EXPECT_TRUE(recorded_path_load(rp, path.c_str()));
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.message ? path + ": " + c.message + "\n" : "");
        // The sample count is the number of whole records, bytes / 28; for example, 2813 / 28 =
        // 100.
        EXPECT_EQ(rp.samples.size(), c.bytes.size() / 28);
    }
    recorded_path rp;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(recorded_path_load(rp, "meshes/no_such_file.sav"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "meshes/no_such_file.sav: cannot be opened: No such file or directory; the camera does "
              "not tremble\n");
}

// Files too short to resample down must still load, whatever the smoothing can do with them.
TEST(recorded_path, short_files_load_without_smoothing_past_their_end) {
    for (int n : {0, 1, 3, 4, 19, 25, 79}) {
        const auto records = wavy_records(n);
        recorded_path rp;
        // Bytes are passed straight to recorded_path_load_bytes, with no file, and the length
        // covers exactly n whole records.
        recorded_path_load_bytes(rp, reinterpret_cast<const unsigned char*>(sav_bytes(records).data()),
                                 size_t(n) * 28);
        EXPECT_EQ(rp.samples.size(), size_t(n));
        EXPECT_EQ(rp.first_values.size(), size_t(n));
        // Every smoothed value must be finite, however short the input is.
        for (double v : rp.first_values) EXPECT_TRUE(std::isfinite(v)) << n;
    }
}

TEST(recorded_path, tremor_index_wraps_at_one_less_than_the_sample_count) {
    struct index_case {
        int samples;
        double raw;
        bool usable;
        uint32_t index;
    };
    // Fewer than two samples is unusable and sets the index to 0. Otherwise the index wraps modulo
    // samples - 1: with 101 samples, 87.5 gives 87 and 250 gives 50. -1 becomes 4294967295 as
    // uint32 before the modulo, -0.5 truncates to 0, and 1e30 and NaN are refused. With 2 samples
    // every value wraps to 0.
    const index_case cases[] = {
        {0, 10.0, false, 0},
        {1, 10.0, false, 0},
        {2, 12345.9, true, 0},
        {101, 87.5, true, 87},
        {101, 250.0, true, 50},
        {101, -1.0, true, 4294967295u % 100u},
        {101, -0.5, true, 0},
        {101, 35 * (-2.0 + 300000), true, uint32_t(10499930) % 100u},
        {101, 1e30, false, 0},
        {101, std::numeric_limits<double>::quiet_NaN(), false, 0},
    };
    for (const index_case& c : cases) {
        recorded_path rp;
        rp.samples.assign(size_t(c.samples), vec3_make(0, 0, 0));
        // idx starts at 777, so the test sees that it is written, to 0, even when the value is
        // unusable.
        uint32_t idx = 777;
        EXPECT_EQ(recorded_path_tremor_index(rp, c.raw, idx), c.usable) << c.samples << " " << c.raw;
        EXPECT_EQ(idx, c.index) << c.samples << " " << c.raw;
    }
}

}  // namespace
