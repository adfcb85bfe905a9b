// The places the program looks for its data, in order.
#include <gtest/gtest.h>

#include "app/data_dir.h"

namespace {

// Compares the whole returned list, so order matters. A non-empty explicit folder stands alone.
// Otherwise the working, executable and installed folders come first, with empty ones dropped, and
// the XDG-derived folders follow.
TEST(data_dir, candidates_in_order) {
    using list = std::vector<std::string>;
    const struct {
        const char* what;
        std::string explicit_folder, working, executable, installed;
        // A null pointer and an empty string give the same two /usr folders. Empty parts between
        // colons add nothing, so ":/a::/c:" yields only /a/talvera and /c/talvera.
        const char* xdg;
        list want;
    } cases[] = {
        {"--data alone", "/data", "/home/me", "/opt/bin", "/opt/share/talvera", "/x", {"/data"}},
        {"default XDG", "", "/home/me", "/opt/bin", "/opt/share/talvera", nullptr,
         {"/home/me", "/opt/bin", "/opt/share/talvera", "/usr/local/share/talvera", "/usr/share/talvera"}},
        {"empty XDG is the default", "", "/w", "/b", "/s", "",
         {"/w", "/b", "/s", "/usr/local/share/talvera", "/usr/share/talvera"}},
        {"XDG with empty parts", "", "/w", "/b", "/s", ":/a::/c:", {"/w", "/b", "/s", "/a/talvera", "/c/talvera"}},
        {"no folder of its own", "", "", "", "", "/a", {"/a/talvera"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data_dir_candidates(c.explicit_folder, c.working, c.executable, c.installed, c.xdg), c.want) << c.what;
}

}  // namespace
