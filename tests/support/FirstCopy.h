#pragma once
// A first copy of the game, in a process of its own: the child runs `hold`
// (which keeps what it opens, a data folder's lock, while it waits) until
// this object goes, so a test can play the second copy beside it.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace tw_test {

class FirstCopy {
public:
    // `hold(wait)` opens what the first copy holds, then calls wait().
    explicit FirstCopy(const std::function<void(const std::function<void()>& wait)>& hold) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(done_) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            hold([&] {
                char c = 1;
                (void)!::write(ready[1], &c, 1);
                (void)!::read(done_[0], &c, 1);
            });
            ::_exit(0);
        }
        char c;
        started_ = child_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~FirstCopy() { End(); }
    FirstCopy(const FirstCopy&) = delete;
    FirstCopy& operator=(const FirstCopy&) = delete;

    // True once the first copy holds what it opened.
    bool Started() const { return started_; }
    // Lets the first copy close and waits for it.
    void End() {
        if (child_ <= 0) return;
        char c = 1;
        (void)!::write(done_[1], &c, 1);
        int status = 0;
        ::waitpid(child_, &status, 0);
        ::close(done_[0]);
        ::close(done_[1]);
        child_ = -1;
    }

private:
    int done_[2] = {-1, -1};
    pid_t child_ = -1;
    bool started_ = false;
};

}  // namespace tw_test
