// The locks that one instance holds against the others of the same user:
// the full-screen saver's instance lock and the music role, each an
// advisory lock on a file in the user's runtime folder, held until the
// process ends, however it ends.
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/linux/display_name.h"
#include "platform/linux/linux_platform_impl.h"
#include "platform/linux/runtime_folder.h"
#include "platform/linux/x11_foreign_windows.h"

namespace gw {

namespace {

// Takes an exclusive advisory lock on the file without waiting; the file
// stays open in `fd` for another try when another process holds it.
bool TryLock(int& fd, const std::string& name) {
    if (fd < 0) fd = OpenRuntimeFile(name);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

bool LinuxState::InPreviewPane() {
    if (saverWindow != SaverWindow::Foreign || foreignWindow == 0) return false;
    if (previewPane < 0) previewPane = SmallerThanItsScreen(foreignWindow) ? 1 : 0;
    return previewPane == 1;
}

bool LinuxStartUp::PreviousInstance() {
    // A lock on a file in the user's own runtime folder, held until the
    // process ends, however it ends. Only the full-screen saver takes it,
    // not a preview in xscreensaver's settings.
    if (impl_->instanceLock >= 0 || impl_->InPreviewPane()) return false;
    int fd = -1;
    if (TryLock(fd, "gravewaltz.lock")) {
        impl_->instanceLock = fd;
        return false;
    }
    if (fd < 0) return false;  // no folder of the user's own: nothing to go by
    close(fd);
    return true;
}

bool LinuxStore::TakeMusicRole(std::int16_t& position) {
    if (impl_->InPreviewPane()) return false;
    if (impl_->musicRole) return true;
    // One player per user and display, however the display is named (all
    // its screens share the music; on Wayland without X, all its outputs): the lock is held until this process
    // ends; whoever polls next after that takes it over.
    const std::string display = SessionDisplayIdentity(DisplaysNamed());
    if (!TryLock(impl_->musicLock, "gravewaltz-music-" + display + ".lock")) {
        if (impl_->musicLock < 0) return true;  // without a folder to lock in, every instance plays
        impl_->musicWaited = true;
        return false;
    }
    impl_->musicRole = true;
    // Only an instance that waited while another played goes on where that
    // one stopped; a saver that finds no player starts the playlist afresh,
    // whatever an earlier run left in the file.
    char text[8] = {};
    if (impl_->musicWaited && pread(impl_->musicLock, text, sizeof text - 1, 0) > 0) {
        const long recorded = std::strtol(text, nullptr, 10);
        if (recorded >= 1 && recorded <= 7) position = static_cast<std::int16_t>(recorded);
    }
    return true;
}

void LinuxStore::RecordMusicPosition(std::int16_t position) {
    if (!impl_->musicRole) return;
    // A position that cannot be written only means that the next player
    // starts the playlist from the top.
    const std::string text = std::to_string(position) + "\n";
    const bool written = ftruncate(impl_->musicLock, 0) == 0 &&
                         pwrite(impl_->musicLock, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
    (void)written;
}

}  // namespace gw
