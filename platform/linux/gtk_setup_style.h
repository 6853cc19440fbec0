// The settings dialog's looks under GTK 3: the style sheet filled with the
// design's colour and fonts, and the pictures of the program's art/ folder.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace gw {

// The style sheet of the dialog, with the design's colour and fonts.
std::string SetupStyleSheet();
// A picture of the program's art/ folder, or null.
GdkPixbuf* LoadArt(const char* name);
// The icon drawn here when its picture is missing: an orange disc with a
// dark face, on transparent ground.
GdkPixbuf* DrawFallbackIcon();

}  // namespace gw
