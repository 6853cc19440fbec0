/*
 * Shows a modal message box by drawing a ready-made picture into an SDL window and running its own
 * event loop until the user closes it. Paint copies the picture for the button's current state and
 * reports where it landed; the loop keeps that position to turn mouse coordinates into picture
 * coordinates. It paints again when the window is exposed or resized, or when the button goes down
 * or up.
 */
#include "platform/linux/sdl_message_box.h"

#include <SDL.h>
#include <cairo.h>

#include <cstring>
#include <memory>

namespace gw {

namespace {

// Draws the picture into the window's surface, in the middle of it should
// the window have another size than asked for; returns where it went.
SDL_Point Paint(SDL_Window* window, const MessageBoxPicture& box, bool pressed) {
    SDL_Point at{0, 0};
    // Fetched anew for each paint, because a resize makes the window's earlier surface invalid.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) return at;
    cairo_surface_t* picture = box.pictures[pressed ? 1 : 0];
    // Wraps cairo's pixels without copying them, so the picture must outlive this surface, and
    // freeing the surface leaves the pixels alone.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(picture), box.width,
                                                             box.height, 32, cairo_image_surface_get_stride(picture),
                                                             SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) return at;
    // A 300 pixel wide box in a 500 pixel wide window starts at x = 100. In a window smaller than
    // the box the offset is negative and the blit clips.
    at = SDL_Point{(target->w - box.width) / 2, (target->h - box.height) / 2};
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 255, 255, 255));
    // A separate rectangle, since SDL_BlitSurface writes the clipped result back into it and `at`
    // must stay the true origin.
    SDL_Rect place{at.x, at.y, box.width, box.height};
    SDL_BlitSurface(source, nullptr, target, &place);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(window);
    return at;
}

}  // namespace

bool ShowSdlMessageBox(const std::string& text, const std::string& title, MessageIcon icon) {
    // A driver that shows nothing would wait for a press that never comes.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
    // These values stand when the display's bounds can't be had.
    SDL_Rect screen{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &screen);
    const std::unique_ptr<MessageBoxPicture> picture = DrawMessageBox(text, icon, screen.w, screen.h);
    if (picture == nullptr) return false;
    const MessageBoxPicture& box = *picture;
    // A window of fixed size; a tiling compositor may give it more room.
    SDL_Window* window = SDL_CreateWindow(ValidUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          box.width, box.height, SDL_WINDOW_HIDDEN);
    if (window == nullptr) return false;
    SDL_SetWindowResizable(window, SDL_FALSE);
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    const Uint32 id = SDL_GetWindowID(window);
    bool pressed = false;
    SDL_Point at = Paint(window, box, pressed);
    for (bool done = false; !done;) {
        SDL_Event event;
        // A failure while waiting ends the box as if it had been closed.
        if (!SDL_WaitEvent(&event)) break;
        switch (event.type) {
        case SDL_QUIT: done = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != id) break;
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) done = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // A new size moves the centred picture, so the origin for mouse hits is renewed
                // too.
                at = Paint(window, box, pressed);
            }
            break;
        case SDL_KEYDOWN: {
            if (event.key.windowID != id) break;
            const SDL_Keycode key = event.key.keysym.sym;
            done = key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_SPACE || key == SDLK_ESCAPE;
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != id || event.button.button != SDL_BUTTON_LEFT) break;
            // Mouse positions count from the window's corner: with the picture at x = 100, a click
            // at 250 is tested at 150.
            const bool over = box.OverButton(event.button.x - at.x, event.button.y - at.y);
            // Closing takes a press and a release both over the button; letting go elsewhere only
            // draws it raised again.
            if (event.type == SDL_MOUSEBUTTONUP && pressed && over) done = true;
            const bool press = event.type == SDL_MOUSEBUTTONDOWN && over;
            // Repaints only when the button's state changes, and not when the window is about to
            // go.
            if (press != pressed && !done) {
                pressed = press;
                at = Paint(window, box, pressed);
            }
            break;
        }
        default: break;
        }
    }
    SDL_DestroyWindow(window);
    return true;
}

}  // namespace gw
