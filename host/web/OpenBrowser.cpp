#include "host/web/OpenBrowser.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host::web {

bool hasDisplay(const char* x11Display, const char* waylandDisplay) {
    return (x11Display && *x11Display) || (waylandDisplay && *waylandDisplay);
}

bool openInBrowser(const std::string& address, std::string& error) {
    // Everything the children need is prepared before fork: between fork and exec a child of a
    // threaded process may only make async-signal-safe calls.
    const char* argv[] = {"xdg-open", address.c_str(), nullptr};
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // The middle child starts the opener and exits at once, so the opener belongs to init and
    // this process has nothing to wait for beyond the middle child.
    const pid_t middle = ::fork();
    if (middle < 0) {
        error = std::strerror(errno);
        if (devNull >= 0) ::close(devNull);
        return false;
    }
    if (middle == 0) {
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            if (devNull >= 0) {
                ::dup2(devNull, STDIN_FILENO);
                ::dup2(devNull, STDOUT_FILENO);
                ::dup2(devNull, STDERR_FILENO);
            }
            ::execvp("xdg-open", const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    if (devNull >= 0) ::close(devNull);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "could not start xdg-open";
        return false;
    }
    return true;
}

}  // namespace host::web
