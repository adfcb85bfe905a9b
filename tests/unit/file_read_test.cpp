// Every reader of the program against what a user can put where a file should be: a folder, a
// named pipe, a file it may not read, an empty file and one far too large. Each is refused with
// the reason, by a reader that returns (a pipe must not hold it) and throws nothing; a reader that
// prints its own line names the file in it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/asset_check.h"
#include "base/file_read.h"
#include "base/process_end.h"
#include "base/run_manifest.h"
#include "game/game_input.h"
#include "geometry/obj_reader.h"
#include "geometry/recorded_path.h"
#include "render/model_import.h"
#include "render/render_context.h"
#include "render/shader_effects.h"
#include "render/texture_loader.h"
#include "render_fixtures.h"
#include "sequence/clock.h"
#include "sequence/state_recorder.h"

namespace {

// What a reader made of a path: whether it refused it, and what it said (its line on standard
// error, or the problem it handed back).
struct outcome {
    bool refused = false;
    std::string said;
};

struct reader {
    const char* name;
    file_kind kind;        // the limit the oversized file is made one byte beyond
    bool names_the_file;   // prints its own line, which must name the file
    std::function<outcome(const std::string& path)> read;
};

// Runs f with standard error captured into the outcome's text.
outcome printed(const std::function<bool()>& f) {
    testing::internal::CaptureStderr();
    outcome o;
    o.refused = f();
    o.said = testing::internal::GetCapturedStderr();
    return o;
}

std::vector<reader> readers() {
    static std::unique_ptr<render_context> ctx;
    ctx = std::make_unique<render_context>();
    auto check = [](asset_kind kind) {
        return [kind](const std::string& path) {
            outcome o;
            o.refused = !check_asset("", asset_entry{path, kind}, o.said);
            return o;
        };
    };
    return {
        {"mesh", file_kind_mesh, true,
         [](const std::string& path) {
             std::vector<face_group> groups;
             return printed([&] {
                 return obj_read(path.c_str(), groups) == obj_read_result::cannot_open && groups.empty();
             });
         }},
        {"3DS model", file_kind_model, true,
         [](const std::string& path) {
             return printed([&] {
                 import_3ds_model(*ctx, 3, 1.0, path);
                 return ctx->models[3].meshes.empty();
             });
         }},
        {"recorded path", file_kind_recorded_path, true,
         [](const std::string& path) {
             recorded_path rp;
             return printed([&] { return !recorded_path_load(rp, path.c_str()) && rp.samples.empty(); });
         }},
        {"JPEG texture", file_kind_image, true,
         [](const std::string& path) {
             g_process_end = process_end_state{};
             return printed([&] {
                 load_jpeg_texture(*ctx, path, 40);
                 return g_process_end.requested && g_process_end.exit_code == exit_code_failure;
             });
         }},
        {"PNG image", file_kind_image, false,
         [](const std::string& path) {
             decoded_image image;
             outcome o;
             o.refused = png_decode_file(path, png_mode::grey, image, o.said) != png_status::ok && image.empty();
             return o;
         }},
        {"effect", file_kind_effect, true,
         [](const std::string& path) {
             g_process_end = process_end_state{};
             return printed([&] {
                 load_fragment_program(*ctx, path.c_str(), 7);
                 return g_process_end.requested && g_process_end.exit_code == exit_code_failure;
             });
         }},
        {"sound", file_kind_sound, false,
         [](const std::string& path) {
             outcome o;
             o.refused = sound_file_load(path.c_str(), o.said) == nullptr;
             return o;
         }},
        {"state file", file_kind_state, true,
         [](const std::string& path) {
             g_state_recorder.snapshots.resize(1);
             return printed([&] {
                 read_state_file(path);
                 return g_state_recorder.snapshots.empty();
             });
         }},
        {"game recording", file_kind_recording, true,
         [](const std::string& path) {
             std::vector<game_input_frame> frames;
             outcome o;
             o.refused = !game_input_read(path, frames, o.said) && frames.empty();
             return o;
         }},
        {"asset check: mesh", file_kind_mesh, false, check(asset_kind::mesh_obj)},
        {"asset check: 3DS model", file_kind_model, false, check(asset_kind::model_3ds)},
        {"asset check: recorded path", file_kind_recorded_path, false, check(asset_kind::recorded_path)},
        {"asset check: JPEG", file_kind_image, false, check(asset_kind::jpeg)},
        {"asset check: PNG", file_kind_image, false, check(asset_kind::png_frame)},
        {"asset check: effect", file_kind_effect, false, check(asset_kind::effect)},
        {"asset check: sound", file_kind_sound, false, check(asset_kind::sound)},
        {"asset check: against the manifest", file_kind_generated, false,
         [](const std::string& path) {
             manifest_entry entry;
             entry.path = path;
             entry.size = 1;
             outcome o;
             o.said = manifest_compare("", entry);
             o.refused = !o.said.empty();
             return o;
         }},
    };
}

// Runs the reader as the unprivileged user "nobody" in a child process, for the file that root
// could read whatever its mode. False when the child cannot give up root.
bool read_as_nobody(const reader& r, const std::string& path, outcome& out) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
        const outcome o = r.read(path);
        const std::string text = std::string(o.refused ? "1" : "0") + o.said;
        if (::write(fds[1], text.data(), text.size()) != ssize_t(text.size())) _exit(4);
        _exit(0);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return false;
    out.refused = text[0] == '1';
    out.said = text.substr(1);
    return true;
}

