// The settings dialog's text boxes: an entry buffer without GTK's length
// limit, and the input window over the whole box.
#include "platform/linux/gtk_text_box.h"

#include <cstring>

namespace gw {

namespace {

// The text of a text box. GTK's own entry buffer holds at most 65,534 bytes
// and cuts whatever is longer; a text box of the dialog holds any length.
struct GwTextBuffer {
    GtkEntryBuffer parent;
    GString* text;
    guint chars;
};
struct GwTextBufferClass {
    GtkEntryBufferClass parent_class;
};

G_DEFINE_TYPE(GwTextBuffer, gw_text_buffer, GTK_TYPE_ENTRY_BUFFER)

GwTextBuffer* TextBufferOf(GtkEntryBuffer* buffer) {
    return G_TYPE_CHECK_INSTANCE_CAST(buffer, gw_text_buffer_get_type(), GwTextBuffer);
}

gsize ByteOffset(const GString* text, guint chars) {
    return static_cast<gsize>(g_utf8_offset_to_pointer(text->str, chars) - text->str);
}

const gchar* TextBufferText(GtkEntryBuffer* buffer, gsize* bytes) {
    GwTextBuffer* self = TextBufferOf(buffer);
    if (bytes != nullptr) *bytes = self->text->len;
    return self->text->str;
}

guint TextBufferLength(GtkEntryBuffer* buffer) { return TextBufferOf(buffer)->chars; }

// GTK has already brought the position and the count within the text.
guint TextBufferInsert(GtkEntryBuffer* buffer, guint position, const gchar* chars, guint count) {
    GwTextBuffer* self = TextBufferOf(buffer);
    const auto bytes = static_cast<gssize>(g_utf8_offset_to_pointer(chars, count) - chars);
    g_string_insert_len(self->text, static_cast<gssize>(ByteOffset(self->text, position)), chars, bytes);
    self->chars += count;
    gtk_entry_buffer_emit_inserted_text(buffer, position, chars, count);
    return count;
}

guint TextBufferDelete(GtkEntryBuffer* buffer, guint position, guint count) {
    GwTextBuffer* self = TextBufferOf(buffer);
    const gsize from = ByteOffset(self->text, position);
    const gsize to = ByteOffset(self->text, position + count);
    g_string_erase(self->text, static_cast<gssize>(from), static_cast<gssize>(to - from));
    self->chars -= count;
    gtk_entry_buffer_emit_deleted_text(buffer, position, count);
    return count;
}

void TextBufferFinalize(GObject* object) {
    g_string_free(TextBufferOf(GTK_ENTRY_BUFFER(object))->text, TRUE);
    G_OBJECT_CLASS(gw_text_buffer_parent_class)->finalize(object);
}

void gw_text_buffer_init(GwTextBuffer* self) {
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

void UseUnlimitedBuffer(GtkWidget* entry) {
    auto* buffer = static_cast<GtkEntryBuffer*>(g_object_new(gw_text_buffer_get_type(), nullptr));
    gtk_entry_set_buffer(GTK_ENTRY(entry), buffer);
    g_object_unref(buffer);
}

void TakeClicksOverTheWholeBox(GtkWidget* entry) {
    GdkWindow* parent = gtk_widget_get_window(entry);
    if (parent == nullptr) return;
    GtkAllocation box;
    gtk_widget_get_allocation(entry, &box);
    GList* children = gdk_window_peek_children(parent);
    for (GList* child = children; child != nullptr; child = child->next) {
        auto* window = static_cast<GdkWindow*>(child->data);
        gpointer owner = nullptr;
        gdk_window_get_user_data(window, &owner);
        if (owner != entry || !gdk_window_is_input_only(window)) continue;
        gdk_window_move_resize(window, box.x, box.y, box.width, box.height);
    }
}

}  // namespace gw
