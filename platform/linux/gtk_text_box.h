// The settings dialog's single-line text boxes, and what its combo box's
// GTK entry needs beyond GTK's own: any length of text.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace gw {

// Gives an entry a buffer without a length limit.
void UseUnlimitedBuffer(GtkWidget* entry);

// A single-line text box that holds any length of text and costs little
// more than the text, however long: GTK's entry lays out and shapes its
// whole line, some tens of bytes for each character, while this box lays
// out only the chunks of text it shows (TextBoxText) and keeps of the
// others no more than their widths. It is drawn as an entry, with the
// entry's style (its CSS node is "entry", its selection "selection"), and
// behaves as one: typing through the input method (with its preedit), the
// keys that edit, move and select (with Shift and Ctrl), Ctrl+A/C/X/V and
// Shift+Insert, clicks, drags, double and triple clicks, the primary
// selection and the middle button, the blinking caret, the focus (the whole
// text selected when it comes by the keyboard) and the tooltip. A click
// anywhere in the box, its border included, places the caret as a click on
// the line at that X would. It emits "changed" after every change of its
// text, by the user or by TextBoxSetText.
GtkWidget* TextBoxNew();
bool IsTextBox(GtkWidget* widget);
void TextBoxSetText(GtkWidget* box, const std::string& text);
const std::string& TextBoxGetText(GtkWidget* box);

}  // namespace gw
