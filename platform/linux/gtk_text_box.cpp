// The settings dialog's text boxes (TextBoxNew), and an entry buffer
// without GTK's length limit for its combo box.
#include "platform/linux/gtk_text_box.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/linux/text_box_text.h"

namespace gw {

namespace {

// The text of a text box. GTK's own entry buffer holds at most 65,534 bytes
// and cuts whatever is longer; a text box of the dialog holds any length.
struct GwTextBuffer {
    // GObject's casts work by address, so the parent instance has to stay the first member.
    GtkEntryBuffer parent;
    // Owned by the buffer and freed in TextBufferFinalize. It holds UTF-8, and its `len` counts
    // bytes.
    GString* text;
    // The length in characters, which is how GTK counts positions. Insert and delete keep it in
    // step with `text`, so asking for the length needs no walk through the text.
    guint chars;
};
struct GwTextBufferClass {
    GtkEntryBufferClass parent_class;
};

// The macro defines gw_text_buffer_get_type and gw_text_buffer_parent_class and expects
// gw_text_buffer_init and gw_text_buffer_class_init under exactly these names, so renaming one of
// them breaks the build.
G_DEFINE_TYPE(GwTextBuffer, gw_text_buffer, GTK_TYPE_ENTRY_BUFFER)

GwTextBuffer* TextBufferOf(GtkEntryBuffer* buffer) {
    return G_TYPE_CHECK_INSTANCE_CAST(buffer, gw_text_buffer_get_type(), GwTextBuffer);
}

// Turns a character position into a byte offset by walking the UTF-8 from the start: in "aéb", 2
// characters give 3 bytes. The walk does not look for the end of the text, so `chars` must not
// exceed the buffer's character count.
gsize ByteOffset(const GString* text, guint chars) {
    return static_cast<gsize>(g_utf8_offset_to_pointer(text->str, chars) - text->str);
}

// The pointer returned is the buffer's own storage, which the next insertion may move. `bytes` is
// optional and receives the size in bytes, not in characters.
const gchar* TextBufferText(GtkEntryBuffer* buffer, gsize* bytes) {
    GwTextBuffer* self = TextBufferOf(buffer);
    if (bytes != nullptr) *bytes = self->text->len;
    return self->text->str;
}

guint TextBufferLength(GtkEntryBuffer* buffer) { return TextBufferOf(buffer)->chars; }

// GTK has already brought the position and the count within the text.
guint TextBufferInsert(GtkEntryBuffer* buffer, guint position, const gchar* chars, guint count) {
    GwTextBuffer* self = TextBufferOf(buffer);
    // `count` is in characters while GString works in bytes, so the size of the inserted piece is
    // measured first. The piece need not end in a null byte at that point.
    const auto bytes = static_cast<gssize>(g_utf8_offset_to_pointer(chars, count) - chars);
    g_string_insert_len(self->text, static_cast<gssize>(ByteOffset(self->text, position)), chars, bytes);
    self->chars += count;
    // Sent after both `text` and `chars` are up to date, because whoever listens may read the
    // buffer back at once.
    gtk_entry_buffer_emit_inserted_text(buffer, position, chars, count);
    return count;
}

guint TextBufferDelete(GtkEntryBuffer* buffer, guint position, guint count) {
    GwTextBuffer* self = TextBufferOf(buffer);
    // Both offsets are taken before the erase, while the text they are measured on is still whole.
    // Deleting 1 character at position 1 of "aéb" gives 1 and 3, so two bytes go while `chars`
    // drops by one.
    const gsize from = ByteOffset(self->text, position);
    const gsize to = ByteOffset(self->text, position + count);
    g_string_erase(self->text, static_cast<gssize>(from), static_cast<gssize>(to - from));
    self->chars -= count;
    gtk_entry_buffer_emit_deleted_text(buffer, position, count);
    return count;
}

void TextBufferFinalize(GObject* object) {
    // TRUE frees the characters together with the GString. The parent's finalize comes last, as it
    // ends the instance that holds the pointer.
    g_string_free(TextBufferOf(GTK_ENTRY_BUFFER(object))->text, TRUE);
    G_OBJECT_CLASS(gw_text_buffer_parent_class)->finalize(object);
}

void gw_text_buffer_init(GwTextBuffer* self) {
    // A null argument gives an empty string, not a null `str`, so get_text has something valid to
    // return before the first insertion.
    self->text = g_string_new(nullptr);
    self->chars = 0;
}

void gw_text_buffer_class_init(GwTextBufferClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = TextBufferFinalize;
    GtkEntryBufferClass* buffer = GTK_ENTRY_BUFFER_CLASS(klass);
    buffer->get_text = TextBufferText;
    buffer->get_length = TextBufferLength;
    buffer->insert_text = TextBufferInsert;
    buffer->delete_text = TextBufferDelete;
}

}  // namespace

// The entry takes its own reference to the buffer, so the one from g_object_new is given back here
// and the buffer lives as long as the entry uses it. The new buffer starts empty, so text already
// in the entry is not carried over.
void UseUnlimitedBuffer(GtkWidget* entry) {
    auto* buffer = static_cast<GtkEntryBuffer*>(g_object_new(gw_text_buffer_get_type(), nullptr));
    gtk_entry_set_buffer(GTK_ENTRY(entry), buffer);
    g_object_unref(buffer);
}

// --- The text box --------------------------------------------------------

namespace {

struct TextBoxState;

struct GwTextBox {
    GtkWidget parent;
    // GObject allocates the instance as plain zeroed memory and runs no C++ constructors, so the
    // C++ members live in a separate object, made in TextBoxInit and deleted in TextBoxFinalize.
    TextBoxState* state;
};
struct GwTextBoxClass {
    GtkWidgetClass parent_class;
};

G_DEFINE_TYPE(GwTextBox, gw_text_box, GTK_TYPE_WIDGET)

guint changedSignal = 0;

// The caret's blinking, in the thirds of the blink time that GTK's own
// text widgets use: shown for two, hidden for one, and shown for three
// after a key before it blinks again.
constexpr int kCaretOnThirds = 2;
// With a blink time of 1200 ms the caret is shown for 800 ms and hidden for 400 ms, and stays for
// 1200 ms after a key.
constexpr int kCaretOffThirds = 1;
constexpr int kCaretPendThirds = 3;

// The unit by which a drag stretches the selection, set by the kind of click that began it:
// single, double or triple. After a triple click the whole text is selected, so moving the pointer
// changes nothing.
enum class Drag { None, Characters, Words, All };

// What a text box holds beside its widget.
struct TextBoxState {
    // The text with its caret, selection and chunks. Places in it are byte offsets. Each chunk is
    // laid out on its own and its width remembered, so a long text need not be laid out whole.
    TextBoxText text;
    // Exists between realize and unrealize and is null otherwise; code that can run outside that
    // span has to check it.
    GdkWindow* events = nullptr;  // the input window over the whole box
    GtkIMContext* im = nullptr;
    // The input method's text being composed, shown at the caret.
    std::string preedit;
    // Owned; replaced at each change of the preedit and released in TextBoxFinalize.
    PangoAttrList* preeditAttrs = nullptr;
    std::size_t preeditCaret = 0;  // in bytes of `preedit`
    // The view: its left edge lies `viewOffset` Pango units into chunk
    // `viewChunk`.
    std::size_t viewChunk = 0;
    int viewOffset = 0;
    // The phase of the blinking alone. Whether a caret is really drawn also depends on the focus
    // and the selection, which TextBoxDraw checks.
    bool caretShown = true;
    // The id of the pending timer, or 0 when there is none. It must be zeroed whenever the timer
    // ends, since CheckBlinking starts a new one only at 0 and StopBlinking removes whatever is
    // not 0.
    guint blink = 0;
    // Counted in whole blink periods, one added each time the caret reappears; a key, a button
    // press or the arrival of the focus sets it back to 0.
    int blinkedFor = 0;  // milliseconds since the user last did something
    Drag drag = Drag::None;
    std::size_t dragStart = 0;  // the word (or the place) the drag began on
    std::size_t dragEnd = 0;
    // True only while TextBoxButtonPress grabs the focus, so that TextBoxGrabFocus can tell a
    // click from the keyboard.
    bool inClick = false;
    GtkWidget* menu = nullptr;  // the box's own menu, while it is shown
};

TextBoxState* StateOf(GtkWidget* widget) {
    return G_TYPE_CHECK_INSTANCE_CAST(widget, gw_text_box_get_type(), GwTextBox)->state;
}

// --- Geometry ------------------------------------------------------------

// The box's content area, inside its border and padding, in the box's own
// coordinates.
GdkRectangle TextArea(GtkWidget* widget) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    const GtkStateFlags flags = gtk_style_context_get_state(style);
    GtkBorder border;
    GtkBorder padding;
    gtk_style_context_get_border(style, flags, &border);
    gtk_style_context_get_padding(style, flags, &padding);
    GdkRectangle area;
    area.x = border.left + padding.left;
    area.y = border.top + padding.top;
    // A box smaller than its border and padding gives a width of 0, not a negative one; the view's
    // arithmetic and the clipping build on that.
    area.width = std::max(0, gtk_widget_get_allocated_width(widget) - area.x - border.right - padding.right);
    area.height = std::max(0, gtk_widget_get_allocated_height(widget) - area.y - border.bottom - padding.bottom);
    return area;
}

// The results are in Pango units, PANGO_SCALE to a pixel, so callers round them as they need.
// `charWidth` may be null where only the height matters.
void FontMetrics(GtkWidget* widget, int* ascent, int* descent, int* charWidth) {
    PangoContext* context = gtk_widget_get_pango_context(widget);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, pango_context_get_font_description(context),
                                                          pango_context_get_language(context));
    *ascent = pango_font_metrics_get_ascent(metrics);
    *descent = pango_font_metrics_get_descent(metrics);
    if (charWidth != nullptr) *charWidth = pango_font_metrics_get_approximate_char_width(metrics);
    pango_font_metrics_unref(metrics);
}

