// The preview window on Linux: a plain X11 window that becomes a child of
// the host window and shows the preview picture unscaled at its top-left
// corner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gw {

class PreviewWindow {
public:
    PreviewWindow();
    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    void SetTitle(const std::string& title);
    // A JPEG picture; one that cannot be decoded leaves the window black.
    void SetPicture(const std::vector<std::uint8_t>& jpeg);
    void Embed(unsigned long host);
    void Place(int x, int y, int width, int height, bool show);
    // Waits, without spinning, until the host window is destroyed; returns
    // the exit status.
    int RunUntilHostGone();

    // The client size of any X11 window; false when there is no such window.
    static bool HostClientSize(unsigned long window, int& width, int& height);

private:
    void Draw();
    struct Impl;
    Impl* impl_;
};

}  // namespace gw
