/*
 * Draws frames into shared-memory buffers and commits them to the surface SDL made for the window.
 * Creation checks the kind of window and binds wl_shm on a private event queue. Each Present then
 * takes in the releases waiting on that queue, notes the frame's changes against every existing
 * buffer, brings one idle buffer up to date and commits it. A buffer's busy flag and its list of
 * owed parts carry the state from one frame to the next, and a change of size throws the buffers
 * away.
 */
#include "platform/linux/wayland_presenter.h"

#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/linux/letterbox_scaler.h"

namespace gw {

namespace {

// More changed parts than this owed to one buffer: it is drawn whole.
constexpr std::size_t kMaxOwedParts = 64;

class WaylandPresenter : public SdlPresenter {
public:
    static std::unique_ptr<SdlPresenter> Create(SDL_Window* window, std::string& error) {
        SDL_SysWMinfo info;
        // SDL reads this version to know the layout the caller was built with, so it must be set
        // before the query. The subsystem is tested before info.wl is read, because that is one
        // member of a union.
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
            error = "not a Wayland window";
            return nullptr;
        }
        std::unique_ptr<WaylandPresenter> presenter(
            new WaylandPresenter(window, info.info.wl.display, info.info.wl.surface));
        if (presenter->shm_ == nullptr) {
            error = "the compositor shares no memory (no wl_shm)";
            return nullptr;
        }
        return presenter;
    }

    ~WaylandPresenter() override {
        // Everything that lives on the private queue is destroyed before the queue itself. The
        // flush in between sends the destroy requests while the display is still at hand.
        DropBuffers();
        if (shm_ != nullptr) wl_shm_destroy(shm_);
        if (registry_ != nullptr) wl_registry_destroy(registry_);
        wl_display_flush(display_);
        if (queue_ != nullptr) wl_event_queue_destroy(queue_);
    }

    void Present(SDL_Surface* back, const std::vector<Box>& parts, bool full) override {
        // Buffers the compositor has let go of since the last frame.
        wl_display_dispatch_queue_pending(display_, queue_);
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        if (w <= 0 || h <= 0) return;
        // New buffers start out owing the whole window, so dropping the old ones loses no change.
        // A release still on its way for a dropped buffer does no harm: libwayland delivers no
        // events to a destroyed proxy.
        if (w != width_ || h != height_ || back->w != backW_ || back->h != backH_) {
            DropBuffers();
            width_ = w;
            height_ = h;
            backW_ = back->w;
            backH_ = back->h;
            scaler_.Resize(w, h, back->w, back->h);
        }
        // Every buffer is charged, busy or not. With A on screen and B idle, a change p is owed by
        // both; B pays it now, and A still owes p when its own turn comes, together with whatever
        // changed since.
        for (Buffer& buffer : buffers_) Owe(buffer, parts, full);
        Buffer* free = nullptr;
        for (Buffer& buffer : buffers_) {
            if (!buffer.busy) {
                free = &buffer;
                break;
            }
        }
        if (free == nullptr && buffers_.size() < 2) free = AddBuffer();
        if (free == nullptr) return;  // both still shown: the parts wait in what they owe

        std::vector<SDL_Rect> written;
        // The clearing blackens what the scaled picture does not cover. The flag stays set through
        // the copy loop, so the damage is the single rectangle of the whole window and not that
        // one plus the picture's.
        if (free->whole) {
            SDL_FillRect(free->pixels, nullptr, 0);
            free->owed.assign(1, Box{0, 0, back->w, back->h});
            written.push_back(SDL_Rect{0, 0, w, h});
        }
        for (const Box& part : free->owed) {
            const SDL_Rect rect = scaler_.Copy(back, free->pixels, part);
            if (rect.w > 0 && rect.h > 0 && !free->whole) written.push_back(rect);
        }
        free->owed.clear();
        free->whole = false;
        // Nothing reached the buffer, so it is not committed and stays idle for the next frame.
        if (written.empty()) return;
        wl_surface_attach(surface_, free->buffer, 0, 0);
        for (const SDL_Rect& rect : written) wl_surface_damage_buffer(surface_, rect.x, rect.y, rect.w, rect.h);
        wl_surface_commit(surface_);
        // Set once the buffer is committed; only OnRelease clears it, and that runs when a later
        // Present dispatches the queue.
        free->busy = true;
        wl_display_flush(display_);
    }

private:
    struct Buffer {
        wl_buffer* buffer = nullptr;
        void* memory = nullptr;
        std::size_t bytes = 0;
        SDL_Surface* pixels = nullptr;  // the buffer's pixels, in SDL's RGB888
        bool busy = false;              // the compositor may still read it
        bool whole = true;              // owes the whole window
        std::vector<Box> owed;          // back buffer parts changed since it was drawn
    };