class file_read_test : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TALVERA_UNATTENDED", "1", 1);  // the loaders' message boxes only print
        // Others may pass through the folder: the unreadable file is refused for its own mode.
        ::chmod(dir.path.c_str(), 0755);
    }
    void TearDown() override {
        g_process_end = process_end_state{};
        g_state_recorder = state_recorder{};
    }
    scratch_dir dir;
};

TEST_F(file_read_test, every_reader_refuses_what_is_not_a_readable_file_of_sane_size) {
    const std::string folder = dir.file("folder.dat");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string pipe = dir.file("pipe.dat");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const std::string unreadable = dir.file("unreadable.dat");
    {
        FILE* f = std::fopen(unreadable.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("v 1 2 3\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    const std::string empty = dir.file("empty.dat");
    std::fclose(std::fopen(empty.c_str(), "w"));
    const bool root = ::geteuid() == 0;

    for (const reader& r : readers()) {
        // One byte past the reader's limit, as a sparse file: nothing of it is on the disk.
        const std::string oversized = dir.file(std::string("oversized_") + r.kind.name + ".dat");
        {
            const int fd = ::open(oversized.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, off_t(r.kind.max_bytes + 1)), 0);
            ::close(fd);
        }
        const struct {
            const char* what;
            std::string path;
            const char* reason;
        } cases[] = {
            {"a folder", folder, "is a folder, not a file"},
            {"a named pipe", pipe, "is a named pipe, not a file"},
            {"an unreadable file", unreadable, "cannot be opened: Permission denied"},
            {"an empty file", empty, "is empty"},
            {"an oversized file", oversized, " more than the "},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(r.name) + ", " + c.what);
            outcome o;
            if (c.path == unreadable && root) {
                // Root reads whatever the mode says; the reader is tried as a user who may not.
                if (!read_as_nobody(r, c.path, o)) {
                    std::printf("[ SKIPPED  ] %s on %s: cannot run as nobody\n", r.name, c.what);
                    continue;
                }
            } else {
                o = r.read(c.path);
            }
            EXPECT_TRUE(o.refused) << o.said;
            EXPECT_NE(o.said.find(c.reason), std::string::npos) << o.said;
            if (r.names_the_file) {
                EXPECT_NE(o.said.find(c.path + ": "), std::string::npos) << o.said;
            }
        }
        ::unlink(oversized.c_str());
    }
}

// The reader's own refusals, and a regular file that is read whole.
TEST_F(file_read_test, a_regular_file_is_read_whole_and_the_rest_is_named) {
    const std::string text(100000, 'x');
    const std::string path = dir.file("whole.txt");
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    std::string read, problem;
    ASSERT_TRUE(file_read_text(path, file_kind_mesh, read, problem)) << problem;
    EXPECT_EQ(read, text);
    EXPECT_TRUE(problem.empty());

    std::vector<uint8_t> bytes;
    EXPECT_FALSE(file_read(dir.file("missing.txt"), file_kind_mesh, bytes, problem));
    EXPECT_EQ(problem, "cannot be opened: No such file or directory");
    EXPECT_FALSE(file_read("/dev/null", file_kind_mesh, bytes, problem));
    EXPECT_EQ(problem, "is a device, not a file");
    EXPECT_FALSE(file_read(path, file_kind{"a tiny thing", 99999}, bytes, problem));
    EXPECT_EQ(problem, "is 100000 bytes, more than the 99999 bytes a tiny thing may have");
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(file_problem_line("meshes/a.obj", "is empty"), "meshes/a.obj: is empty");
}

}  // namespace