// The preedit is not part of the text, so layouts of the caret's chunk are longer than the chunk
// itself while something is being composed. Code that maps between layout indices and text places
// asks here first.
bool HoldsPreedit(TextBoxState* s, std::size_t chunk) {
    return !s->preedit.empty() && s->text.ChunkAt(s->text.Caret()) == chunk;
}

// A chunk laid out on its own, the preedit inserted where the caret is.
PangoLayout* ChunkLayout(GtkWidget* widget, std::size_t chunk) {
    // Returns a new reference that the caller must release.
    TextBoxState* s = StateOf(widget);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
    const std::string_view text = s->text.ChunkText(chunk);
    if (HoldsPreedit(s, chunk)) {
        // The caret counted from the chunk's start: a caret at byte 103 in a chunk that starts at
        // 100 splits the chunk after 3 bytes.
        const std::size_t at = s->text.Caret() - s->text.ChunkStart(chunk);
        std::string shown(text.substr(0, at));
        shown += s->preedit;
        shown += text.substr(at);
        pango_layout_set_text(layout, shown.data(), static_cast<int>(shown.size()));
        PangoAttrList* attrs = pango_attr_list_new();
        if (s->preeditAttrs != nullptr) {
            // The input method's attributes count from the start of the preedit. Splicing shifts
            // them by `at`, so an underline over bytes 0 to 6 lands on 3 to 9 when the preedit
            // stands at 3.
            pango_attr_list_splice(attrs, s->preeditAttrs, static_cast<int>(at), static_cast<int>(s->preedit.size()));
        }
        pango_layout_set_attributes(layout, attrs);
        // The layout holds its own reference to the list.
        pango_attr_list_unref(attrs);
    } else {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    }
    return layout;
}

// A chunk's width in Pango units, laid out once and then kept (the
// preedit's chunk laid out each time).
int ChunkWidth(GtkWidget* widget, std::size_t chunk) {
    TextBoxState* s = StateOf(widget);
    const bool preedit = HoldsPreedit(s, chunk);
    if (!preedit && s->text.ChunkWidth(chunk) != TextBoxText::kUnknownWidth) return s->text.ChunkWidth(chunk);
    PangoLayout* layout = ChunkLayout(widget, chunk);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // A width that includes the preedit is not remembered; it would be wrong as soon as the
    // composing changes or ends.
    if (!preedit) s->text.SetChunkWidth(chunk, logical.width);
    return logical.width;
}

// Where a place of the text (after the preedit when it is the caret's) lies
// within its chunk's layout: the layout's byte index.
int LayoutIndex(TextBoxState* s, std::size_t chunk, std::size_t at, bool caret) {
    // With the chunk at 0, the caret at 5, a preedit of 6 bytes and its own caret at 3, place 3
    // stays 3 and place 7 becomes 13. Place 5 becomes 8 when it is asked for as the caret and 11
    // when it is the edge of a selection.
    std::size_t index = at - s->text.ChunkStart(chunk);
    if (HoldsPreedit(s, chunk) && at >= s->text.Caret()) {
        index += at == s->text.Caret() && caret ? s->preeditCaret : s->preedit.size();
    }
    return static_cast<int>(index);
}

// The left edge of a chunk, in Pango units from the view's left edge.
long ChunkLeft(GtkWidget* widget, std::size_t chunk) {
    TextBoxState* s = StateOf(widget);
    // At most one of the two loops runs: the first for a chunk right of the view's first, the
    // second for one left of it. With the view 500 units into chunk 2, which is 8000 wide, chunk 3
    // lies at 7500 and chunk 2 at -500.
    long x = -s->viewOffset;
    for (std::size_t k = s->viewChunk; k < chunk; ++k) x += ChunkWidth(widget, k);
    for (std::size_t k = chunk; k < s->viewChunk; ++k) x -= ChunkWidth(widget, k);
    return x;
}

// The view moved to start `offset` Pango units into chunk `chunk`, within
// the text's first chunk and its last.
void SetView(GtkWidget* widget, std::size_t chunk, long offset) {
    TextBoxState* s = StateOf(widget);
    const std::size_t count = s->text.ChunkCount();
    // Relies on there being at least one chunk, even for an empty text; with none, `count - 1`
    // would wrap around. A negative offset then borrows widths from earlier chunks: -300 in chunk
    // 2 becomes 700 in a chunk 1 that is 1000 wide.
    chunk = std::min(chunk, count - 1);
    while (offset < 0 && chunk > 0) offset += ChunkWidth(widget, --chunk);
    // Still negative means that the text's beginning was passed, and the view stops there. An
    // offset beyond its chunk is carried the other way: 1200 in a chunk 1000 wide becomes 200 in
    // the next one, while in the last chunk it stays.
    if (offset < 0) offset = 0;
    while (chunk + 1 < count && offset >= ChunkWidth(widget, chunk)) offset -= ChunkWidth(widget, chunk++);
    s->viewChunk = chunk;
    s->viewOffset = static_cast<int>(offset);
}

// The caret's place in its chunk's layout, in Pango units.
int CaretInChunk(GtkWidget* widget, std::size_t chunk) {
    TextBoxState* s = StateOf(widget);
    PangoLayout* layout = ChunkLayout(widget, chunk);
    PangoRectangle strong;
    // Passing `true` puts the caret inside the preedit, where the input method wants it, and not
    // after it. Of the two cursors Pango can give in mixed-direction text, the strong one is used.
    pango_layout_get_cursor_pos(layout, LayoutIndex(s, chunk, s->text.Caret(), true), &strong, nullptr);
    g_object_unref(layout);
    return strong.x;
}

