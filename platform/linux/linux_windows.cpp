// The windows of the Linux back end: the saver window is an SDL window (of
// its own, or made from another program's X11 window when running as an
// xscreensaver hack), the preview a plain X11 window inside its host.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <cstdio>

#include "platform/linux/linux_platform_impl.h"
#include "platform/linux/sdl_outputs.h"
#include "platform/linux/x11_foreign_windows.h"

namespace gw {

// Makes the form and stores it under a fresh handle. The handle is returned even when no window
// could be made: the form then keeps a null sdl, which the other methods test before they use it.
WindowHandle LinuxWindows::LoadForm(FormKind kind, WindowEvents* events) {
    const WindowHandle handle = impl_->nextHandle++;
    Impl::Form form;
    form.events = events;
    if (kind == FormKind::Saver) {
        if (impl_->InitVideo()) {
            if (impl_->saverWindow == Impl::SaverWindow::Foreign) {
                unsigned long xid = impl_->foreignWindow;
                // Zero means that no window was named, so the root window is taken. Its id belongs
                // to the X server, so it stays good after this short connection is closed.
                if (xid == 0) {
                    if (Display* display = XOpenDisplay(nullptr)) {
                        xid = DefaultRootWindow(display);
                        XCloseDisplay(display);
                    }
                }
                if (WindowExists(xid)) {
                    form.sdl = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(xid)));
                } else {
                    std::fprintf(stderr, "gravewaltz: there is no window 0x%lx on the display\n", xid);
                    // Sets the text that the message at the end of this branch prints, in place of
                    // whatever error SDL had last.
                    SDL_SetError("the window is not there");
                }
                form.foreign = true;
                // Its exposures are drawn again, and its end ends the saver.
                SDL_SysWMinfo info;
                // SDL_GetWindowWMInfo reads the version from the caller's struct and fails when it
                // is not filled in.
                SDL_VERSION(&info.version);
                if (form.sdl && SDL_GetWindowWMInfo(form.sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
                    // Watched over SDL's own connection, since X delivers events to the connection
                    // that asked for them. SDL drops raw window system events by default, so they
                    // are switched on as well.
                    if (WatchForeignWindow(info.info.x11.display, xid)) {
                        form.foreignXid = xid;
                        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
                    } else {
                        std::fprintf(stderr, "gravewaltz: the window 0x%lx is gone\n", xid);
                        // The window can go between the WindowExists check and this point. The
                        // form is then left without a window, as if none had been made.
                        SDL_DestroyWindow(form.sdl);
                        form.sdl = nullptr;
                    }
                }
            } else {
                // Hidden until SetWindowVisible or SetWindowPos shows it. The 1024 x 768 below
                // counts for the windowed mode only, as a desktop full-screen window takes the
                // display's size.
                Uint32 flags = SDL_WINDOW_HIDDEN;
                if (impl_->saverWindow == Impl::SaverWindow::FullScreen) {
                    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
                }
                form.sdl = SDL_CreateWindow("Gravewaltz", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                            flags);
            }
            if (!form.sdl) std::fprintf(stderr, "gravewaltz: cannot create the saver window: %s\n", SDL_GetError());
        }
    } else {
        form.preview = std::make_unique<PreviewWindow>();
    }
    impl_->forms.emplace(handle, std::move(form));
    return handle;
}

// Erasing comes last because `form` points into the map. It also ends the preview window, which
// the form owns.
void LinuxWindows::UnloadForm(WindowHandle window) {
    Impl::Form* form = impl_->Find(window);
    if (!form) return;
    if (form->sdl) SDL_DestroyWindow(form->sdl);  // a foreign X window itself stays
    impl_->StopFrames(window);
    impl_->forms.erase(window);
}

void LinuxWindows::SetWindowText(WindowHandle window, const std::string& text) {
    Impl::Form* form = impl_->Find(window);
    if (!form) return;
    // Another program's window keeps its own title.
    if (form->sdl && !form->foreign) SDL_SetWindowTitle(form->sdl, text.c_str());
    if (form->preview) form->preview->SetTitle(text);
}

void LinuxWindows::SetWindowVisible(WindowHandle window, bool visible) {
    Impl::Form* form = impl_->Find(window);
    if (form && form->sdl && !form->foreign) {
        if (visible) SDL_ShowWindow(form->sdl);
        else SDL_HideWindow(form->sdl);
        // False keeps the outputs from being topmost; only SetWindowPos can ask for that.
        if (form->outputs && visible) form->outputs->Show(false);
        if (form->outputs && !visible) form->outputs->Hide();
    }
}

