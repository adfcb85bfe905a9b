// The asset report and the frame log, written to strings and scratch folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/asset_list.h"
#include "sequence/diagnostics.h"

namespace fs = std::filesystem;

namespace {

// asset_list is shared global state, so it is cleared on both sides of each test; entries appended
// in one test never reach another test's report.
class asset_report : public ::testing::Test {
protected:
    void SetUp() override { asset_list.clear(); }
    void TearDown() override { asset_list.clear(); }
};

// With nothing listed, the report still prints both list headings, zero totals and the load time
// as passed. It then prints the sorted section and "Total sorted : 0".
TEST_F(asset_report, an_empty_list_gives_the_headings_and_zero_totals) {
    std::ostringstream out;
    asset_report_write(out, 1.5, "");
    EXPECT_EQ(out.str(),
              "\n-- JPG LIST\n\n-- 3DS LIST\n\nTotal : 0 files,  0 bytes\nLoadtime :1.5\n\n\n"
              "-- JPG Sorted\n\n-- JPG LIST\n\n-- 3DS LIST\n\nTotal sorted : 0");
}

TEST_F(asset_report, images_and_models_are_listed_sorted_and_copied_once) {
    const fs::path dir = fs::path(testing::TempDir()) / "talvera_report";
    fs::remove_all(dir);
    fs::create_directories(dir / "src");
    const fs::path cwd = fs::current_path();
    // Loaded names are relative, and the copies are found from the working directory, so the test
    // runs from inside src.
    fs::current_path(dir / "src");
    fs::create_directories("textures");
    std::ofstream("textures/wide.jpg") << "picture";
    std::ofstream("box.3ds") << "model";
    asset_list_append("textures/wide.jpg", 3, 512, 256, asset_kind_image);
    asset_list_append("box.3ds", 1000, 0, 0, asset_kind_model);
    // The same image is loaded a second time at another position, which makes a duplicate entry.
    asset_list_append("textures/wide.jpg", 7, 512, 256, asset_kind_image);
    std::ostringstream out;
    const std::string copies = (dir / "copies").string() + "/";
    asset_report_write(out, 0.25, copies);
    const std::string report = out.str();
    // The working directory is put back before any assertion. The ASSERT below can return early
    // and would otherwise leave the process in the scratch folder.
    fs::current_path(cwd);

    EXPECT_NE(report.find("textures/wide.jpg (512,256) @ 3 position. \n"), std::string::npos) << report;
    EXPECT_NE(report.find("box.3ds 1000 position. \n"), std::string::npos) << report;
    // Byte total: 512 × 256 × 3 = 393216 per image load, and two loads give 786432, so the model
    // entry adds nothing to the bytes.
    EXPECT_NE(report.find("Total : 3 files,  786432 bytes\n"), std::string::npos) << report;
    // Listed twice where every load counts, once where each file is copied.
    const size_t sorted = report.find("-- JPG Sorted");
    ASSERT_NE(sorted, std::string::npos);
    const std::string after = report.substr(sorted);
    // Under "JPG Sorted" every load is listed, so the image appears twice. The per-kind lists name
    // each file once, and "Total sorted" counts those two distinct files.
    EXPECT_EQ(after, "-- JPG Sorted\nName  : textures/wide.jpg\nName  : textures/wide.jpg\n\n"
                     "-- JPG LIST\nName  : textures/wide.jpg\n\n-- 3DS LIST\nName  : box.3ds\n\n"
                     "Total sorted : 2");
    EXPECT_TRUE(fs::exists(dir / "copies/textures/wide.jpg"));
    EXPECT_TRUE(fs::exists(dir / "copies/box.3ds"));
    // Copies never overwrite.
    std::ofstream(dir / "copies/box.3ds") << "kept";
    fs::current_path(dir / "src");
    std::ostringstream again;
    asset_report_write(again, 0, copies);
    fs::current_path(cwd);
    std::ifstream kept(dir / "copies/box.3ds");
    std::string word;
    kept >> word;
    EXPECT_EQ(word, "kept");
    fs::remove_all(dir);
}

// A loaded file's name that leaves the run directory is listed but never copied: its copy
// would land outside the copy folder.
TEST_F(asset_report, a_name_that_leaves_the_run_directory_is_not_copied) {
    const fs::path dir = fs::path(testing::TempDir()) / "talvera_report_escape";
    fs::remove_all(dir);
    fs::create_directories(dir / "run/meshes");
    std::ofstream(dir / "outside.JPG") << "not ours";
    const fs::path cwd = fs::current_path();
    fs::current_path(dir / "run");
    // Two names leave the run directory: one climbs out through "..", the other is absolute.
    asset_list_append("meshes/../../outside.JPG", 100000, 8, 8, asset_kind_image);
    asset_list_append((dir / "outside.JPG").string(), 100001, 8, 8, asset_kind_image);
    std::ostringstream out;
    // The copy folder is relative, so any copy would land under run; the next checks look there.
    asset_report_write(out, 0, "diagnostics/brisel/");
    fs::current_path(cwd);
    EXPECT_NE(out.str().find("Name  : meshes/../../outside.JPG"), std::string::npos) << out.str();
    // Neither beside the run directory nor anywhere under it.
    EXPECT_FALSE(fs::exists(dir / "run/diagnostics/outside.JPG"));
    EXPECT_FALSE(fs::exists(dir / "run/diagnostics/brisel/meshes"));
    int files = 0;
    // Counting every regular file in the scratch tree catches a copy written anywhere, not only at
    // the two paths checked above.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) ++files;
    EXPECT_EQ(files, 1) << "only outside.JPG itself";
    fs::remove_all(dir);
}

TEST(frame_log, planned_length_rates_and_the_end_of_the_log) {
    // A planned length of 240 s gives 2400 samples, one per tenth of a second, so sample 17 is
    // stamped 1.7.
    open_frame_log("unused", 240);
    ASSERT_EQ(g_frame_log.samples.size(), 2400u);
    EXPECT_EQ(g_frame_log.samples[17].time, 1.7);
    log_frame(1.0 / frame_log_min_step, 0.05, 0);  // a step of 0
    log_frame(60, 100.04, 0);
    // Both 100.04 and 100.06 fall into sample 1000. The later call overwrites the earlier, leaving
    // rate 50 and time 100.06.
    log_frame(50, 100.06, 0);  // the last frame of a tenth wins
    // Times at or past the planned length, and negative times, change no sample.
    log_frame(60, 240.0, 0);   // past the planned length: nothing
    log_frame(60, -0.5, 0);
    // frame_log_write smooths the vector it is given in place, as the next test shows, so it works
    // on a copy.
    std::vector<frame_log_sample> samples = g_frame_log.samples;
    EXPECT_EQ(samples[1000].rate, 50);
    EXPECT_EQ(samples[1000].time, 100.06);
    std::ostringstream out;
    frame_log_write(out, samples);
    std::istringstream lines(out.str());
    std::string first, t0, r0;
    lines >> first >> t0 >> r0;
    // The output begins with the sample count, then time and rate for each sample. The first
    // sample reads time 0.05 and rate 100000.
    EXPECT_EQ(first, "2400");
    EXPECT_EQ(t0, "0.05");
    EXPECT_EQ(r0, "100000");
    // Resets the global log so later tests start without samples.
    g_frame_log = frame_log_state{};
}

TEST(frame_log, smoothing_keeps_a_level_and_spreads_a_spike) {
    std::vector<frame_log_sample> level(20), spike(20);
    for (auto& s : level) s.rate = 60;
    spike[10].rate = 210;
    std::ostringstream ignored;
    frame_log_write(ignored, level);
    // A flat level survives smoothing up to rounding. A single spike at index 10 is lowered and
    // spread to both neighbours, while the first and last samples keep their raw zero.
    for (const auto& s : level) EXPECT_DOUBLE_EQ(s.rate, 60);
    frame_log_write(ignored, spike);
    // The spike loses height, its neighbours gain some, the ends keep their raw values.
    EXPECT_LT(spike[10].rate, 210);
    EXPECT_GT(spike[10].rate, 0);
    EXPECT_GT(spike[9].rate, 0);
    EXPECT_GT(spike[11].rate, 0);
    EXPECT_EQ(spike[0].rate, 0);
    EXPECT_EQ(spike[19].rate, 0);
}

}  // namespace