// Scrolls as GTK's entry does: the caret always in view, at the nearer
// edge when it was out of it, and no room left after the end of a text
// wider than the box. Only the chunks near the view and the caret are laid
// out.
void KeepCaretInView(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    const long width = static_cast<long>(TextArea(widget).width) * PANGO_SCALE;
    const std::size_t caretChunk = s->text.ChunkAt(s->text.Caret());
    const long caretX = CaretInChunk(widget, caretChunk);
    // The text may have become shorter since the view was set, so the view's chunk may no longer
    // exist.
    s->viewChunk = std::min(s->viewChunk, s->text.ChunkCount() - 1);
    if (caretChunk < s->viewChunk) {
        // The caret lies before the view: the view starts exactly at the caret, which puts it on
        // the left edge.
        SetView(widget, caretChunk, caretX);
    } else {
        // The caret's place from the view's left edge, as far as the view
        // reaches.
        long x = -s->viewOffset;
        // The walk ends once it passes the right edge, so after a jump to the end of a long text
        // the chunks in between are not laid out.
        std::size_t k = s->viewChunk;
        while (k < caretChunk && x <= width) x += ChunkWidth(widget, k++);
        if (k < caretChunk) {
            // The caret is beyond the right edge, so it goes onto that edge. With a box 100000
            // wide and the caret 20000 into its chunk the offset is -80000, which SetView carries
            // back into the chunks before.
            SetView(widget, caretChunk, caretX - width);
        } else {
            x += caretX;
            // Here `x` is the caret measured from the view's left edge. At -1000 with an offset of
            // 3000 the view moves to 2000; at 105000 in a width of 100000 it moves on by 5000. A
            // caret within the box leaves the view alone.
            if (x < 0) SetView(widget, s->viewChunk, s->viewOffset + x);
            if (x > width) SetView(widget, s->viewChunk, s->viewOffset + x - width);
        }
    }
    // No room after the end: the text shown from the view's left edge on
    // fills the box, or the view starts at the beginning.
    long shown = -s->viewOffset;
    // Adding up ends as soon as the box is full, so a long rest of the text is not laid out.
    for (std::size_t k = s->viewChunk; k < s->text.ChunkCount() && shown < width; ++k) shown += ChunkWidth(widget, k);
    // If 90000 is shown in a width of 100000, the view goes back by 10000. For a text narrower
    // than the box SetView stops at the start, so the text stands at the left.
    if (shown < width) SetView(widget, s->viewChunk, s->viewOffset - (width - shown));
}

// The text's place under X (in the box's coordinates; any Y), as a click
// on the line there would find it: the nearer edge of the character there,
// or with `character` the start of that character itself.
std::size_t PlaceAt(GtkWidget* widget, double x, bool character = false) {
    TextBoxState* s = StateOf(widget);
    // From pixels to Pango units, measured from the content area's left edge, as the chunks' edges
    // are. The value is negative for a pointer left of the area.
    const long target = std::lround((x - TextArea(widget).x) * PANGO_SCALE);
    std::size_t chunk = s->viewChunk;
    long left = -s->viewOffset;
    while (target < left && chunk > 0) left -= ChunkWidth(widget, --chunk);
    // The pointer can be outside the box during a drag, so the search goes past the view to either
    // side. It ends at the first or the last chunk, and Pango then gives the nearest place in that
    // one.
    while (chunk + 1 < s->text.ChunkCount() && target >= left + ChunkWidth(widget, chunk)) {
        left += ChunkWidth(widget, chunk++);
    }
    PangoLayout* layout = ChunkLayout(widget, chunk);
    int index = 0;
    int trailing = 0;
    pango_layout_xy_to_index(layout, static_cast<int>(target - left), 0, &index, &trailing);
    const char* shown = pango_layout_get_text(layout);
    // `trailing` is above 0 when the point lies on the far half of a character, and the place then
    // moves behind it. With `character` that step is left out, so a double click on the right half
    // of a word's last letter still finds that word.
    if (!character) index = static_cast<int>(g_utf8_offset_to_pointer(shown + index, trailing) - shown);
    g_object_unref(layout);
    std::size_t at = static_cast<std::size_t>(index);
    if (HoldsPreedit(s, chunk)) {
        const std::size_t caret = s->text.Caret() - s->text.ChunkStart(chunk);
        // Takes the preedit out of the layout's index. With the caret at 5 and a preedit of 6
        // bytes, index 8 lies within the preedit and gives 5, while 13 lies after it and gives 7.
        if (at > caret) at = at < caret + s->preedit.size() ? caret : at - s->preedit.size();
    }
    return s->text.ChunkStart(chunk) + at;
}

// Where GTK's entry puts the top of its line: the font's ascent and
// descent centred in the content area, the line kept within it.
int LineTop(GtkWidget* widget, PangoLayout* layout, const GdkRectangle& area) {
    int ascent = 0;
    int descent = 0;
    FontMetrics(widget, &ascent, &descent, nullptr);
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &logical);
    const int height = area.height * PANGO_SCALE;
    // The line's extents count from the baseline, so logical.y is negative. With a height of
    // 20480, an ascent of 12288 and a descent of 4096 the baseline is at 14336; adding a logical.y
    // of -12288 puts the top at 2048, two pixels down.
    int y = (height - ascent - descent) / 2 + ascent + logical.y;
    if (logical.height > height) {
        // A line taller than the area gets a negative top, so the clipping takes the same amount
        // from above and below.
        y = (height - logical.height) / 2;
    } else if (y < 0) {
        y = 0;
    } else if (y + logical.height > height) {
        y = height - logical.height;
    }
    return area.y + y / PANGO_SCALE;
}

// --- Caret blinking ----------------------------------------------------------

int BlinkTime(GtkWidget* widget) {
    gint time = 1200;
    g_object_get(gtk_widget_get_settings(widget), "gtk-cursor-blink-time", &time, nullptr);
    return time;
}

bool CaretBlinks(GtkWidget* widget) {
    gboolean blinks = FALSE;
    g_object_get(gtk_widget_get_settings(widget), "gtk-cursor-blink", &blinks, nullptr);
    return blinks && gtk_widget_has_focus(widget) && !StateOf(widget)->text.HasSelection();
}

void StopBlinking(TextBoxState* s) {
    // Removing a source id that is gone makes GLib warn, hence the check here and the reset after
    // it.
    if (s->blink != 0) g_source_remove(s->blink);
    s->blink = 0;
}

void ShowCaret(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    if (!s->caretShown) gtk_widget_queue_draw(widget);
    s->caretShown = true;
}

gboolean Blink(gpointer data) {
    auto* widget = static_cast<GtkWidget*>(data);
    TextBoxState* s = StateOf(widget);
    // Each timer runs once, as the shown and hidden times differ. This one ends with the
    // G_SOURCE_REMOVE below, so its id is dropped before anything can try to remove it.
    s->blink = 0;
    if (!CaretBlinks(widget)) {
        ShowCaret(widget);
        return G_SOURCE_REMOVE;
    }
    gint timeout = 10;
    g_object_get(gtk_widget_get_settings(widget), "gtk-cursor-blink-timeout", &timeout, nullptr);
    const int time = BlinkTime(widget);
    // The setting is in seconds and `blinkedFor` in milliseconds. With 10 seconds and a period of
    // 1200 ms, 8 periods make 9600 and 9 make 10800, so the caret comes to rest after the ninth.
    if (s->blinkedFor > 1000 * timeout) {
        ShowCaret(widget);  // blinked long enough with nothing done: it rests shown
        return G_SOURCE_REMOVE;
    }
    s->caretShown = !s->caretShown;
    if (s->caretShown) s->blinkedFor += time;
    gtk_widget_queue_draw(widget);
    const int next = time * (s->caretShown ? kCaretOnThirds : kCaretOffThirds) / 3;
    s->blink = g_timeout_add(static_cast<guint>(next), Blink, widget);
    return G_SOURCE_REMOVE;
}

