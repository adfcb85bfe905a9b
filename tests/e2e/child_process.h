// Runs the program (or any command) as a child process in a given folder and collects its exit
// code and output, for end-to-end tests. Arguments are passed as they are, without a shell.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

extern char** environ;

struct child_result {
    int exit_code = -1;  // -1 when the child did not exit normally (a signal)
    std::string output;  // standard output and standard error together
};

inline child_result run_child(const std::string& folder, std::vector<std::string> args) {
    child_result result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, size_t(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

// A fresh empty folder under /tmp.
inline std::string make_temp_folder(const char* tag) {
    std::string pattern = std::string("/tmp/talvera_") + tag + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = ::mkdtemp(buf.data());
    return made ? made : "";
}

// A copy of the build's run directory made of links to the real files, with the folders that
// hold `replaced` (paths relative to it) made real so that those files can be written over; the
// replaced files themselves are left out for the test to put in.
inline std::string run_dir_copy(const char* tag, const std::vector<std::string>& replaced) {
    namespace fs = std::filesystem;
    const std::string run_dir = TALVERA_RUN_DIR;
    const std::string copy = make_temp_folder(tag);
    std::set<std::string> own;
    for (const std::string& r : replaced) own.insert(r.substr(0, r.find('/')));
    for (const auto& entry : fs::directory_iterator(run_dir)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        if (!own.count(name)) {
            fs::create_directory_symlink(entry.path(), copy + "/" + name);
            continue;
        }
        fs::create_directory(copy + "/" + name);
        for (const auto& file : fs::directory_iterator(entry.path()))
            fs::create_symlink(file.path(), copy + "/" + name + "/" + file.path().filename().string());
    }
    for (const std::string& r : replaced) fs::remove(copy + "/" + r);
    return copy;
}