// The result is an X window id and not a handle from LoadForm. GetClientRect and SetParent take
// such ids.
WindowHandle LinuxWindows::FindWindowByTitle(const std::string& title) {
    return static_cast<WindowHandle>(FindTopLevelWindow(title));
}

bool LinuxWindows::GetClientRect(WindowHandle window, Rect& rect) {
    if (window == 0) return false;
    // Forms with an SDL window are looked up first; any other number is taken for an X window id
    // and measured over X11.
    if (Impl::Form* form = impl_->Find(window); form && form->sdl) {
        int w = 0, h = 0;
        SDL_GetWindowSize(form->sdl, &w, &h);
        rect = Rect{0, 0, w, h};
        return true;
    }
    int w = 0, h = 0;
    if (!PreviewWindow::HostClientSize(static_cast<unsigned long>(window), w, h)) return false;
    rect = Rect{0, 0, w, h};
    return true;
}

std::int32_t LinuxWindows::GetWindowStyle(WindowHandle window) {
    Impl::Form* form = impl_->Find(window);
    return form ? form->style : 0;
}

void LinuxWindows::SetWindowStyle(WindowHandle window, std::int32_t style) {
    // X11 has no window styles: the child bit only matters through the parent.
    if (Impl::Form* form = impl_->Find(window)) form->style = style;
}

void LinuxWindows::SetParent(WindowHandle child, WindowHandle parent) {
    Impl::Form* form = impl_->Find(child);
    if (form && form->preview && parent != 0) form->preview->Embed(static_cast<unsigned long>(parent));
    // The saver window over the desktop (parent 0) stays a top-level window.
}

void LinuxWindows::SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                                std::uint32_t flags) {
    Impl::Form* form = impl_->Find(window);
    if (!form) return;
    // Only the preview follows the position and size given; the saver window ignores them below.
    if (form->preview) {
        form->preview->Place(x, y, cx, cy, (flags & placement::kShowWindow) != 0);
        return;
    }
    if (!form->sdl || form->foreign) return;
    // The windowed mode keeps its own size; the full-screen window already
    // covers the display.
    const bool fullScreen = (SDL_GetWindowFlags(form->sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    // A window in windowed mode is never put on top, even when the caller asks for topmost.
    if (insertAfter == placement::kTopmost && fullScreen) SDL_SetWindowAlwaysOnTop(form->sdl, SDL_TRUE);
    if (flags & placement::kShowWindow) {
        if (form->outputs) form->outputs->Show(insertAfter == placement::kTopmost && fullScreen);
        // Shown after the outputs and raised last.
        SDL_ShowWindow(form->sdl);
        SDL_RaiseWindow(form->sdl);
    }
}

// A marker rather than an X id: GetWindowRect compares against it and answers with the size of the
// display.
WindowHandle LinuxWindows::GetDesktopWindow() { return -2; }

bool LinuxWindows::GetWindowRect(WindowHandle window, Rect& rect) {
    if (window == GetDesktopWindow()) {
        // SDL gives the size of display 0 alone, while the X screen usually spans all monitors.
        // With two of 1920 x 1080 side by side the widths are 1920 and 3840.
        if (impl_->sdlVideo) {
            SDL_Rect bounds;
            if (SDL_GetDisplayBounds(0, &bounds) == 0) {
                rect = Rect{0, 0, bounds.w, bounds.h};
                return true;
            }
        }
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        rect = Rect{0, 0, DisplayWidth(display, DefaultScreen(display)),
                    DisplayHeight(display, DefaultScreen(display))};
        XCloseDisplay(display);
        return true;
    }
    return GetClientRect(window, rect);
}

int LinuxWindows::ShowCursor(bool show) {
    // Calls are counted, not just the last one obeyed. From 0, two hides give -2; one show gives
    // -1 and the cursor stays hidden, the second gives 0 and it appears. The count is kept even
    // while SDL's video is down.
    impl_->cursorCount += show ? 1 : -1;
    if (impl_->sdlVideo) SDL_ShowCursor(impl_->cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return impl_->cursorCount;
}

}  // namespace gw