// Blinking starts where the caret may blink (the box has the focus, and no
// selection) and stops, the caret shown, where it may not.
void CheckBlinking(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    if (!CaretBlinks(widget)) {
        StopBlinking(s);
        // A caret hidden at that moment must not stay so, or it would be missing when the
        // selection ends.
        ShowCaret(widget);
    } else if (s->blink == 0) {
        // Reached only with no timer pending. One that is running is left alone, so frequent calls
        // from Changed neither restart the phase nor add a second timer.
        ShowCaret(widget);
        s->blink = g_timeout_add(static_cast<guint>(BlinkTime(widget) * kCaretOnThirds / 3), Blink, widget);
    }
}

// A key pressed: the caret shows, and blinks again a moment later.
void PendBlinking(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    s->blinkedFor = 0;
    // The pending timer has to go before a new one is stored, or both would toggle the caret. The
    // CheckBlinking that follows through Changed sees the longer timer and keeps it.
    StopBlinking(s);
    ShowCaret(widget);
    if (CaretBlinks(widget)) {
        s->blink = g_timeout_add(static_cast<guint>(BlinkTime(widget) * kCaretPendThirds / 3), Blink, widget);
    }
}

// --- Selections and the clipboard ------------------------------------------

void PrimaryGet(GtkClipboard*, GtkSelectionData* data, guint, gpointer owner) {
    // Runs when someone asks for the primary selection, not when it is offered, so the text handed
    // out is what is selected at that time.
    TextBoxState* s = StateOf(GTK_WIDGET(owner));
    const std::string selected = s->text.Selected();
    gtk_selection_data_set_text(data, selected.data(), static_cast<gint>(selected.size()));
}

// Another program took the primary selection: the box's ends, as GTK's
// entries' do.
void PrimaryCleared(GtkClipboard*, gpointer owner) {
    GtkWidget* widget = GTK_WIDGET(owner);
    TextBoxState* s = StateOf(widget);
    // Also reached through OfferPrimary and TextBoxUnrealize, which clear a selection the box
    // itself owns; when nothing is selected any more there is nothing left to do.
    if (!s->text.HasSelection()) return;
    s->text.MoveTo(s->text.Caret(), false);
    gtk_widget_queue_draw(widget);
}

// The primary selection offers the box's selected text while it has one.
void OfferPrimary(GtkWidget* widget) {
    // The clipboard is found through the widget's display, and Changed can run before the box is
    // in a window, for instance when its text is first set.
    if (!gtk_widget_get_realized(widget)) return;
    GtkClipboard* primary = gtk_widget_get_clipboard(widget, GDK_SELECTION_PRIMARY);
    if (StateOf(widget)->text.HasSelection()) {
        GtkTargetList* list = gtk_target_list_new(nullptr, 0);
        gtk_target_list_add_text_targets(list, 0);
        gint count = 0;
        GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
        if (!gtk_clipboard_set_with_owner(primary, targets, static_cast<guint>(count), PrimaryGet, PrimaryCleared,
                                          G_OBJECT(widget))) {
            // The offer was refused, so the box acts as if another program held the selection and
            // ends its own.
            PrimaryCleared(primary, widget);
        }
        gtk_target_table_free(targets, count);
        // The ownership check keeps a box without a selection from clearing what another widget or
        // program offers.
        gtk_target_list_unref(list);
    } else if (gtk_clipboard_get_owner(primary) == G_OBJECT(widget)) {
        gtk_clipboard_clear(primary);
    }
}

// The input method's window follows the caret.
void PlaceInputMethod(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    const GdkRectangle area = TextArea(widget);
    const std::size_t chunk = s->text.ChunkAt(s->text.Caret());
    const long x = ChunkLeft(widget, chunk) + CaretInChunk(widget, chunk);
    // Given in the box's own coordinates, which are those of the input window set as the context's
    // client window, since that window covers the box exactly.
    GdkRectangle place{area.x + static_cast<int>(x / PANGO_SCALE), area.y, 1, area.height};
    gtk_im_context_set_cursor_location(s->im, &place);
}

// After every change of the text, the caret or the selection.
void Changed(GtkWidget* widget, bool textChanged) {
    TextBoxState* s = StateOf(widget);
    if (textChanged) s->viewChunk = std::min(s->viewChunk, s->text.ChunkCount() - 1);
    // The order matters: the view is settled first, because the input method's place is worked out
    // from it, and the signal comes last, so a handler finds the box consistent and may even set
    // its text again.
    KeepCaretInView(widget);
    if (gtk_widget_has_focus(widget)) PlaceInputMethod(widget);
    CheckBlinking(widget);
    OfferPrimary(widget);
    gtk_widget_queue_draw(widget);
    // Moving the caret, selecting and composing pass false, so listeners hear only of changes to
    // the text itself.
    if (textChanged) g_signal_emit(widget, changedSignal, 0);
}

// The input method forgets what it was composing, as the caret moves away.
void ResetInputMethod(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    if (s->im != nullptr) gtk_im_context_reset(s->im);
}

void InsertText(GtkWidget* widget, std::string_view text) {
    TextBoxState* s = StateOf(widget);
    const bool changed = s->text.Insert(text);
    Changed(widget, changed);
}

void PasteReceived(GtkClipboard*, const gchar* text, gpointer data) {
    auto* widget = static_cast<GtkWidget*>(data);
    // The text is null when the clipboard holds none. The reference that Paste took is released in
    // either case.
    if (text != nullptr) InsertText(widget, text);
    g_object_unref(widget);
}

void Paste(GtkWidget* widget) {
    ResetInputMethod(widget);
    // The answer comes later through PasteReceived; the extra reference keeps the box in memory
    // until then, even if the dialog closes meanwhile.
    gtk_clipboard_request_text(gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD), PasteReceived,
                               g_object_ref(widget));
}

void Copy(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    // With nothing selected the clipboard keeps what it has, where an empty copy would wipe it.
    if (!s->text.HasSelection()) return;
    const std::string selected = s->text.Selected();
    gtk_clipboard_set_text(gtk_widget_get_clipboard(widget, GDK_SELECTION_CLIPBOARD), selected.data(),
                           static_cast<gint>(selected.size()));
}

void Cut(GtkWidget* widget) {
    // Copied first, while the selected text still exists.
    Copy(widget);
    ResetInputMethod(widget);
    const bool changed = StateOf(widget)->text.DeleteSelection();
    Changed(widget, changed);
}

// A click of the middle button pastes the primary selection where it fell.
struct PrimaryPaste {
    // Holds a reference of its own, released in PrimaryReceived.
    GtkWidget* widget;
    std::size_t at;
};

void PrimaryReceived(GtkClipboard*, const gchar* text, gpointer data) {
    auto* paste = static_cast<PrimaryPaste*>(data);
    TextBoxState* s = StateOf(paste->widget);
    if (text != nullptr) {
        // The text may have changed while the request was under way. The place is brought within
        // it and then back to the start of a character, as bytes of the form 10xxxxxx continue
        // one: place 1 inside a two-byte "é" becomes 0. At the very end the string's closing null
        // ends the loop.
        std::size_t at = std::min(paste->at, s->text.Text().size());
        while (at > 0 && (static_cast<unsigned char>(s->text.Text()[at]) & 0xC0) == 0x80) --at;
        s->text.MoveTo(at, false);
        InsertText(paste->widget, text);
    }
    g_object_unref(paste->widget);
    delete paste;
}

// --- The widget's handlers ---------------------------------------------------

