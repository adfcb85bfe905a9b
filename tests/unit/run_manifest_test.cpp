// SHA-256 against the standard's test vectors, and the run directory's manifest: written,
// read back, compared with files that changed, and lines that are not entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/run_manifest.h"
#include "base/sha256.h"

namespace fs = std::filesystem;

namespace {

// Each case is checked twice: sha256_hex over the whole input must give the listed digest, then
// the same bytes go through sha256_update in pieces and sha256_finish_hex must give the identical
// string.
TEST(sha256, standard_vectors_whole_and_in_pieces) {
    struct vector_case {
        std::string input;
        const char* digest;
    };
    const vector_case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // Lengths around the padding boundary: 55 bytes fit one block, 56 and 64 need a second.
        {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
        {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const vector_case& c : cases) {
        // The trace names the case by its length, because several inputs are long runs of one
        // character.
        SCOPED_TRACE(c.input.size());
        const std::string whole = sha256_hex(c.input.data(), c.input.size());
        EXPECT_EQ(whole, c.digest);
        // Fed in uneven pieces the digest is the same.
        sha256_state s;
        size_t at = 0;
        // Piece sizes follow step*3 % 97 + 1, giving 1, 4, 13, 40, 24, 73, 26, and so on, always
        // between 1 and 97. The pieces therefore cross 64-byte block edges at shifting offsets,
        // and min trims the last piece to what remains.
        for (size_t step = 1; at < c.input.size(); step = step * 3 % 97 + 1) {
            const size_t n = std::min(step, c.input.size() - at);
            sha256_update(s, c.input.data() + at, n);
            at += n;
        }
        EXPECT_EQ(sha256_finish_hex(s), whole);
    }
}

// The directory is named after the process id, so separate test processes do not share it. It is
// removed first to drop anything left by an earlier run, and removed again by the destructor. The
// two subfolders exist up front because write only opens files.
struct temp_run_dir {
    fs::path path;
    temp_run_dir() {
        path = fs::temp_directory_path() / ("talvera_manifest_" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path / "meshes");
        fs::create_directories(path / "music");
    }
    ~temp_run_dir() { fs::remove_all(path); }
    void write(const std::string& name, const std::string& bytes) const {
        // trunc matters when a file is rewritten shorter: the "cut short" check needs the old tail
        // gone. The temporary stream closes at the end of the statement, so the bytes are on disk
        // before the next call reads them.
        std::ofstream(path / name, std::ios::binary | std::ios::trunc) << bytes;
    }
};

TEST(run_manifest, lists_files_and_finds_every_change) {
    const temp_run_dir dir;
    dir.write("meshes/a.obj", "o a\nv 1 2 3\n");
    dir.write("music/Two words.mp3", std::string(300, '\x55'));
    std::string error;
    // The paths are given unnormalised, with a doubled slash and a leading "./". They are read
    // back as "meshes/a.obj" and "music/Two words.mp3", in that order rather than the order given,
    // and the space in the name survives.
    ASSERT_TRUE(manifest_write(dir.path.string(), "gen", {"music//Two words.mp3", "./meshes/a.obj"}, error))
        << error;

    std::vector<manifest_entry> listed;
    std::vector<std::string> problems;
    ASSERT_TRUE(manifest_read(dir.path.string(), listed, problems));
    EXPECT_TRUE(problems.empty());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].path, "meshes/a.obj");
    // 12 is "o a\n" (4 bytes) plus "v 1 2 3\n" (8 bytes).
    EXPECT_EQ(listed[0].size, 12u);
    EXPECT_EQ(listed[1].path, "music/Two words.mp3");
    EXPECT_EQ(listed[1].sha256, sha256_hex(std::string(300, '\x55').data(), 300));
    for (const manifest_entry& e : listed) EXPECT_EQ(manifest_compare(dir.path.string(), e), "") << e.path;

    // Cut short, changed in place, removed.
    dir.write("meshes/a.obj", "o a\nv 1 2");
    // "o a\nv 1 2" is 9 bytes, so the size difference is reported and no hash is needed.
    EXPECT_EQ(manifest_compare(dir.path.string(), listed[0]), "9 bytes, generated with 12");
    dir.write("meshes/a.obj", "o a\nv 1 2 4\n");
    // This content is again 12 bytes with one digit changed, so only the SHA-256 can tell it
    // apart.
    EXPECT_EQ(manifest_compare(dir.path.string(), listed[0]), "same size as generated, different SHA-256");
    fs::remove(dir.path / "music/Two words.mp3");
    EXPECT_EQ(manifest_compare(dir.path.string(), listed[1]), "missing");
}

TEST(run_manifest, no_folder_is_no_manifest_and_bad_lines_are_named) {
    const temp_run_dir dir;
    std::vector<manifest_entry> listed;
    std::vector<std::string> problems;
    // The manifest folder does not exist yet, so read returns false; a missing folder counts as no
    // manifest rather than as a bad one.
    EXPECT_FALSE(manifest_read(dir.path.string(), listed, problems));

    fs::create_directories(dir.path / manifest_folder);
    const std::string digest(64, 'a');
    dir.write("manifest/gen.txt", digest + " 12 meshes/a.obj\n" +       // fine
                                      "not a line\n" +                   // no fields
                                      digest + " twelve meshes/b.obj\n" +  // size not a number
                                      digest.substr(1) + " 3 meshes/c.obj\n" +  // short digest
                                      digest + " 3 meshes//d.obj\n" +    // path not normalised
                                      digest + " 5 meshes/a.obj\n");     // listed twice
    ASSERT_TRUE(manifest_read(dir.path.string(), listed, problems));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, "meshes/a.obj");
    ASSERT_EQ(problems.size(), 5u);
    for (size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(problems[i].rfind("manifest/gen.txt: line " + std::to_string(i + 2), 0), 0u) << problems[i];
}

}  // namespace
