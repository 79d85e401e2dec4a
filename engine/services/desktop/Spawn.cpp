#include "engine/services/desktop/Spawn.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace eng::services {

bool SpawnDetached(const std::string& program, const std::string& argument, std::string& error) {
    // Built before forking: between fork and exec only async-signal-safe
    // calls are allowed.
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    int status[2];
    if (pipe2(status, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // The middle child exits at once, so the program is adopted by init.
    const pid_t middle = fork();
    if (middle < 0) {
        error = std::strerror(errno);
        close(status[0]);
        close(status[1]);
        return false;
    }
    if (middle == 0) {
        close(status[0]);
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            execvp(argv[0], argv);
            const int err = errno;
            (void)!write(status[1], &err, sizeof err);
            _exit(127);
        }
        _exit(child < 0 ? 1 : 0);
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
        error = program + " could not be started";
        return false;
    }
    if (n == static_cast<ssize_t>(sizeof err)) {
        error = program + ": " + std::strerror(err);
        return false;
    }
    return true;
}

}  // namespace eng::services