// The box's own menu, as GTK's entries have it, in GTK's own words.
void DeleteSelected(GtkWidget* widget) {
    ResetInputMethod(widget);
    const bool changed = StateOf(widget)->text.DeleteSelection();
    Changed(widget, changed);
}

void SelectAllOf(GtkWidget* widget) {
    StateOf(widget)->text.SelectAll();
    Changed(widget, false);
}

// GTK calls this when the menu is detached, which its destruction brings about. Without it
// TextBoxDestroy or the next PopUpMenu would destroy the same menu twice.
void ForgetMenu(GtkWidget* widget, GtkMenu*) { StateOf(widget)->menu = nullptr; }

void PopUpMenu(GtkWidget* widget, const GdkEvent* event) {
    TextBoxState* s = StateOf(widget);
    // Destroying the old menu runs ForgetMenu, which clears `menu`; this must be over before the
    // new one is stored.
    if (s->menu != nullptr) gtk_widget_destroy(s->menu);
    s->menu = gtk_menu_new();
    gtk_menu_attach_to_widget(GTK_MENU(s->menu), widget, ForgetMenu);
    const bool selected = s->text.HasSelection();
    // `can` is worked out once, as the menu opens, and decides whether the item is greyed. The
    // entry without a label stands for the separator.
    const struct {
        const char* label;
        void (*act)(GtkWidget*);
        bool can;
    } items[] = {
        {"Cu_t", Cut, selected},   {"_Copy", Copy, selected},
        {"_Paste", Paste, true},   {"_Delete", DeleteSelected, selected},
        {nullptr, nullptr, false}, {"Select _All", SelectAllOf, !s->text.Text().empty()},
    };
    for (const auto& item : items) {
        if (item.label == nullptr) {
            gtk_menu_shell_append(GTK_MENU_SHELL(s->menu), gtk_separator_menu_item_new());
            continue;
        }
        // "gtk30" is GTK's own message domain, so the labels, mnemonics included, have to match
        // GTK's strings letter for letter to be translated.
        GtkWidget* entry = gtk_menu_item_new_with_mnemonic(g_dgettext("gtk30", item.label));
        gtk_widget_set_sensitive(entry, item.can);
        // Swapped, so the handler receives the box as its first argument and the actions can be
        // plain functions of a widget.
        g_signal_connect_swapped(entry, "activate", G_CALLBACK(item.act), widget);
        gtk_menu_shell_append(GTK_MENU_SHELL(s->menu), entry);
    }
    gtk_widget_show_all(s->menu);
    if (event != nullptr) {
        gtk_menu_popup_at_pointer(GTK_MENU(s->menu), event);
    } else {
        // Under the box, at the caret.
        GtkAllocation box;
        gtk_widget_get_allocation(widget, &box);
        const std::size_t chunk = s->text.ChunkAt(s->text.Caret());
        const long x = ChunkLeft(widget, chunk) + CaretInChunk(widget, chunk);
        // The box has no window of its own: gtk_widget_get_window gives the parent's, so the
        // allocation's origin is added to reach that window's coordinates.
        GdkRectangle caret{box.x + TextArea(widget).x + static_cast<int>(x / PANGO_SCALE), box.y, 1, box.height};
        gtk_menu_popup_at_rect(GTK_MENU(s->menu), gtk_widget_get_window(widget), &caret, GDK_GRAVITY_SOUTH_EAST,
                               GDK_GRAVITY_NORTH_WEST, nullptr);
        // Opened from the keyboard, the menu starts with its first item chosen, so the arrow keys
        // and Return work at once.
        gtk_menu_shell_select_first(GTK_MENU_SHELL(s->menu), FALSE);
    }
}

// Shift+F10 and the menu key.
gboolean TextBoxPopupMenu(GtkWidget* widget) {
    PopUpMenu(widget, nullptr);
    return TRUE;
}

// GTK may run destroy more than once and calls can still reach the widget afterwards, so this just
// stops the timer and the menu in a repeatable way. The state itself lasts until TextBoxFinalize.
void TextBoxDestroy(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    StopBlinking(s);
    if (s->menu != nullptr) gtk_widget_destroy(s->menu);
    GTK_WIDGET_CLASS(gw_text_box_parent_class)->destroy(widget);
}


// Ordinary typing arrives here too: TextBoxKeyPress passes each key to the input method first, and
// the finished characters come back as a commit.
void TextBoxCommit(GtkIMContext*, const gchar* text, gpointer data) { InsertText(GTK_WIDGET(data), text); }

void TextBoxPreeditChanged(GtkIMContext* im, gpointer data) {
    GtkWidget* widget = GTK_WIDGET(data);
    TextBoxState* s = StateOf(widget);
    gchar* text = nullptr;
    PangoAttrList* attrs = nullptr;
    gint caret = 0;
    // Both the string and the attribute list now belong to the caller: the string is copied and
    // freed, the list kept in place of the former one.
    gtk_im_context_get_preedit_string(im, &text, &attrs, &caret);
    s->preedit = text;
    if (s->preeditAttrs != nullptr) pango_attr_list_unref(s->preeditAttrs);
    s->preeditAttrs = attrs;
    // The caret is given in characters and is held within the string before it is turned into
    // bytes: 2 in "né" becomes 3.
    caret = std::clamp(caret, 0, static_cast<gint>(g_utf8_strlen(text, -1)));
    s->preeditCaret = static_cast<std::size_t>(g_utf8_offset_to_pointer(text, caret) - text);
    g_free(text);
    // The text is unchanged and no signal goes out, but the caret's chunk has a new width, so the
    // view and the input method's place must be worked out again.
    Changed(widget, false);
}

gboolean TextBoxRetrieveSurrounding(GtkIMContext* im, gpointer data) {
    TextBoxState* s = StateOf(GTK_WIDGET(data));
    // A stretch around the caret, not the whole text.
    const std::size_t from = s->text.Characters(s->text.Caret(), -500);
    const std::size_t to = s->text.Characters(s->text.Caret(), 500);
    // The length and the caret are in bytes, counted from `from`. In a long ASCII text with the
    // caret at 2000 the stretch runs from 1500 to 2500, with a length of 1000 and the caret at
    // 500.
    gtk_im_context_set_surrounding(im, s->text.Text().data() + from, static_cast<gint>(to - from),
                                   static_cast<gint>(s->text.Caret() - from));
    return TRUE;
}

gboolean TextBoxDeleteSurrounding(GtkIMContext*, gint offset, gint count, gpointer data) {
    GtkWidget* widget = GTK_WIDGET(data);
    // The offset is relative to the caret and may be negative; a negative count is taken as 0, as
    // the cast would otherwise make it huge.
    const bool changed = StateOf(widget)->text.DeleteCharacters(offset, static_cast<std::size_t>(std::max(count, 0)));
    Changed(widget, changed);
    return TRUE;
}

void TextBoxInit(GwTextBox* self) {
    GtkWidget* widget = GTK_WIDGET(self);
    self->state = new TextBoxState();
    // The box paints on its parent's window; the pointer is caught by the separate input window
    // from TextBoxRealize.
    gtk_widget_set_has_window(widget, FALSE);
    gtk_widget_set_can_focus(widget, TRUE);
    self->state->im = gtk_im_multicontext_new();
    // The handlers receive `self` without a reference to it, so TextBoxFinalize has to disconnect
    // them.
    g_signal_connect(self->state->im, "commit", G_CALLBACK(TextBoxCommit), self);
    g_signal_connect(self->state->im, "preedit-changed", G_CALLBACK(TextBoxPreeditChanged), self);
    g_signal_connect(self->state->im, "retrieve-surrounding", G_CALLBACK(TextBoxRetrieveSurrounding), self);
    g_signal_connect(self->state->im, "delete-surrounding", G_CALLBACK(TextBoxDeleteSurrounding), self);
}

void gw_text_box_init(GwTextBox* self) { TextBoxInit(self); }

