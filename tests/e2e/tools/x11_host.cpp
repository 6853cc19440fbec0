// x11_host GEOMETRY COLOUR TITLE: a plain X11 window of another program, to
// host the saver as xscreensaver's windows do, or to lie over it. The
// window (WIDTHxHEIGHT+X+Y, filled with COLOUR, RRGGBB) is shown at once;
// its id goes to standard output. Commands on standard input, one a line:
// "destroy" destroys the window (the program stays connected and says
// "destroyed"); the end of the input ends the program.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: x11_host WIDTHxHEIGHT+X+Y RRGGBB TITLE\n");
        return 2;
    }
    int x = 0, y = 0;
    unsigned int w = 0, h = 0;
    if ((XParseGeometry(argv[1], &x, &y, &w, &h) & (WidthValue | HeightValue)) != (WidthValue | HeightValue)) {
        std::fprintf(stderr, "x11_host: bad geometry %s\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x11_host: cannot open the display\n");
        return 1;
    }
    const unsigned long colour = std::strtoul(argv[2], nullptr, 16);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = colour;
    attributes.override_redirect = False;
    const Window window = XCreateWindow(display, DefaultRootWindow(display), x, y, w, h, 0, CopyFromParent, InputOutput,
                                        CopyFromParent, CWBackPixel, &attributes);
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = x;
    hints.y = y;
    hints.width = static_cast<int>(w);
    hints.height = static_cast<int>(h);
    XSetWMNormalHints(display, window, &hints);
    XStoreName(display, window, argv[3]);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    std::printf("%lu\n", window);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "destroy") {
            XDestroyWindow(display, window);
            XSync(display, False);
            std::printf("destroyed\n");
            std::fflush(stdout);
        }
    }
    XCloseDisplay(display);
    return 0;
}
