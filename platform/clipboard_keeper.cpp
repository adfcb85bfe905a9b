#include "platform/clipboard_keeper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

using keeper_clock = std::chrono::steady_clock;

// The helper's display, its selection window and the text it serves.
struct keeper_state {
    Display* display = nullptr;
    Window window = 0;          // unmapped; owns the selection
    Time owned_since = 0;       // server time at which the selection was taken
    Atom clipboard = None, targets = None, timestamp = None, utf8 = None, text = None,
         plain_utf8 = None, time_probe = None;
    std::string content;
};

// Requests for a window that has gone in the meantime fail on the server; that is the
// requestor's business, not a reason to stop serving (Xlib's default handler would exit).
int keeper_ignore_error(Display*, XErrorEvent*) { return 0; }

// The display has closed: there is nobody left to serve.
int keeper_display_gone(Display*) { _exit(0); }

bool read_all(int fd, std::string& out) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        out.append(buffer, size_t(n));
    }
}

// The one line the parent waits for: "ok" or what went wrong.
void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The server's current time, for taking the selection with a real time stamp as ICCCM asks:
// an empty append to a property of our own window comes back as an event that carries it.
Time server_time(keeper_state& k) {
    XSelectInput(k.display, k.window, PropertyChangeMask);
    const unsigned char nothing = 0;
    XChangeProperty(k.display, k.window, k.time_probe, XA_STRING, 8, PropModeAppend, &nothing, 0);
    XEvent event;
    XWindowEvent(k.display, k.window, PropertyChangeMask, &event);
    return event.xproperty.time;
}

bool is_text_target(const keeper_state& k, Atom target) {
    return target == k.utf8 || target == XA_STRING || target == k.text || target == k.plain_utf8;
}

// Puts the asked form of the text on the requestor's property and tells it so; anything else is
// refused with property None. The records are ASCII, so STRING (Latin-1) gets the same bytes.
void answer(keeper_state& k, const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    // Clients from before ICCCM 2 leave the property out and mean the target's name.
    const Atom property = request.property != None ? request.property : request.target;
    const bool ours = request.selection == k.clipboard &&
                      (request.time == CurrentTime || request.time >= k.owned_since);
    if (ours && request.target == k.targets) {
        const Atom list[] = {k.targets, k.timestamp, k.utf8, XA_STRING, k.text, k.plain_utf8};
        XChangeProperty(k.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(list), int(sizeof list / sizeof list[0]));
        reply.xselection.property = property;
    } else if (ours && request.target == k.timestamp) {
        const long time = long(k.owned_since);
        XChangeProperty(k.display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&time), 1);
        reply.xselection.property = property;
    } else if (ours && is_text_target(k, request.target)) {
        // TEXT leaves the encoding to the owner: UTF-8, like the other text forms.
        const Atom type = request.target == k.text ? k.utf8 : request.target;
        XChangeProperty(k.display, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(k.content.data()),
                        int(k.content.size()));
        reply.xselection.property = property;
    }
    XSendEvent(k.display, request.requestor, False, NoEventMask, &reply);
    XFlush(k.display);
}

// Serves until the selection is taken or the time is up.
void serve(keeper_state& k, double seconds) {
    const auto end = keeper_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        while (XPending(k.display) > 0) {
            XEvent event;
            XNextEvent(k.display, &event);
            if (event.type == SelectionClear && event.xselectionclear.selection == k.clipboard)
                return;
            if (event.type == SelectionRequest) answer(k, event.xselectionrequest);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - keeper_clock::now());
        if (left.count() <= 0) return;
        pollfd connection{ConnectionNumber(k.display), POLLIN, 0};
        poll(&connection, 1, int(std::min<long long>(left.count() + 1, 1000)));
    }
}

}  // namespace