    WaylandPresenter(SDL_Window* window, wl_display* display, wl_surface* surface)
        : window_(window), display_(display), surface_(surface) {
        // A queue of our own: our round trip and the buffers' releases never
        // run SDL's handlers out of turn.
        queue_ = wl_display_create_queue(display_);
        // The queue is set on a wrapper, not on SDL's own display object. The registry made
        // through the wrapper inherits the queue, and so in turn do wl_shm, the pools and the
        // buffers made from it.
        wl_display* wrapped = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapped), queue_);
        registry_ = wl_display_get_registry(wrapped);
        wl_proxy_wrapper_destroy(wrapped);
        static const wl_registry_listener listener{&OnGlobal, &OnGlobalRemove};
        wl_registry_add_listener(registry_, &listener, this);
        // The round trip returns after the compositor has announced its globals, so shm_ is
        // settled when Create tests it.
        wl_display_roundtrip_queue(display_, queue_);
        buffers_.reserve(2);
    }

    static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
        auto* self = static_cast<WaylandPresenter*>(data);
        if (self->shm_ == nullptr && std::strcmp(interface, wl_shm_interface.name) == 0) {
            self->shm_ = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
        }
    }
    // Must exist although it does nothing: libwayland aborts when an event finds a null handler.
    static void OnGlobalRemove(void*, wl_registry*, std::uint32_t) {}
    static void OnRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }

    static void Owe(Buffer& buffer, const std::vector<Box>& parts, bool full) {
        if (buffer.whole) return;
        // Parts are appended without merging, so overlaps count separately. With 60 parts owed, 4
        // more still fit; 5 more would make 65, and the list gives way to one full redraw.
        if (full || buffer.owed.size() + parts.size() > kMaxOwedParts) {
            buffer.whole = true;
            buffer.owed.clear();
            return;
        }
        buffer.owed.insert(buffer.owed.end(), parts.begin(), parts.end());
    }

    // Makes one buffer of the current window size. On failure it undoes what it had made and
    // returns null, and Present skips the frame; the parts stay owed by the buffers that exist.
    Buffer* AddBuffer() {
        // Four bytes a pixel and no padding: a window of 800 by 600 has a stride of 3200 and takes
        // 1,920,000 bytes.
        const int stride = width_ * 4;
        const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height_);
        const int fd = memfd_create("gravewaltz-frame", MFD_CLOEXEC);
        if (fd < 0) return nullptr;
        void* memory = MAP_FAILED;
        if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
            memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        }
        if (memory == MAP_FAILED) {
            close(fd);
            return nullptr;
        }
        wl_shm_pool* pool = wl_shm_create_pool(shm_, fd, static_cast<std::int32_t>(bytes));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width_, height_, stride, WL_SHM_FORMAT_XRGB8888);
        // The wl_buffer keeps the pool's memory alive at the compositor, and our mapping outlives
        // the descriptor, so neither the pool nor fd is needed any longer.
        wl_shm_pool_destroy(pool);
        close(fd);
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(memory, width_, height_, 32, stride,
                                                                 SDL_PIXELFORMAT_RGB888);
        if (buffer == nullptr || pixels == nullptr) {
            if (buffer != nullptr) wl_buffer_destroy(buffer);
            if (pixels != nullptr) SDL_FreeSurface(pixels);
            munmap(memory, bytes);
            return nullptr;
        }
        // Idle and owing everything, so its first use fills it completely. The listener keeps the
        // element's address, so the vector must never grow past its reserve; Present adds a buffer
        // only while there are fewer than two.
        buffers_.push_back(Buffer{buffer, memory, bytes, pixels, false, true, {}});
        Buffer* added = &buffers_.back();
        static const wl_buffer_listener listener{&OnRelease};
        wl_buffer_add_listener(buffer, &listener, added);
        return added;
    }

    void DropBuffers() {
        for (Buffer& buffer : buffers_) {
            wl_buffer_destroy(buffer.buffer);
            SDL_FreeSurface(buffer.pixels);
            munmap(buffer.memory, buffer.bytes);
        }
        buffers_.clear();
    }

    SDL_Window* window_;
    wl_display* display_;
    wl_surface* surface_;
    wl_event_queue* queue_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_shm* shm_ = nullptr;
    std::vector<Buffer> buffers_;  // reserved for two: the listeners hold their addresses
    LetterboxScaler scaler_;
    int width_ = 0;
    int height_ = 0;
    int backW_ = 0;
    int backH_ = 0;
};

}  // namespace

std::unique_ptr<SdlPresenter> MakeWaylandPresenter(SDL_Window* window, std::string& error) {
    return WaylandPresenter::Create(window, error);
}

}  // namespace gw
