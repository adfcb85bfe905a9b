// The asset generator writes the same bytes on every run: two runs into two empty folders give
// the same files with the same contents. Its manifest lists every file the run wrote, and only
// those, with their sizes and digests: a generator that writes a file past the writers' notes
// shows up here.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/run_manifest.h"
#include "base/sha256.h"

namespace {

// Relative path -> contents of every regular file below `root`.
void files_collect(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out) {
    DIR* dir = ::opendir((root + "/" + relative).c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string rel = relative.empty() ? name : relative + "/" + name;
        struct stat info;
        if (::stat((root + "/" + rel).c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            files_collect(root, rel, out);
        } else {
            std::ifstream in(root + "/" + rel, std::ios::binary);
            out[rel] = std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    ::closedir(dir);
}

std::string generate(const std::string& folder) {
    const std::string command = std::string("\"") + TALVERA_ASSETGEN + "\" \"" + folder + "\" > /dev/null";
    return std::system(command.c_str()) == 0 ? folder : "";
}

// Removes the temporary folder however the test ends.
struct temp_folder {
    std::string path;
    ~temp_folder() {
        if (path.empty()) return;
        [[maybe_unused]] const int status = std::system(("rm -rf \"" + path + "\"").c_str());
    }
};

TEST(asset_generator, two_runs_write_identical_bytes) {
    char pattern[] = "/tmp/talvera_assetgen_XXXXXX";
    const char* base = ::mkdtemp(pattern);
    ASSERT_NE(base, nullptr);
    const temp_folder cleanup{base};
    const std::string first = generate(std::string(base) + "/first");
    const std::string second = generate(std::string(base) + "/second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    std::map<std::string, std::string> a, b;
    files_collect(first, "", a);
    files_collect(second, "", b);
    // The run writes the shared assets at least.
    EXPECT_TRUE(a.count("meshes/box.3ds"));
    EXPECT_TRUE(a.count("meshes/try1.sav"));
    EXPECT_TRUE(a.count("textures/theloader.jpg"));
    EXPECT_TRUE(a.count("test_video2/0838.png"));
    ASSERT_EQ(a.size(), b.size());

    std::vector<manifest_entry> listed;
    std::vector<std::string> problems;
    ASSERT_TRUE(manifest_read(first, listed, problems));
    EXPECT_TRUE(problems.empty());
    std::map<std::string, const manifest_entry*> by_path;
    for (const manifest_entry& e : listed) by_path[e.path] = &e;
    for (const auto& [name, bytes] : a) {
        if (name.rfind(std::string(manifest_folder) + "/", 0) == 0) continue;
        const auto entry = by_path.find(name);
        if (entry == by_path.end()) {
            ADD_FAILURE() << name << " was written but is not in the manifest";
            continue;
        }
        EXPECT_EQ(entry->second->size, bytes.size()) << name;
        EXPECT_EQ(entry->second->sha256, sha256_hex(bytes.data(), bytes.size())) << name;
        by_path.erase(entry);
    }
    for (const auto& [name, entry] : by_path) ADD_FAILURE() << name << " is in the manifest but was not written";

    for (const auto& [name, bytes] : a) {
        const auto other = b.find(name);
        ASSERT_NE(other, b.end()) << name << " only in the first run";
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

}  // namespace
