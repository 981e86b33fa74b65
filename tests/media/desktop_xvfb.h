#pragma once
// A private X server for the desktop tests: Xvfb on a display number it picks itself, and a
// screenshot of a window as the X server holds it.

#include <SDL2/SDL.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"

namespace desktoptest {

/// Starts Xvfb with -displayfd (so parallel tests never fight over a display number) and points
/// DISPLAY and SDL's video driver at it; stops it again on destruction and puts both back as
/// they were, so that later tests of the program draw off screen again.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) {
            error_ = "no pipe";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives a test that crashed
            const std::string fd = std::to_string(fds[1]);
            // Its notes on the displays it tried first are noise here.
            if (FILE* null = freopen("/dev/null", "w", stderr)) (void)null;
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            error_ = "cannot start Xvfb";
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 15000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb gave no display number (is it installed?)";
            return;
        }
        display_ = ":" + number;
        for (Saved& s : saved_) {
            const char* value = std::getenv(s.name);
            s.had = value != nullptr;
            if (value) s.value = value;
        }
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (display_.empty()) return;
        for (const Saved& s : saved_) {
            if (s.had) setenv(s.name, s.value.c_str(), 1);
            else unsetenv(s.name);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    /// An Xvfb program is on the PATH (without one the desktop tests have nothing to run on).
    static bool installed() {
        const char* path = std::getenv("PATH");
        std::string dirs = path ? path : "";
        size_t start = 0;
        while (start <= dirs.size()) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos) end = dirs.size();
            const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
            if (access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
            start = end + 1;
        }
        return false;
    }
    bool ok() const { return !display_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }

private:
    struct Saved {
        const char* name;
        bool had = false;
        std::string value;
    };
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
    Saved saved_[2] = {{"DISPLAY", false, {}}, {"SDL_VIDEODRIVER", false, {}}};
};

/// The window's pixels as the X server shows them (not what the renderer kept). Nothing when
/// the window is not an X11 one.
std::optional<engine::Image> screenshotWindow(SDL_Window* window);

}  // namespace desktoptest