void TextBoxFinalize(GObject* object) {
    TextBoxState* s = StateOf(GTK_WIDGET(object));
    StopBlinking(s);
    // Done before the reference is dropped: if something else still holds the context, a late
    // signal would otherwise reach a box that is gone.
    g_signal_handlers_disconnect_by_data(s->im, object);
    g_object_unref(s->im);
    if (s->preeditAttrs != nullptr) pango_attr_list_unref(s->preeditAttrs);
    delete s;
    G_OBJECT_CLASS(gw_text_box_parent_class)->finalize(object);
}

void TextBoxRealize(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    gtk_widget_set_realized(widget, TRUE);
    GdkWindow* parent = gtk_widget_get_parent_window(widget);
    gtk_widget_set_window(widget, parent);
    // gtk_widget_set_window takes over a reference, and gtk_widget_get_parent_window does not give
    // one.
    g_object_ref(parent);
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    GdkWindowAttr attributes{};
    attributes.window_type = GDK_WINDOW_CHILD;
    // An input-only window paints nothing: it receives the pointer events and shows the text
    // cursor over the whole box, padding included.
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.x = box.x;
    attributes.y = box.y;
    attributes.width = box.width;
    attributes.height = box.height;
    attributes.event_mask = gtk_widget_get_events(widget) | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                            GDK_BUTTON1_MOTION_MASK | GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK |
                            GDK_LEAVE_NOTIFY_MASK;
    // The cursor may be missing from the theme; then it is null, and the flag below is left out so
    // that GDK does not read the field.
    attributes.cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), "text");
    s->events = gdk_window_new(parent, &attributes, GDK_WA_X | GDK_WA_Y | (attributes.cursor ? GDK_WA_CURSOR : 0));
    if (attributes.cursor != nullptr) g_object_unref(attributes.cursor);
    // Ties the window to the widget, so that GTK delivers its events here; TextBoxUnrealize must
    // undo it before the window is destroyed.
    gtk_widget_register_window(widget, s->events);
    gtk_im_context_set_client_window(s->im, s->events);
}

void TextBoxUnrealize(GtkWidget* widget) {
    TextBoxState* s = StateOf(widget);
    // The input method lets go of the window before it is destroyed, and the primary selection is
    // given up while the box still has its display.
    gtk_im_context_set_client_window(s->im, nullptr);
    GtkClipboard* primary = gtk_widget_get_clipboard(widget, GDK_SELECTION_PRIMARY);
    if (gtk_clipboard_get_owner(primary) == G_OBJECT(widget)) gtk_clipboard_clear(primary);
    gtk_widget_unregister_window(widget, s->events);
    gdk_window_destroy(s->events);
    // TextBoxSizeAllocate tests this pointer, as an allocation may come while the box is not
    // realized.
    s->events = nullptr;
    GTK_WIDGET_CLASS(gw_text_box_parent_class)->unrealize(widget);
}

void TextBoxMap(GtkWidget* widget) {
    GTK_WIDGET_CLASS(gw_text_box_parent_class)->map(widget);
    // A new GDK window starts hidden, and the parent class knows nothing of this one, so it is
    // shown and hidden along with the widget here.
    gdk_window_show(StateOf(widget)->events);
}

void TextBoxUnmap(GtkWidget* widget) {
    gdk_window_hide(StateOf(widget)->events);
    GTK_WIDGET_CLASS(gw_text_box_parent_class)->unmap(widget);
}

void TextBoxSizeAllocate(GtkWidget* widget, GtkAllocation* box) {
    gtk_widget_set_allocation(widget, box);
    TextBoxState* s = StateOf(widget);
    if (s->events != nullptr) gdk_window_move_resize(s->events, box->x, box->y, box->width, box->height);
    // A new width may leave the caret outside the box, or room after the end of the text.
    KeepCaretInView(widget);
}

void Frame(GtkWidget* widget, int* horizontal, int* vertical) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    const GtkStateFlags flags = gtk_style_context_get_state(style);
    GtkBorder border;
    GtkBorder padding;
    gtk_style_context_get_border(style, flags, &border);
    gtk_style_context_get_padding(style, flags, &padding);
    *horizontal = border.left + border.right + padding.left + padding.right;
    *vertical = border.top + border.bottom + padding.top + padding.bottom;
}

// Asks for no more than the frame and one average character, so the width a box really gets comes
// from where it is placed. Rounding is upward: 7200 Pango units, a little over 7 pixels, count as
// 8.
void TextBoxPreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
    int horizontal = 0;
    int vertical = 0;
    Frame(widget, &horizontal, &vertical);
    int ascent = 0;
    int descent = 0;
    int charWidth = 0;
    FontMetrics(widget, &ascent, &descent, &charWidth);
    *minimum = *natural = horizontal + PANGO_PIXELS_CEIL(charWidth);
}

void TextBoxPreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
    int horizontal = 0;
    int vertical = 0;
    Frame(widget, &horizontal, &vertical);
    int ascent = 0;
    int descent = 0;
    FontMetrics(widget, &ascent, &descent, nullptr);
    *minimum = *natural = vertical + PANGO_PIXELS_CEIL(ascent + descent);
}

// The style of the selected text: the entry's "selection" node.
GtkStyleContext* SelectionStyle(GtkWidget* widget) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    // The widget's path is copied and given one more node named "selection", so the theme's rules
    // for selected text inside an entry match. The caller releases the style returned.
    GtkWidgetPath* path = gtk_widget_path_copy(gtk_widget_get_path(widget));
    gtk_widget_path_append_type(path, G_TYPE_NONE);
    gtk_widget_path_iter_set_object_name(path, -1, "selection");
    GtkStyleContext* selection = gtk_style_context_new();
    gtk_style_context_set_screen(selection, gtk_widget_get_screen(widget));
    gtk_style_context_set_path(selection, path);
    gtk_style_context_set_parent(selection, style);
    gtk_style_context_set_state(selection, gtk_style_context_get_state(style));
    gtk_style_context_set_scale(selection, gtk_style_context_get_scale(style));
    gtk_widget_path_unref(path);
    return selection;
}

