// What the settings dialog's GTK text boxes need beyond GTK's own entries:
// any length of text, and clicks taken over the whole box.
#pragma once

#include <gtk/gtk.h>

namespace gw {

// Gives an entry a buffer without a length limit.
void UseUnlimitedBuffer(GtkWidget* entry);
// GTK takes clicks on an entry only over its line of text, inside the
// border and the padding, and the message box is far taller than its line.
// A text box takes them anywhere in it, its border included: the entry's
// input window is laid over the whole box when it is made and whenever the
// box moves, and a click beside or below the line places the caret as a
// click on the line at that X would.
void TakeClicksOverTheWholeBox(GtkWidget* entry);

}  // namespace gw
