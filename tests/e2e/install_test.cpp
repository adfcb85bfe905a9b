// `cmake --install` into a scratch prefix: the installed program finds its data from any folder
// and draws the same frames as the one in the build's run directory; the desktop entry, the
// metainfo and the manual page pass their validators; without its data it says where it looked.
// And scripts/check-package, which checks the .deb that scripts/package builds from the same
// rules, finds each part missing from a small package made here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "child_process.h"

namespace fs = std::filesystem;

namespace {

const std::string build_dir = TALVERA_BUILD_DIR;

// Reads the whole file unchanged in binary mode; a file that cannot be opened gives an empty
// string.
std::string read_bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class install : public ::testing::Test {
protected:
    // The install runs once for the whole suite, and every test reads the same prefix, so no test
    // may write into it.
    static void SetUpTestSuite() {
        prefix_ = make_temp_folder("prefix");
        // The build folder is passed both as the working folder and as the project to install.
        const child_result r = run_child(build_dir, {"cmake", "--install", build_dir, "--prefix", prefix_});
        installed_ = r.exit_code == 0;
        install_output_ = r.output;
    }
    static void TearDownTestSuite() { fs::remove_all(prefix_); }
    // Each test fails here with cmake's output when the install failed, instead of failing on some
    // missing file later.
    void SetUp() override { ASSERT_TRUE(installed_) << install_output_; }

    static std::string prefix_;
    static bool installed_;
    static std::string install_output_;
};
std::string install::prefix_;
// Stays false until SetUpTestSuite sees cmake exit with 0.
bool install::installed_ = false;
std::string install::install_output_;

TEST_F(install, everything_goes_to_its_place) {
    for (const char* path : {"bin/talvera", "share/talvera/meshes/box.3ds", "share/talvera/cgeffects/fragment_bend3.cpp",
                             "share/talvera/music", "share/applications/talvera.desktop",
                             "share/metainfo/org.talvera.Talvera.metainfo.xml",
                             "share/icons/hicolor/48x48/apps/talvera.png",
                             "share/icons/hicolor/128x128/apps/talvera.png",
                             "share/icons/hicolor/256x256/apps/talvera.png", "share/man/man6/talvera.6.gz",
                             "share/doc/talvera/copyright", "share/doc/talvera/changelog.gz"})
        EXPECT_TRUE(fs::exists(prefix_ + "/" + path)) << path;
    // The program goes only to bin; a copy in the data folder is refused.
    EXPECT_FALSE(fs::exists(prefix_ + "/share/talvera/talvera"));
}

TEST_F(install, the_installed_program_draws_the_same_frame_from_any_folder) {
    const std::string elsewhere = make_temp_folder("elsewhere");
    // Relative arguments: the folder "frames" is made under the working folder, and clock 20 to
    // 20.1 gives the frame named 001200.png in both runs.
    const std::vector<std::string> capture = {"--capture", "frames", "--size", "320x180", "--from", "20", "--to", "20.1"};
    std::vector<std::string> installed = {prefix_ + "/bin/talvera"};
    installed.insert(installed.end(), capture.begin(), capture.end());
    // Run from a fresh folder that has no tie to the prefix, so the data can only be found through
    // the installed layout.
    const child_result a = run_child(elsewhere, installed);
    ASSERT_EQ(a.exit_code, 0) << a.output;
    // The relative output folder is the user's, not the data folder's.
    ASSERT_TRUE(fs::exists(elsewhere + "/frames/001200.png")) << a.output;

    const std::string reference = make_temp_folder("reference");
    std::vector<std::string> built = {TALVERA_BINARY, "--capture", reference + "/frames", "--size", "320x180",
                                      "--from", "20", "--to", "20.1"};
    // The reference is the build's program in its own run directory; the same arguments with an
    // absolute output folder.
    const child_result b = run_child(TALVERA_RUN_DIR, built);
    ASSERT_EQ(b.exit_code, 0) << b.output;
    // Byte for byte: same pixels and same PNG encoding.
    EXPECT_EQ(read_bytes(elsewhere + "/frames/001200.png"), read_bytes(reference + "/frames/001200.png"));
    fs::remove_all(elsewhere);
    fs::remove_all(reference);
}

// Every file the run directory's manifest names is installed as it was generated.
TEST_F(install, the_installed_program_finds_its_data_whole) {
    // Only the prefix's data folder can be found.
    const child_result r =
        run_child("/", {"env", "XDG_DATA_DIRS=/nonexistent", prefix_ + "/bin/talvera", "--check-assets"});
    // From "/" with the data path sent nowhere, exit code 0 from --check-assets means the program
    // found the prefix's data from where its binary lies and that the check passed.
    EXPECT_EQ(r.exit_code, 0) << r.output;
}

TEST_F(install, desktop_entry_metainfo_and_manual_page_pass_their_validators) {
    const child_result desktop =
        run_child("/", {"desktop-file-validate", prefix_ + "/share/applications/talvera.desktop"});
    EXPECT_EQ(desktop.exit_code, 0) << desktop.output;
    // Some of the validator's complaints still end with exit code 0, so the word "error" in its
    // output fails the test too.
    EXPECT_EQ(desktop.output.find("error"), std::string::npos) << desktop.output;
    const child_result meta = run_child(
        "/", {"appstreamcli", "validate", "--no-net", prefix_ + "/share/metainfo/org.talvera.Talvera.metainfo.xml"});
    EXPECT_EQ(meta.exit_code, 0) << meta.output;
    // groff reads the page with every warning on and says nothing.
    const std::string page = prefix_ + "/share/man/man6/talvera.6.gz";
    // The pipe needs a shell; the path is quoted for it. With -z groff prints no page, so any
    // output is a warning or an error.
    const child_result man = run_child("/", {"sh", "-c", "gzip -dc '" + page + "' | groff -man -ww -z"});
    EXPECT_EQ(man.exit_code, 0) << man.output;
    EXPECT_EQ(man.output, "");
    const child_result text = run_child("/", {"gzip", "-dc", page});
    EXPECT_EQ(text.exit_code, 0) << text.output;
    // In C++ the pattern is the text \-\-capture, the escaped hyphens the page source carries for
    // the option.
    EXPECT_NE(text.output.find("\\-\\-capture"), std::string::npos);
}

TEST(data_folder, a_missing_data_folder_is_named_and_ends_with_1) {
    const std::string alone = make_temp_folder("alone");
    // The binary is copied alone, with no data folder beside it.
    fs::copy_file(TALVERA_BINARY, alone + "/talvera");
    const child_result r = run_child(alone, {"env", "XDG_DATA_DIRS=" + alone + "/nowhere", alone + "/talvera",
                                             "--capture", "frames", "--to", "0.1"});
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("cannot find the show's data"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(alone + "/nowhere/talvera"), std::string::npos) << r.output;
    // A folder given with --data is named in the failure as it was given.
    const child_result named = run_child(alone, {alone + "/talvera", "--data", alone + "/nothing", "--check-assets"});
    EXPECT_EQ(named.exit_code, 1) << named.output;
    EXPECT_NE(named.output.find(alone + "/nothing"), std::string::npos) << named.output;
    fs::remove_all(alone);
}

// A package with every part check-package looks for, one data file named by its manifest, and
// the Depends field a real build gets; each row takes one part away.
TEST(check_package, names_the_part_a_package_lacks) {
    if (run_child("/", {"dpkg-deb", "--version"}).exit_code != 0) GTEST_SKIP() << "dpkg-deb not installed";
    const std::string check = std::string(TALVERA_SOURCE_DIR) + "/scripts/check-package";
    // An empty removed means nothing is taken away; a null depends takes the first row's list, the
    // one a real build gets.
    const struct {
        const char* removed;  // a file under the package root, or "" for the whole package
        const char* depends;
        const char* says;     // "" when the package is whole
    } rows[] = {
        {"", "libc6, libsdl2-2.0-0, libgtk-3-0, libmpg123-0, libfreetype6, libepoxy0, libgl1, fonts-liberation", ""},
        {"usr/share/man/man6/talvera.6.gz", nullptr, "lacks /usr/share/man/man6/talvera.6.gz"},
        {"usr/share/talvera/meshes/room.obj", nullptr, "lacks /usr/share/talvera/meshes/room.obj"},
        {"usr/share/icons/hicolor/48x48/apps/talvera.png", nullptr, "lacks /usr/share/icons/hicolor/48x48/apps/talvera.png"},
        {"usr/share/applications/talvera.desktop", nullptr, "the desktop entry"},
        {"usr/share/metainfo/org.talvera.Talvera.metainfo.xml", nullptr, "the AppStream metainfo"},
        {"usr/share/talvera/manifest/assetgen.txt", nullptr, "manifest names no data files"},
        {"", "libc6, libsdl2-2.0-0, libgtk-3-0, libmpg123-0, libfreetype6, libepoxy0, fonts-liberation", "Depends lacks libgl1"},
    };
    const std::string folder = make_temp_folder("check_package");
    for (const auto& row : rows) {
        const std::string root = folder + "/root";
        // The tree is built again for each row, so one row's removed file does not carry into the
        // next.
        fs::remove_all(root);
        for (const char* file : {"usr/bin/talvera", "usr/share/applications/talvera.desktop",
                                 "usr/share/metainfo/org.talvera.Talvera.metainfo.xml",
                                 "usr/share/icons/hicolor/48x48/apps/talvera.png",
                                 "usr/share/icons/hicolor/128x128/apps/talvera.png",
                                 "usr/share/icons/hicolor/256x256/apps/talvera.png", "usr/share/man/man6/talvera.6.gz",
                                 "usr/share/doc/talvera/copyright", "usr/share/doc/talvera/changelog.gz",
                                 "usr/share/talvera/meshes/room.obj"}) {
            fs::create_directories(fs::path(root + "/" + file).parent_path());
            std::ofstream(root + "/" + file) << "x\n";
        }
        // The program must be executable in the package; owner_all gives its owner read, write and
        // execute.
        fs::permissions(root + "/usr/bin/talvera", fs::perms::owner_all);
        fs::create_directories(root + "/usr/share/talvera/manifest");
        // The manifest names one data file, meshes/room.obj: the whole package then reports "1
        // data files", and the row that removes room.obj is reported by its path.
        std::ofstream(root + "/usr/share/talvera/manifest/assetgen.txt") << "0123 2 meshes/room.obj\n";
        fs::create_directories(root + "/DEBIAN");
        // The Depends list of the last row leaves out only libgl1, which check-package must name.
        std::ofstream(root + "/DEBIAN/control")
            << "Package: talvera\nVersion: 0.1.0\nArchitecture: amd64\nMaintainer: T <t@example.org>\n"
            << "Depends: " << (row.depends ? row.depends : rows[0].depends) << "\nDescription: test\n";
        // Only a non-empty removed path is taken away; the empty string keeps the package whole.
        if (*row.removed) fs::remove(root + "/" + row.removed);
        const std::string deb = folder + "/talvera.deb";
        // --root-owner-group makes every file in the package belong to root.
        const child_result built = run_child(folder, {"dpkg-deb", "--build", "--root-owner-group", root, deb});
        ASSERT_EQ(built.exit_code, 0) << built.output;

        const child_result r = run_child(folder, {check, deb});
        // An empty says marks the whole package, which must pass with exit code 0; every other row
        // must fail with 1 and name its part.
        if (!*row.says) {
            EXPECT_EQ(r.exit_code, 0) << r.output;
            EXPECT_NE(r.output.find("1 data files"), std::string::npos) << r.output;
        } else {
            EXPECT_EQ(r.exit_code, 1) << row.says << "\n" << r.output;
            EXPECT_NE(r.output.find(row.says), std::string::npos) << r.output;
        }
    }
    fs::remove_all(folder);
}

}  // namespace