gboolean TextBoxDraw(GtkWidget* widget, cairo_t* cr) {
    TextBoxState* s = StateOf(widget);
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    gtk_render_background(style, cr, 0, 0, width, height);
    gtk_render_frame(style, cr, 0, 0, width, height);

    // The text within the content area; the caret, drawn last, may stand
    // on its right edge, over the padding.
    const GdkRectangle area = TextArea(widget);
    cairo_save(cr);
    gdk_cairo_rectangle(cr, &area);
    cairo_clip(cr);
    const bool caret = gtk_widget_has_focus(widget) && !s->text.HasSelection() && s->caretShown;
    const std::size_t caretChunk = s->text.ChunkAt(s->text.Caret());
    PangoLayout* caretLayout = nullptr;
    int caretX = 0;
    int caretY = 0;
    long left = -s->viewOffset;
    const long right = static_cast<long>(area.width) * PANGO_SCALE;
    // Starts at the view's first chunk and ends past the right edge, so the cost of drawing
    // depends on the box's width and not on the length of the text.
    for (std::size_t k = s->viewChunk; k < s->text.ChunkCount() && left <= right; ++k) {
        PangoLayout* layout = ChunkLayout(widget, k);
        const int x = area.x + static_cast<int>(left / PANGO_SCALE);
        const int y = LineTop(widget, layout, area);
        gtk_render_layout(style, cr, x, y, layout);
        // The part of the selection inside this chunk: a selection from 90 to 110 in a chunk from
        // 100 to 200 gives 100 to 110. Where the two do not meet, `from` is not below `to` and
        // nothing is highlighted.
        const std::size_t from = std::max(s->text.SelectionStart(), s->text.ChunkStart(k));
        const std::size_t to = std::min(s->text.SelectionEnd(), s->text.ChunkEnd(k));
        if (s->text.HasSelection() && from < to) {
            int* ranges = nullptr;
            int count = 0;
            // Text of mixed direction can show one selected stretch as several separate pieces, so
            // Pango returns pairs of left and right edges, in an array the caller frees.
            pango_layout_line_get_x_ranges(pango_layout_get_line_readonly(layout, 0), LayoutIndex(s, k, from, false),
                                           LayoutIndex(s, k, to, false), &ranges, &count);
            PangoRectangle logical;
            pango_layout_get_pixel_extents(layout, nullptr, &logical);
            cairo_save(cr);
            for (int i = 0; i < count; ++i) {
                cairo_rectangle(cr, x + ranges[2 * i] / PANGO_SCALE, y,
                                (ranges[2 * i + 1] - ranges[2 * i]) / PANGO_SCALE, logical.height);
            }
            g_free(ranges);
            // The clip now covers just the selected pieces, so painting the background and the
            // whole layout again in the selection's style recolours them and leaves the rest. The
            // restore below lifts the clip before the next chunk.
            cairo_clip(cr);
            GtkStyleContext* selection = SelectionStyle(widget);
            gtk_render_background(selection, cr, area.x, area.y, area.width, area.height);
            gtk_render_layout(selection, cr, x, y, layout);
            g_object_unref(selection);
            cairo_restore(cr);
        }
        if (caret && k == caretChunk) {
            // Kept with a reference of its own, since the loop releases each layout and the caret
            // is drawn after the clip is gone.
            caretLayout = static_cast<PangoLayout*>(g_object_ref(layout));
            caretX = x;
            caretY = y;
        }
        const int w = ChunkWidth(widget, k);
        g_object_unref(layout);
        left += w;
    }
    cairo_restore(cr);
    if (caretLayout != nullptr) {
        gtk_render_insertion_cursor(style, cr, caretX, caretY, caretLayout,
                                    LayoutIndex(s, caretChunk, s->text.Caret(), true), PANGO_DIRECTION_LTR);
        g_object_unref(caretLayout);
    }
    return FALSE;
}

gboolean TextBoxFocusIn(GtkWidget* widget, GdkEventFocus*) {
    TextBoxState* s = StateOf(widget);
    gtk_widget_queue_draw(widget);
    gtk_im_context_focus_in(s->im);
    // Without this, a caret that had come to rest would not blink again when the focus returns.
    s->blinkedFor = 0;
    CheckBlinking(widget);
    return FALSE;
}

gboolean TextBoxFocusOut(GtkWidget* widget, GdkEventFocus*) {
    TextBoxState* s = StateOf(widget);
    gtk_widget_queue_draw(widget);
    gtk_im_context_focus_out(s->im);
    // The phase may stay as it is, since TextBoxDraw shows no caret without the focus.
    StopBlinking(s);
    return FALSE;
}

// Focus that comes by the keyboard selects the whole text, as GTK's
// entries do; a click places the caret instead.
void TextBoxGrabFocus(GtkWidget* widget) {
    GTK_WIDGET_CLASS(gw_text_box_parent_class)->grab_focus(widget);
    TextBoxState* s = StateOf(widget);
    gboolean select = TRUE;
    g_object_get(gtk_widget_get_settings(widget), "gtk-entry-select-on-focus", &select, nullptr);
    if (select && !s->inClick) {
        s->text.SelectAll();
        Changed(widget, false);
    }
}

gboolean TextBoxKeyPress(GtkWidget* widget, GdkEventKey* event) {
    TextBoxState* s = StateOf(widget);
    PendBlinking(widget);
    // The input method sees each key before the switch does, so one it uses, such as an arrow
    // while composing, does not also move the caret.
    if (gtk_im_context_filter_keypress(s->im, event)) return TRUE;
    // The mask leaves out the lock keys, so Num Lock or Caps Lock does not turn a shortcut into
    // something else. Combinations with Alt or the like go to the parent class.
    const GdkModifierType mods = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
    const bool shift = (mods & GDK_SHIFT_MASK) != 0;
    const bool ctrl = (mods & GDK_CONTROL_MASK) != 0;
    if ((mods & ~(GDK_SHIFT_MASK | GDK_CONTROL_MASK)) != 0) {
        return GTK_WIDGET_CLASS(gw_text_box_parent_class)->key_press_event(widget, event);
    }
    TextBoxText& text = s->text;
    bool changed = false;
    // Ctrl with a letter means the same letter on every layout: one that
    // has no Latin letters names it by the key's letter in the first.
    guint keyval = event->keyval;
    if (ctrl && gdk_keyval_to_unicode(keyval) > 0x7F) {
        guint latin = 0;
        // Asks what the same physical key gives in layout group 0. Ctrl with the Cyrillic letter
        // on the C key comes out as "c" when the first layout is a Latin one; otherwise the key
        // keeps its meaning.
        if (gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gtk_widget_get_display(widget)),
                                                event->hardware_keycode, static_cast<GdkModifierType>(event->state), 0,
                                                &latin, nullptr, nullptr, nullptr)) {
            keyval = latin;
        }
    }
    switch (keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: {
        const int direction = keyval == GDK_KEY_Left || keyval == GDK_KEY_KP_Left ? -1 : 1;
        if (ctrl) {
            text.MoveByWords(direction, shift);
        } else {
            text.MoveByCharacters(direction, shift);
        }
        ResetInputMethod(widget);
        break;
    }
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
        text.MoveToEnd(keyval == GDK_KEY_Home || keyval == GDK_KEY_KP_Home ? -1 : 1, shift);
        ResetInputMethod(widget);
        break;
    case GDK_KEY_BackSpace:
        ResetInputMethod(widget);
        changed = text.Backspace(ctrl);
        break;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete:
        if (shift && !ctrl) {
            // Shift+Delete cuts. Cut calls Changed itself, so this returns without reaching the
            // call at the end.
            Cut(widget);
            return TRUE;
        }
        ResetInputMethod(widget);
        changed = text.DeleteForward(ctrl);
        break;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert:
        // Exactly one of the two keys must be held: Shift pastes and Ctrl copies. With both or
        // neither the key goes to the parent class.
        if (shift == ctrl) return GTK_WIDGET_CLASS(gw_text_box_parent_class)->key_press_event(widget, event);
        if (shift) {
            Paste(widget);
        } else {
            Copy(widget);
        }
        return TRUE;
    case GDK_KEY_a:
    case GDK_KEY_A:
        if (!ctrl) return FALSE;
        if (shift) {
            // Ctrl+Shift+A drops the selection and leaves the caret where it is.
            text.MoveTo(text.Caret(), false);
        } else {
            text.SelectAll();
        }
        break;
    case GDK_KEY_c:
    case GDK_KEY_C:
        if (!ctrl || shift) return FALSE;
        Copy(widget);
        return TRUE;
    case GDK_KEY_x:
    case GDK_KEY_X:
        if (!ctrl || shift) return FALSE;
        Cut(widget);
        return TRUE;
    case GDK_KEY_v:
    case GDK_KEY_V:
        if (!ctrl || shift) return FALSE;
        Paste(widget);
        return TRUE;
    default:
        // Tab, Return, Up and Down and the rest go on to the dialog.
        return GTK_WIDGET_CLASS(gw_text_box_parent_class)->key_press_event(widget, event);
    }
    Changed(widget, changed);
    return TRUE;
}

gboolean TextBoxKeyRelease(GtkWidget* widget, GdkEventKey* event) {
    // Releases go to the input method as well, as some of them act on a key's release.
    if (gtk_im_context_filter_keypress(StateOf(widget)->im, event)) return TRUE;
    return GTK_WIDGET_CLASS(gw_text_box_parent_class)->key_release_event(widget, event);
}

