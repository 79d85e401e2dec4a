#include "engine/services/desktop/XdgOpenLinks.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"

namespace eng::services {

bool XdgOpenLinks::Launch(const std::string& url) {
    // Built before forking: between fork and exec only async-signal-safe
    // calls are allowed.
    char* const argv[] = {const_cast<char*>(program_.c_str()), const_cast<char*>(url.c_str()), nullptr};
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        Log::Warning("Could not open the link: ", std::strerror(errno));
        return false;
    }
    // The middle child exits at once, so the opener is adopted by init and
    // never left as a zombie of the game.
    const pid_t middle = fork();
    if (middle < 0) {
        close(status[0]);
        close(status[1]);
        Log::Warning("Could not open the link: ", std::strerror(errno));
        return false;
    }
    if (middle == 0) {
        close(status[0]);
        const pid_t opener = fork();
        if (opener == 0) {
            setsid();
            execvp(argv[0], argv);
            const int err = errno;
            (void)!write(status[1], &err, sizeof err);
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    close(status[1]);
    int middleStatus = 0;
    while (waitpid(middle, &middleStatus, 0) < 0 && errno == EINTR) {
    }
    // The pipe closes on a successful exec; an error number means it failed.
    int err = 0;
    ssize_t n;
    while ((n = read(status[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(status[0]);
    if (!WIFEXITED(middleStatus) || WEXITSTATUS(middleStatus) != 0) {
        Log::Warning("Could not open the link: ", program_, " could not be started.");
        return false;
    }
    if (n == static_cast<ssize_t>(sizeof err)) {
        Log::Warning("Could not open the link: ", program_, ": ", std::strerror(err));
        return false;
    }
    return true;
}

}  // namespace eng::services
