// Start-up as a user sees it: runs a program and prints the milliseconds
// from its exec until the screen first shows anything else than it did
// before the program started. The screen (the root window with everything
// on it) is read through the X server's shared memory every couple of
// milliseconds and compared with its picture taken before the start.
//
//   first_change [TIMEOUT_SECONDS] -- PROGRAM [ARGUMENT...]
//
// Prints "ms" on success; the program is then ended. Exit status 1 when the
// screen did not change within the time (10 s by default), 2 on bad use or
// when the display cannot be read.
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The whole screen through one shared segment.
class ScreenReader {
public:
    bool Open() {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_)) return Fail("cannot connect to the X server");
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(conn_, &xcb_shm_id);
        if (shm == nullptr || !shm->present) return Fail("the X server has no shared memory images");
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data;
        root_ = screen->root;
        w_ = screen->width_in_pixels;
        h_ = screen->height_in_pixels;
        bytes_ = static_cast<std::size_t>(w_) * h_ * 4;
        const int id = shmget(IPC_PRIVATE, bytes_, IPC_CREAT | 0600);
        if (id < 0) return Fail("no shared memory");
        addr_ = static_cast<std::uint8_t*>(shmat(id, nullptr, 0));
        seg_ = xcb_generate_id(conn_);
        xcb_generic_error_t* error = xcb_request_check(conn_, xcb_shm_attach_checked(conn_, seg_, id, 0));
        shmctl(id, IPC_RMID, nullptr);
        if (error != nullptr) {
            std::free(error);
            return Fail("the X server cannot share memory with this program");
        }
        return true;
    }

    // Reads the screen into the segment; false when the server refuses.
    bool Read() {
        xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
            conn_, xcb_shm_get_image(conn_, root_, 0, 0, w_, h_, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, seg_, 0), nullptr);
        if (reply == nullptr) return false;
        std::free(reply);
        return true;
    }

    const std::uint8_t* Pixels() const { return addr_; }
    std::size_t Bytes() const { return bytes_; }

private:
    static bool Fail(const char* why) {
        std::fprintf(stderr, "first_change: %s\n", why);
        return false;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint16_t w_ = 0;
    std::uint16_t h_ = 0;
    std::size_t bytes_ = 0;
    std::uint8_t* addr_ = nullptr;
    xcb_shm_seg_t seg_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int at = 1;
    double timeoutMs = 10000;
    if (at < argc && std::strcmp(argv[at], "--") != 0) timeoutMs = std::atof(argv[at++]) * 1000;
    if (at >= argc || std::strcmp(argv[at], "--") != 0 || at + 1 >= argc) {
        std::fprintf(stderr, "usage: first_change [TIMEOUT_SECONDS] -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    char** program = argv + at + 1;
    ScreenReader screen;
    if (!screen.Open() || !screen.Read()) return 2;
    const std::vector<std::uint8_t> before(screen.Pixels(), screen.Pixels() + screen.Bytes());

    const double start = NowMs();
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execvp(program[0], program);
        std::perror("first_change: exec");
        _exit(127);
    }
    int status = 1;
    double seen = -1;
    while (NowMs() - start < timeoutMs) {
        if (!screen.Read()) break;
        if (std::memcmp(before.data(), screen.Pixels(), screen.Bytes()) != 0) {
            seen = NowMs() - start;
            break;
        }
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "first_change: %s ended before the screen changed\n", program[0]);
            return 1;
        }
        const timespec pause{0, 2'000'000};
        nanosleep(&pause, nullptr);
    }
    if (seen >= 0) {
        std::printf("%.1f\n", seen);
        status = 0;
    } else {
        std::fprintf(stderr, "first_change: the screen did not change\n");
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    return status;
}
