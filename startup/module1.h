// Start-up: reads the command line, applies the rule against a second
// full-screen instance and starts one of the modes (full-screen saver,
// preview, settings dialog, password change).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "contract/platform.h"
#include "scene/form1.h"

namespace gw {

// A number on the command line that does not fit a 32-bit handle.
class OverflowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The command text: trimmed of blanks and in lower case.
std::string CommandText(const std::string& arguments);
// The first two characters of the command text.
std::string ModeKey(const std::string& commandText);
// The host handle: the longest numeric tail of the command text, rounded to
// a 32-bit integer; 0 when no tail is numeric. Throws OverflowError when the
// tail is out of range.
std::int32_t HostHandle(const std::string& commandText);

class Module1 : public OtherForms {
public:
    // previewPicture: the JPEG image the preview window shows.
    explicit Module1(Platform& platform, std::vector<std::uint8_t> previewPicture = {});
    ~Module1() override;

    // Runs start-up and then the program's message loop; returns the exit
    // status. Run-time errors end here with a message box.
    int Main();

    // The start-up procedure itself.
    void StartUp();

    Form1& form1() { return *form1_; }
    WindowHandle Preview() const { return preview_; }

    void UnloadSetup() override;
    void UnloadPreview() override;

private:
    void Parent(WindowHandle window, std::int32_t host);
    void ShowSettings();
    // Reads the GNU-style options; false when the program ends here (help,
    // version, a wrong option). commandLine becomes the screen-saver
    // arguments among them.
    bool ReadOptions(std::string& commandLine);

    Platform& platform_;
    std::vector<std::uint8_t> previewPicture_;
    std::unique_ptr<Form1> form1_;
    WindowHandle preview_ = 0;
    bool windowsOpen_ = false;
    int exitStatus_ = 0;
};

}  // namespace gw