int clipboard_keeper_main(const char* seconds_text) {
    char* end = nullptr;
    const double seconds = seconds_text ? std::strtod(seconds_text, &end) : 0.0;
    if (!seconds_text || end == seconds_text || *end != '\0' || !(seconds > 0) || seconds > 86400) {
        std::fprintf(stderr, "talvera: %s needs a number of seconds from 0 to 86400\n",
                     clipboard_keeper_option);
        return 2;
    }
    // The helper holds no folder: the run directory may go (or be unmounted) while it lives.
    // Staying where it is, should that fail, does no harm.
    if (chdir("/") != 0) {
    }
    keeper_state k;
    if (!read_all(STDIN_FILENO, k.content)) {
        say("cannot read the text from standard input");
        return 1;
    }
    k.display = XOpenDisplay(nullptr);
    if (!k.display) {
        const char* name = std::getenv("DISPLAY");
        const std::string text = std::string("cannot open the X display ") + (name ? name : "(DISPLAY is not set)");
        say(text.c_str());
        return 1;
    }
    XSetErrorHandler(keeper_ignore_error);
    XSetIOErrorHandler(keeper_display_gone);
    // The whole text goes in one request; room is left for the request's own header.
    long max_units = XExtendedMaxRequestSize(k.display);
    if (max_units == 0) max_units = XMaxRequestSize(k.display);
    const size_t max_bytes = size_t(max_units) * 4 - 256;
    if (k.content.size() > max_bytes) {
        const std::string text = "the text is too long for one X request (" +
                                 std::to_string(k.content.size()) + " bytes, at most " +
                                 std::to_string(max_bytes) + ")";
        say(text.c_str());
        XCloseDisplay(k.display);
        return 1;
    }
    k.clipboard = XInternAtom(k.display, "CLIPBOARD", False);
    k.targets = XInternAtom(k.display, "TARGETS", False);
    k.timestamp = XInternAtom(k.display, "TIMESTAMP", False);
    k.utf8 = XInternAtom(k.display, "UTF8_STRING", False);
    k.text = XInternAtom(k.display, "TEXT", False);
    k.plain_utf8 = XInternAtom(k.display, "text/plain;charset=utf-8", False);
    k.time_probe = XInternAtom(k.display, "TALVERA_CLIPBOARD_TIME", False);
    k.window = XCreateSimpleWindow(k.display, DefaultRootWindow(k.display), 0, 0, 1, 1, 0, 0, 0);
    k.owned_since = server_time(k);
    XSetSelectionOwner(k.display, k.clipboard, k.window, k.owned_since);
    if (XGetSelectionOwner(k.display, k.clipboard) != k.window) {
        say("could not take the clipboard");
        XCloseDisplay(k.display);
        return 1;
    }
    say("ok");
    // Nobody reads our output from here on, and the parent's terminal may go.
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd >= 0) {
        dup2(null_fd, STDOUT_FILENO);
        dup2(null_fd, STDERR_FILENO);
        close(null_fd);
    }
    serve(k, seconds);
    XDestroyWindow(k.display, k.window);
    XCloseDisplay(k.display);
    return 0;
}

bool clipboard_keeper_start(const char* program, const std::string& text, double seconds,
                            double answer_timeout, std::string& problem, int* helper_pid) {
    // The text goes through a socket so that a helper that died early gives an error here, not
    // SIGPIPE; the answer comes back through a pipe.
    int text_fds[2], answer_fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, text_fds) != 0) {
        problem = std::string("no socket for the helper: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(answer_fds, O_CLOEXEC) != 0) {
        problem = std::string("no pipe for the helper: ") + std::strerror(errno);
        close(text_fds[0]);
        close(text_fds[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, text_fds[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, answer_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours stays open in a process that outlives us (a test's output pipe, a
    // lock file).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    char seconds_text[32];
    std::snprintf(seconds_text, sizeof seconds_text, "%g", seconds);
    char name[] = "talvera";
    char option[32];
    std::snprintf(option, sizeof option, "%s", clipboard_keeper_option);
    char* argv[] = {name, option, seconds_text, nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(text_fds[1]);
    close(answer_fds[1]);
    if (spawned != 0) {
        problem = std::string("cannot start ") + program + ": " + std::strerror(spawned);
        close(text_fds[0]);
        close(answer_fds[0]);
        return false;
    }
    if (helper_pid) *helper_pid = int(pid);

    size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(text_fds[0], text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        sent += size_t(n);
    }
    close(text_fds[0]);

    std::string line;
    const auto end = keeper_clock::now() + std::chrono::duration<double>(answer_timeout);
    bool closed = false;
    while (line.find('\n') == std::string::npos && !closed) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - keeper_clock::now());
        if (left.count() <= 0) break;
        pollfd answer{answer_fds[0], POLLIN, 0};
        if (poll(&answer, 1, int(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(answer_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) closed = true;
        else line.append(buffer, size_t(n));
    }
    close(answer_fds[0]);
    const size_t newline = line.find('\n');
    if (newline != std::string::npos) line.resize(newline);
    if (newline != std::string::npos && line == "ok") return true;

    if (!line.empty() && newline != std::string::npos) problem = line;
    else if (closed) problem = std::string(program) + " ended without an answer";
    else problem = "no answer from " + std::string(program) + " within " +
                   std::to_string(int(answer_timeout)) + " s";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}