// The selection a drag by words makes: from the word it began on to the
// word under the pointer, the caret at the pointer's end.
void DragTo(GtkWidget* widget, std::size_t at) {
    TextBoxState* s = StateOf(widget);
    switch (s->drag) {
    case Drag::None:
    case Drag::All: return;
    case Drag::Characters: s->text.MoveTo(at, true); break;
    case Drag::Words: {
        const TextBoxText::Span word = s->text.WordAround(at);
        // In "one two three" a double click on "two" keeps 4 and 7. Dragged onto "one", the
        // selection runs from 7 back to 0; onto "three", from 4 on to 13. The first word stays
        // selected either way.
        if (word.start < s->dragStart) {
            s->text.Select(s->dragEnd, word.start);
        } else {
            s->text.Select(s->dragStart, std::max(word.end, s->dragEnd));
        }
        break;
    }
    }
    Changed(widget, false);
}

gboolean TextBoxButtonPress(GtkWidget* widget, GdkEventButton* event) {
    TextBoxState* s = StateOf(widget);
    if (event->window != s->events) return FALSE;
    s->blinkedFor = 0;
    if (!gtk_widget_has_focus(widget)) {
        // The flag must be back to false right after the grab, or focus from the keyboard would no
        // longer select the text.
        s->inClick = true;
        gtk_widget_grab_focus(widget);
        s->inClick = false;
    }
    // Comes before the place is measured, since the reset can change the preedit that PlaceAt lays
    // out.
    ResetInputMethod(widget);
    const std::size_t at = PlaceAt(widget, event->x);
    if (event->button == GDK_BUTTON_MIDDLE && event->type == GDK_BUTTON_PRESS) {
        gboolean primaryPaste = TRUE;
        g_object_get(gtk_widget_get_settings(widget), "gtk-enable-primary-paste", &primaryPaste, nullptr);
        if (!primaryPaste) return FALSE;
        gtk_clipboard_request_text(gtk_widget_get_clipboard(widget, GDK_SELECTION_PRIMARY), PrimaryReceived,
                                   new PrimaryPaste{GTK_WIDGET(g_object_ref(widget)), at});
        return TRUE;
    }
    if (event->button == GDK_BUTTON_SECONDARY && event->type == GDK_BUTTON_PRESS) {
        PopUpMenu(widget, reinterpret_cast<GdkEvent*>(event));
        return TRUE;
    }
    if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
    TextBoxText& text = s->text;
    switch (event->type) {
    case GDK_BUTTON_PRESS:
        if ((event->state & GDK_SHIFT_MASK) != 0) {
            // Shift stretches the selection from its far end.
            std::size_t anchor = text.HasSelection() ? text.Anchor() : text.Caret();
            // With 4 to 7 selected, a Shift+click at 2 selects 2 to 7 and one at 10 selects 4 to
            // 10, so the old selection stays covered. Within the selection the existing anchor
            // holds and the selection shrinks.
            if (text.HasSelection() && at < text.SelectionStart()) anchor = text.SelectionEnd();
            if (text.HasSelection() && at > text.SelectionEnd()) anchor = text.SelectionStart();
            text.Select(anchor, at);
        } else {
            text.MoveTo(at, false);
        }
        s->drag = Drag::Characters;
        break;
    case GDK_2BUTTON_PRESS: {
        // GDK sends the plain press before the double one, so the caret was already placed and the
        // drag set to Characters; both are replaced here. The place is looked up again as the
        // character under the pointer, not its nearer edge.
        const TextBoxText::Span word = text.WordAround(PlaceAt(widget, event->x, true));
        s->dragStart = word.start;
        s->dragEnd = word.end;
        text.Select(word.start, word.end);
        s->drag = Drag::Words;
        break;
    }
    case GDK_3BUTTON_PRESS:
        text.SelectAll();
        s->drag = Drag::All;
        break;
    default: return TRUE;
    }
    Changed(widget, false);
    return TRUE;
}

gboolean TextBoxMotion(GtkWidget* widget, GdkEventMotion* event) {
    TextBoxState* s = StateOf(widget);
    // The button's state is checked as well, so that a missed release does not leave the selection
    // following the pointer.
    if (s->drag == Drag::None || (event->state & GDK_BUTTON1_MASK) == 0) return FALSE;
    DragTo(widget, PlaceAt(widget, event->x, s->drag == Drag::Words));
    return TRUE;
}

gboolean TextBoxButtonRelease(GtkWidget* widget, GdkEventButton* event) {
    TextBoxState* s = StateOf(widget);
    if (event->button != GDK_BUTTON_PRIMARY || s->drag == Drag::None) return FALSE;
    s->drag = Drag::None;
    return TRUE;
}

void TextBoxStyleUpdated(GtkWidget* widget) {
    GTK_WIDGET_CLASS(gw_text_box_parent_class)->style_updated(widget);
    // The font may have changed, and with it each remembered width. The resize then leads to a new
    // allocation, which sets the view right again.
    StateOf(widget)->text.ForgetWidths();
    gtk_widget_queue_resize(widget);
}

void gw_text_box_class_init(GwTextBoxClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = TextBoxFinalize;
    GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
    widget->realize = TextBoxRealize;
    widget->unrealize = TextBoxUnrealize;
    widget->map = TextBoxMap;
    widget->unmap = TextBoxUnmap;
    widget->size_allocate = TextBoxSizeAllocate;
    widget->get_preferred_width = TextBoxPreferredWidth;
    widget->get_preferred_height = TextBoxPreferredHeight;
    widget->draw = TextBoxDraw;
    widget->focus_in_event = TextBoxFocusIn;
    widget->focus_out_event = TextBoxFocusOut;
    widget->grab_focus = TextBoxGrabFocus;
    widget->key_press_event = TextBoxKeyPress;
    widget->key_release_event = TextBoxKeyRelease;
    widget->button_press_event = TextBoxButtonPress;
    widget->button_release_event = TextBoxButtonRelease;
    widget->motion_notify_event = TextBoxMotion;
    widget->style_updated = TextBoxStyleUpdated;
    widget->popup_menu = TextBoxPopupMenu;
    widget->destroy = TextBoxDestroy;
    // Under this name the theme's rules for entries apply, so the box looks like GTK's own;
    // SelectionStyle relies on it too.
    gtk_widget_class_set_css_name(widget, "entry");
    gtk_widget_class_set_accessible_role(widget, ATK_ROLE_ENTRY);
    // Class initialisation runs once, before the first box exists, so the signal's id is set by
    // the time Changed emits it.
    changedSignal = g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr, nullptr,
                                 G_TYPE_NONE, 0);
}

}  // namespace

// The widget comes with a floating reference, which the container it is added to takes over.
GtkWidget* TextBoxNew() { return GTK_WIDGET(g_object_new(gw_text_box_get_type(), nullptr)); }

bool IsTextBox(GtkWidget* widget) { return G_TYPE_CHECK_INSTANCE_TYPE(widget, gw_text_box_get_type()); }

void TextBoxSetText(GtkWidget* box, const std::string& text) {
    TextBoxState* s = StateOf(box);
    // Setting the same text again sends no signal and leaves the caret, selection and view as they
    // are, so a handler that writes back the text it was told of does not loop.
    if (text == s->text.Text()) return;
    ResetInputMethod(box);
    s->text.SetText(text);
    // The old view refers to chunks of the old text. It starts again at the beginning, and Changed
    // then scrolls to wherever the caret is.
    s->viewChunk = 0;
    s->viewOffset = 0;
    Changed(box, true);
}

// A reference to the box's own string: it follows later changes and ends with the box, so a caller
// that needs the present value for longer has to copy it.
const std::string& TextBoxGetText(GtkWidget* box) { return StateOf(box)->text.Text(); }

}  // namespace gw
