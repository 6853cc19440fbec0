// The settings dialog drawn with GTK 3.
//
// The dialog is built from its design (settings/setup_layout.h), at 15
// twips a pixel, exactly where the design puts every control: the client
// area is one GtkFixed, each frame is a GtkFixed of its own holding a
// GtkFrame (border and caption) with the controls placed over it, so that a
// control's position counts from the frame's outer corner as the layout
// gives it. Colours and fonts come from one style sheet.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/linux/data_folder.h"
#include "platform/linux/setup_module.h"
#include "platform/linux/x11_window_gone.h"
#include "settings/setup_dialog.h"
#include "settings/setup_layout.h"
#include "settings/setup_view.h"

namespace gw {

namespace {

// Twips to whole pixels, to the nearest.
int Px(int twips) { return (twips + kSetupTwipsPerPixel / 2) / kSetupTwipsPerPixel; }

// The style sheet; @orange@, @bold@ and @small@ are replaced by the design's
// colour and fonts before it is loaded.
constexpr const char* kStyleSheet = R"css(
.gw-setup, .gw-setup fixed { background-color: #000000; }
.gw-setup * {
  font-family: "Liberation Sans"; font-size: 8pt; font-weight: normal;
  text-shadow: none; -gtk-icon-shadow: none; box-shadow: none;
}
.gw-setup label { color: @orange@; background: none; }
.gw-setup .gw-bold, .gw-setup .gw-bold * {
  @bold@
}
.gw-setup .gw-small {
  @small@
}
.gw-setup frame > border {
  border: 1px solid #808080; border-radius: 0;
}
.gw-setup frame > label { padding: 0 2px; margin-left: 4px; }

.gw-setup checkbutton { padding: 0; margin: 0; min-height: 0; background-color: #000000; }
.gw-setup checkbutton > check {
  min-width: 11px; min-height: 11px; margin: 0 4px 0 0; padding: 0;
  border-radius: 0; border: 1px solid #808080;
  background-image: none; background-color: #ffffff; color: #000000;
}
/* The default font's line is a pixel taller than the smallest boxes. */
.gw-setup checkbutton > label { padding: 0; margin: -1px 0; }
.gw-setup checkbutton:focus > label { outline: 1px dotted @orange@; }

.gw-setup entry {
  min-height: 0; min-width: 0; padding: 0 2px; margin: 0;
  border: 1px solid #808080; border-radius: 0;
  background-image: none; background-color: @orange@; color: #000000;
}
.gw-setup entry selection { background-color: #000080; color: #ffffff; }
.gw-setup entry#txtMouseS { background-color: #ffffff; color: #000000; }
.gw-setup entry#txtMessage { padding-bottom: 32px; }

.gw-setup textview, .gw-setup textview text {
  background-color: @orange@; color: #000000;
}
.gw-setup scrolledwindow, .gw-setup scrolledwindow > * { min-width: 0; min-height: 0; }
.gw-setup scrolledwindow { border: 1px solid #808080; }
.gw-setup scrolledwindow undershoot, .gw-setup scrolledwindow overshoot { background: none; }

.gw-setup combobox { min-height: 0; padding: 0; margin: 0; }
.gw-setup combobox entry { border-right-width: 0; }
.gw-setup combobox button {
  min-height: 0; min-width: 0; padding: 0 1px; margin: 0;
  border: 1px solid #808080; border-radius: 0;
  background-image: none; background-color: rgb(212, 208, 200);
}
.gw-setup combobox arrow { color: #000000; min-width: 12px; min-height: 12px; }

.gw-setup button {
  min-height: 0; min-width: 0; padding: 0 2px; margin: 0;
  border: 1px solid #404040; border-radius: 0;
  background-image: none; background-color: rgb(212, 208, 200);
}
.gw-setup button:hover { background-color: rgb(226, 223, 216); }
.gw-setup button:active { background-color: rgb(190, 186, 178); }
.gw-setup button > label { color: #000000; }

.gw-setup scrollbar {
  -GtkScrollbar-has-backward-stepper: true;
  -GtkScrollbar-has-forward-stepper: true;
  background-color: rgb(236, 233, 216); border: 0; padding: 0; margin: 0;
}
.gw-setup scrollbar trough { min-height: 17px; border: 0; background-color: rgb(236, 233, 216); }
.gw-setup scrollbar slider {
  min-width: 17px; min-height: 15px; margin: 0; border-radius: 0;
  border: 1px solid #808080; background-color: rgb(212, 208, 200);
}
.gw-setup scrollbar button {
  min-width: 17px; min-height: 15px; padding: 0; border-radius: 0;
  border: 1px solid #808080; background-color: rgb(212, 208, 200); color: #000000;
}
/* The sound-off list, a menu in a window of its own (the only menus of
   the dialog besides the text boxes' own): compact, in the combo's font. */
menu { padding: 0; border: 1px solid #000000; }
menu menuitem { min-height: 0; padding: 0 4px; }
menu menuitem label { @bold@ }
)css";

std::string CssColour(const SetupColour& c) {
    return "rgb(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

std::string CssFont(const SetupFontFace& f) {
    char rule[128];
    std::snprintf(rule, sizeof rule, "font-family: %s; font-size: %d.%02dpt; font-weight: %s;", f.family,
                  f.hundredthsOfAPoint / 100, f.hundredthsOfAPoint % 100, f.bold ? "bold" : "normal");
    return rule;
}

std::string StyleSheet() {
    std::string css = kStyleSheet;
    const std::pair<std::string, std::string> fill[] = {
        {"@orange@", CssColour(kSetupOrange)},
        {"@bold@", CssFont(kSetupBoldFont)},
        {"@small@", CssFont(kSetupSmallFont)},
    };
    for (const auto& [mark, text] : fill) {
        for (std::size_t at = css.find(mark); at != std::string::npos; at = css.find(mark, at + text.size())) {
            css.replace(at, mark.size(), text);
        }
    }
    return css;
}

// A picture of the program's art/ folder, or null.
GdkPixbuf* LoadArt(const char* name) {
    const std::string folder = DataFolder();
    if (!folder.empty()) {
        const std::string path = folder + "/art/" + name;
        if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return nullptr;
        GError* error = nullptr;
        GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), &error);
        if (picture != nullptr) return picture;
        g_printerr("gravewaltz: cannot read %s: %s\n", path.c_str(), error->message);
        g_error_free(error);
    }
    return nullptr;
}

// The icon drawn here when its picture is missing: an orange disc with a
// dark face, on transparent ground.
GdkPixbuf* DrawFallbackIcon() {
    constexpr int kSize = 64;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1.0, 128.0 / 255.0, 0.0);
    cairo_arc(cr, 32, 34, 26, 0, 2 * G_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.05, 0.0);
    cairo_move_to(cr, 20, 28);
    cairo_line_to(cr, 27, 20);
    cairo_line_to(cr, 30, 30);
    cairo_close_path(cr);
    cairo_move_to(cr, 44, 28);
    cairo_line_to(cr, 37, 20);
    cairo_line_to(cr, 34, 30);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_arc(cr, 32, 38, 14, 0.15 * G_PI, 0.85 * G_PI);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_destroy(cr);
    GdkPixbuf* icon = gdk_pixbuf_get_from_surface(surface, 0, 0, kSize, kSize);
    cairo_surface_destroy(surface);
    return icon;
}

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

// Gives an entry a buffer without a length limit.
void UseUnlimitedBuffer(GtkWidget* entry) {
    auto* buffer = static_cast<GtkEntryBuffer*>(g_object_new(gw_text_buffer_get_type(), nullptr));
    gtk_entry_set_buffer(GTK_ENTRY(entry), buffer);
    g_object_unref(buffer);
}

// GTK takes clicks on an entry only over its line of text, inside the
// border and the padding, and the message box is far taller than its line.
// A text box takes them anywhere in it, its border included: the entry's
// input window is laid over the whole box when it is made and whenever the
// box moves, and a click beside or below the line places the caret as a
// click on the line at that X would.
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

class GtkSetupView final : public SetupView {
public:
    GtkSetupView();
    ~GtkSetupView() override;
    GtkSetupView(const GtkSetupView&) = delete;
    GtkSetupView& operator=(const GtkSetupView&) = delete;

    void SetEvents(SetupEvents* events) override { events_ = events; }
    void SetChecked(SetupControl control, int index, bool checked) override;
    bool Checked(SetupControl control, int index) override;
    void SetText(SetupControl control, const std::string& text) override;
    std::string Text(SetupControl control) override;
    void SetItems(SetupControl control, const std::vector<std::string>& items) override;
    void SetScrollRange(SetupControl control, int min, int max, int smallStep, int largeStep) override;
    void SetScrollPosition(SetupControl control, int position) override;
    int ScrollPosition(SetupControl control) override;
    void RunModal() override;
    void Close() override;
    void MessageBox(const std::string& text, const std::string& title) override;

private:
    // What a signal handler needs to know of its control.
    struct Binding {
        GtkSetupView* view;
        SetupControl control;
        int index;
    };

    // While positive, the view itself is changing a control and no event
    // is delivered.
    class Quiet {
    public:
        explicit Quiet(GtkSetupView& view) : view_(view) { ++view_.quiet_; }
        ~Quiet() { --view_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        GtkSetupView& view_;
    };

    bool Delivering() const { return quiet_ == 0 && events_ != nullptr && running_; }
    Binding* Bind(SetupControl control, int index);

    // Builders, one for each kind of control of the design.
    GtkWidget* Place(GtkWidget* container, GtkWidget* widget, const SetupItem& item);
    GtkWidget* AddPicture(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddFrame(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddLabel(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddCheck(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddEntry(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddCombo(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddMultiLineText(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddScrollBar(GtkWidget* container, const SetupItem& item);
    GtkWidget* AddButton(GtkWidget* container, const SetupItem& item);
    void Build();
    void ChainFocus();

    GtkWidget* Check(SetupControl control, int index);
    GtkEntry* Entry(SetupControl control);

    // A check box toggled or a button clicked.
    static void OnClicked(GtkWidget*, gpointer data);
    static void OnEntryChanged(GtkEditable*, gpointer data);
    static void OnComboChanged(GtkComboBox* combo, gpointer data);
    static void OnScrollChanged(GtkRange*, gpointer data);
    static gboolean OnScrollRepeat(gpointer data);
    static gboolean OnScrollPressed(GtkWidget* widget, GdkEvent* event, gpointer data);
    static gboolean OnScrollReleased(GtkWidget*, GdkEvent*, gpointer data);
    static gboolean OnScrollKey(GtkWidget*, GdkEventKey* event, gpointer data);
    static void OnDestroyed(GtkWidget*, gpointer data);
    static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data);
    static gboolean OnDrawBanner(GtkWidget* widget, cairo_t* cr, gpointer data);
    static gboolean OnDrawButtonBar(GtkWidget* widget, cairo_t* cr, gpointer data);

    SetupEvents* events_ = nullptr;
    int quiet_ = 0;
    bool running_ = false;
    bool closing_ = false;
    bool scrollDragging_ = false;
    bool scrollMovedWhileDragged_ = false;
    int scrollRepeatStep_ = 0;
    guint scrollRepeat_ = 0;
    guint scrollReleased_ = 0;
    GMainLoop* loop_ = nullptr;

    GtkWidget* window_ = nullptr;
    GtkWidget* client_ = nullptr;
    GtkWidget* picture1_ = nullptr;
    GtkWidget* picture2_ = nullptr;
    GtkWidget* picture2Face_ = nullptr;
    GdkPixbuf* banner_ = nullptr;
    GdkPixbuf* icon_ = nullptr;
    GtkCssProvider* css_ = nullptr;

    std::map<std::pair<SetupControl, int>, GtkWidget*> checks_;
    std::map<SetupControl, GtkWidget*> entries_;
    GtkWidget* cboSoundOff_ = nullptr;
    GtkWidget* hsbMouseS_ = nullptr;
    GtkAdjustment* mouseS_ = nullptr;
    GtkWidget* text1_ = nullptr;
    // By the design's names: the frames and picture boxes that hold other
    // controls (the dialog itself under ""), and each control's stop in the
    // focus order.
    std::map<std::string, GtkWidget*> containers_;
    std::map<std::string, GtkWidget*> stops_;

    // The frames and the focusable controls of each, in focus order.
    std::vector<std::unique_ptr<Binding>> bindings_;
};

GtkSetupView::GtkSetupView() {
    loop_ = g_main_loop_new(nullptr, FALSE);
    // A click on the scroll bar's track moves it by a large step, towards
    // the click, rather than jumping there.
    g_object_set(gtk_settings_get_default(), "gtk-primary-button-warps-slider", FALSE, nullptr);
    css_ = gtk_css_provider_new();
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(css_, StyleSheet().c_str(), -1, &error)) {
        g_printerr("gravewaltz: settings dialog style: %s\n", error->message);
        g_error_free(error);
    }
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    banner_ = LoadArt("banner.png");
    icon_ = LoadArt("icon.png");
    if (icon_ == nullptr) icon_ = DrawFallbackIcon();
    Build();
}

GtkSetupView::~GtkSetupView() {
    events_ = nullptr;
    if (scrollRepeat_ != 0) g_source_remove(scrollRepeat_);
    if (scrollReleased_ != 0) g_source_remove(scrollReleased_);
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (banner_ != nullptr) g_object_unref(banner_);
    if (icon_ != nullptr) g_object_unref(icon_);
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_));
    g_object_unref(css_);
    g_main_loop_unref(loop_);
    // Let the window go from the display before the caller goes on.
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

GtkSetupView::Binding* GtkSetupView::Bind(SetupControl control, int index) {
    bindings_.push_back(std::make_unique<Binding>(Binding{this, control, index}));
    return bindings_.back().get();
}

GtkWidget* GtkSetupView::Place(GtkWidget* container, GtkWidget* widget, const SetupItem& item) {
    gtk_widget_set_size_request(widget, Px(item.width), Px(item.height));
    gtk_fixed_put(GTK_FIXED(container), widget, Px(item.left), Px(item.top));
    return widget;
}

// The font classes of the style sheet.
void AddFontClass(GtkWidget* widget, SetupFont font) {
    if (font == SetupFont::Default) return;
    gtk_style_context_add_class(gtk_widget_get_style_context(widget), font == SetupFont::Bold ? "gw-bold" : "gw-small");
}

GtkWidget* GtkSetupView::AddPicture(GtkWidget* container, const SetupItem& item) {
    if (std::string_view(item.name) == "Picture1") {
        picture1_ = gtk_drawing_area_new();
        gtk_widget_set_can_focus(picture1_, TRUE);
        g_signal_connect(picture1_, "draw", G_CALLBACK(OnDrawBanner), this);
        return Place(container, picture1_, item);
    }
    // The button bar holds the buttons over its face, which is drawn behind
    // them and is the bar's own stop in the focus order.
    picture2_ = gtk_fixed_new();
    Place(container, picture2_, item);
    picture2Face_ = gtk_drawing_area_new();
    gtk_widget_set_can_focus(picture2Face_, TRUE);
    g_signal_connect(picture2Face_, "draw", G_CALLBACK(OnDrawButtonBar), nullptr);
    gtk_widget_set_size_request(picture2Face_, Px(item.width), Px(item.height));
    gtk_fixed_put(GTK_FIXED(picture2_), picture2Face_, 0, 0);
    stops_[item.name] = picture2Face_;
    return picture2_;
}

// A frame is a container of its own holding the GtkFrame (border and
// caption) with the frame's controls placed over it, so that a control's
// place counts from the frame's outer corner.
GtkWidget* GtkSetupView::AddFrame(GtkWidget* container, const SetupItem& item) {
    GtkWidget* area = gtk_fixed_new();
    Place(container, area, item);
    GtkWidget* frame = gtk_frame_new(nullptr);
    GtkWidget* label = gtk_label_new(item.caption);
    AddFontClass(label, item.font);
    gtk_frame_set_label_widget(GTK_FRAME(frame), label);
    gtk_frame_set_label_align(GTK_FRAME(frame), 0.0f, 0.5f);
    // On the frame itself, under its controls: the controls placed over it
    // show no tooltip of the frame's.
    if (item.tooltip != nullptr) gtk_widget_set_tooltip_text(frame, item.tooltip);
    gtk_widget_set_size_request(frame, Px(item.width), Px(item.height));
    gtk_fixed_put(GTK_FIXED(area), frame, 0, 0);
    return area;
}

GtkWidget* GtkSetupView::AddLabel(GtkWidget* container, const SetupItem& item) {
    GtkWidget* label = gtk_label_new(item.caption);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
    // Clipped rather than widened when the text is longer than the box.
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    AddFontClass(label, item.font);
    return Place(container, label, item);
}

GtkWidget* GtkSetupView::AddCheck(GtkWidget* container, const SetupItem& item) {
    GtkWidget* box = gtk_check_button_new_with_label(item.caption);
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(box));
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_widget_set_hexpand(label, TRUE);
    g_signal_connect(box, "toggled", G_CALLBACK(OnClicked), Bind(item.binding->control, item.binding->index));
    checks_[{item.binding->control, item.binding->index}] = box;
    return Place(container, box, item);
}

GtkWidget* GtkSetupView::AddEntry(GtkWidget* container, const SetupItem& item) {
    GtkWidget* entry = gtk_entry_new();
    UseUnlimitedBuffer(entry);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
    gtk_entry_set_has_frame(GTK_ENTRY(entry), TRUE);
    AddFontClass(entry, item.font);
    g_signal_connect(entry, "changed", G_CALLBACK(OnEntryChanged), Bind(item.binding->control, 0));
    g_signal_connect_after(entry, "realize", G_CALLBACK(TakeClicksOverTheWholeBox), nullptr);
    g_signal_connect_after(entry, "size-allocate",
                           G_CALLBACK(+[](GtkWidget* box, GdkRectangle*, gpointer) { TakeClicksOverTheWholeBox(box); }),
                           nullptr);
    entries_[item.binding->control] = entry;
    return Place(container, entry, item);
}

GtkWidget* GtkSetupView::AddCombo(GtkWidget* container, const SetupItem& item) {
    cboSoundOff_ = gtk_combo_box_text_new_with_entry();
    AddFontClass(cboSoundOff_, item.font);
    GtkWidget* comboEntry = gtk_bin_get_child(GTK_BIN(cboSoundOff_));
    UseUnlimitedBuffer(comboEntry);
    gtk_entry_set_width_chars(GTK_ENTRY(comboEntry), 1);
    AddFontClass(comboEntry, item.font);
    g_signal_connect(cboSoundOff_, "changed", G_CALLBACK(OnComboChanged), Bind(item.binding->control, 0));
    entries_[item.binding->control] = comboEntry;
    return Place(container, cboSoundOff_, item);
}

GtkWidget* GtkSetupView::AddMultiLineText(GtkWidget* container, const SetupItem& item) {
    text1_ = gtk_text_view_new();
    gtk_widget_set_name(text1_, item.name);
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text1_), GTK_WRAP_WORD);
    gtk_text_view_set_accepts_tab(GTK_TEXT_VIEW(text1_), FALSE);  // Tab moves on
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(text1_), 2);
    gtk_text_view_set_top_margin(GTK_TEXT_VIEW(text1_), 1);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text1_)), item.caption, -1);
    // A box of fixed size without scroll bars: lines that do not fit scroll
    // out of view, as the caret moves, instead of growing the box.
    GtkWidget* box = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(box), GTK_POLICY_EXTERNAL, GTK_POLICY_EXTERNAL);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(box), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(box), text1_);
    return Place(container, box, item);
}

GtkWidget* GtkSetupView::AddScrollBar(GtkWidget* container, const SetupItem& item) {
    mouseS_ = gtk_adjustment_new(kMouseSenStart, kMouseSenMin, kMouseSenMax, kMouseSenSmallStep, kMouseSenLargeStep, 0);
    hsbMouseS_ = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, mouseS_);
    gtk_widget_set_can_focus(hsbMouseS_, TRUE);
    // Whole positions only, also while the thumb is dragged.
    gtk_range_set_round_digits(GTK_RANGE(hsbMouseS_), 0);
    Binding* scroll = Bind(item.binding->control, 0);
    g_signal_connect(hsbMouseS_, "value-changed", G_CALLBACK(OnScrollChanged), scroll);
    g_signal_connect(hsbMouseS_, "button-press-event", G_CALLBACK(OnScrollPressed), scroll);
    g_signal_connect(hsbMouseS_, "button-release-event", G_CALLBACK(OnScrollReleased), scroll);
    g_signal_connect(hsbMouseS_, "key-press-event", G_CALLBACK(OnScrollKey), this);
    return Place(container, hsbMouseS_, item);
}

// The caption's "&" marks the access key, as "_" does for GTK.
std::string Mnemonic(const char* caption) {
    std::string text;
    for (const char* c = caption; *c != '\0'; ++c) {
        if (*c == '_') text += '_';  // a plain underscore
        text += *c == '&' ? '_' : *c;
    }
    return text;
}

GtkWidget* GtkSetupView::AddButton(GtkWidget* container, const SetupItem& item) {
    GtkWidget* button = gtk_button_new_with_mnemonic(Mnemonic(item.caption).c_str());
    AddFontClass(button, item.font);
    if (item.tooltip != nullptr) gtk_widget_set_tooltip_text(button, item.tooltip);
    g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), Bind(item.binding->control, 0));
    return Place(container, button, item);
}

void GtkSetupView::Build() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_style_context_add_class(gtk_widget_get_style_context(window_), "gw-setup");
    gtk_window_set_title(GTK_WINDOW(window_), kSetupWindowTitle);
    gtk_window_set_resizable(GTK_WINDOW(window_), FALSE);
    gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
    gtk_window_set_modal(GTK_WINDOW(window_), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(window_), GDK_WINDOW_TYPE_HINT_DIALOG);
    if (icon_ != nullptr) gtk_window_set_icon(GTK_WINDOW(window_), icon_);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(OnDestroyed), this);
    // Tab after the last control goes straight on to the first, without a
    // stop at "nothing focused" between them.
    g_signal_connect_after(window_, "move-focus",
                           G_CALLBACK(+[](GtkWindow* window, GtkDirectionType direction, gpointer) {
                               if (gtk_window_get_focus(window) == nullptr) {
                                   gtk_widget_child_focus(GTK_WIDGET(window), direction);
                               }
                           }),
                           nullptr);

    client_ = gtk_fixed_new();
    gtk_widget_set_size_request(client_, Px(kSetupClientWidthTwips), Px(kSetupClientHeightTwips));
    gtk_container_add(GTK_CONTAINER(window_), client_);

    containers_[""] = client_;
    for (const SetupItem& item : SetupItems()) {
        GtkWidget* container = containers_.at(item.container != nullptr ? item.container : "");
        GtkWidget* widget = nullptr;
        switch (item.kind) {
        case SetupKind::Picture: widget = AddPicture(container, item); break;
        case SetupKind::Frame: widget = AddFrame(container, item); break;
        case SetupKind::CheckBox: widget = AddCheck(container, item); break;
        case SetupKind::Label: widget = AddLabel(container, item); break;
        case SetupKind::TextBox: widget = AddEntry(container, item); break;
        case SetupKind::MultiLineText: widget = AddMultiLineText(container, item); break;
        case SetupKind::ComboBox: widget = AddCombo(container, item); break;
        case SetupKind::ScrollBar: widget = AddScrollBar(container, item); break;
        case SetupKind::Button: widget = AddButton(container, item); break;
        }
        if (item.kind != SetupKind::MultiLineText) gtk_widget_set_name(widget, item.name);
        if (GTK_IS_FIXED(widget)) containers_[item.name] = widget;  // a frame, or the button bar
        stops_.emplace(item.name, widget);  // a picture box with a face keeps the face
    }
    ChainFocus();
}

// The focus order of the design, as GTK keeps it: each container holds the
// order of its own controls, and the dialog that of its containers (and of
// the controls that lie on it directly), each where its first control is.
void GtkSetupView::ChainFocus() {
    std::map<std::string, std::vector<GtkWidget*>> chains;  // of each container
    std::vector<std::string> onDialog;
    for (const char* name : SetupFocusOrder()) {
        const SetupItem* item = FindSetupItem(name);
        if (item == nullptr) continue;
        // Where the dialog's own chain meets this control.
        const std::string top = item->container != nullptr ? item->container : name;
        if (std::find(onDialog.begin(), onDialog.end(), top) == onDialog.end()) onDialog.push_back(top);
        // A container that takes the focus itself (the button bar's face)
        // comes first in its own chain.
        const std::string in = item->container != nullptr ? item->container : containers_.count(name) != 0 ? name : "";
        if (!in.empty()) chains[in].push_back(stops_.at(name));
    }
    auto chain = [](GtkWidget* container, const std::vector<GtkWidget*>& widgets) {
        GList* list = nullptr;
        for (GtkWidget* w : widgets) list = g_list_append(list, w);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        gtk_container_set_focus_chain(GTK_CONTAINER(container), list);
        G_GNUC_END_IGNORE_DEPRECATIONS
        g_list_free(list);
    };
    std::vector<GtkWidget*> dialog;
    for (const std::string& name : onDialog) {
        dialog.push_back(containers_.count(name) != 0 ? containers_.at(name) : stops_.at(name));
    }
    chain(client_, dialog);
    for (const auto& [container, widgets] : chains) chain(containers_.at(container), widgets);
    chain(cboSoundOff_, {entries_[SetupControl::cboSoundOff]});  // one stop, not one for its arrow too
}

GtkWidget* GtkSetupView::Check(SetupControl control, int index) {
    auto it = checks_.find({control, index});
    return it == checks_.end() ? nullptr : it->second;
}

GtkEntry* GtkSetupView::Entry(SetupControl control) {
    auto it = entries_.find(control);
    return it == entries_.end() ? nullptr : GTK_ENTRY(it->second);
}

void GtkSetupView::SetChecked(SetupControl control, int index, bool checked) {
    GtkWidget* box = Check(control, index);
    if (box == nullptr) return;
    Quiet quiet(*this);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), checked);
}

bool GtkSetupView::Checked(SetupControl control, int index) {
    GtkWidget* box = Check(control, index);
    return box != nullptr && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(box));
}

void GtkSetupView::SetText(SetupControl control, const std::string& text) {
    GtkEntry* entry = Entry(control);
    if (entry == nullptr) return;
    Quiet quiet(*this);
    gtk_entry_set_text(entry, text.c_str());
}

std::string GtkSetupView::Text(SetupControl control) {
    GtkEntry* entry = Entry(control);
    return entry == nullptr ? std::string() : std::string(gtk_entry_get_text(entry));
}

void GtkSetupView::SetItems(SetupControl control, const std::vector<std::string>& items) {
    if (control != SetupControl::cboSoundOff) return;
    Quiet quiet(*this);
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(cboSoundOff_);
    const std::string text = Text(control);
    gtk_combo_box_text_remove_all(combo);
    for (const std::string& item : items) gtk_combo_box_text_append_text(combo, item.c_str());
    gtk_entry_set_text(Entry(control), text.c_str());
}

void GtkSetupView::SetScrollRange(SetupControl control, int min, int max, int smallStep, int largeStep) {
    if (control != SetupControl::hsbMouseS) return;
    Quiet quiet(*this);
    gtk_adjustment_configure(mouseS_, gtk_adjustment_get_value(mouseS_), min, max, smallStep, largeStep, 0);
}

void GtkSetupView::SetScrollPosition(SetupControl control, int position) {
    if (control != SetupControl::hsbMouseS) return;
    Quiet quiet(*this);
    gtk_adjustment_set_value(mouseS_, position);
}

int GtkSetupView::ScrollPosition(SetupControl control) {
    if (control != SetupControl::hsbMouseS) return 0;
    return static_cast<int>(std::lround(gtk_adjustment_get_value(mouseS_)));
}

void GtkSetupView::RunModal() {
    if (closing_) return;
    gtk_widget_show_all(window_);
    if (GdkWindow* shown = gtk_widget_get_window(window_); GDK_IS_X11_WINDOW(shown)) {
        DropErrorsOfWindowGone(GDK_WINDOW_XDISPLAY(shown), GDK_WINDOW_XID(shown));
    }
    gtk_window_present(GTK_WINDOW(window_));
    gtk_widget_grab_focus(picture1_);
    running_ = true;
    // SIGTERM and SIGINT close the dialog as its close button does, unless
    // they were ignored when the program started.
    std::vector<guint> signals;
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction now {};
        if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        signals.push_back(g_unix_signal_add(
            signal,
            [](gpointer view) -> gboolean {
                static_cast<GtkSetupView*>(view)->Close();
                return G_SOURCE_CONTINUE;
            },
            this));
    }
    g_main_loop_run(loop_);
    for (const guint source : signals) g_source_remove(source);
    running_ = false;
    if (window_ != nullptr) gtk_widget_hide(window_);
}

void GtkSetupView::Close() {
    closing_ = true;
    if (g_main_loop_is_running(loop_)) g_main_loop_quit(loop_);
}

void GtkSetupView::MessageBox(const std::string& text, const std::string& title) {
    GtkWidget* box = gtk_message_dialog_new(
        GTK_WINDOW(window_), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), title.c_str());
    if (icon_ != nullptr) gtk_window_set_icon(GTK_WINDOW(box), icon_);
    // A box told before the dialog is shown (while it loads) stands in the
    // middle of the screen.
    gtk_window_set_position(GTK_WINDOW(box),
                            gtk_widget_get_visible(window_) ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    // Held, so that a box destroyed with its parent is still there to let go.
    g_object_ref_sink(box);
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    g_object_unref(box);
}

void GtkSetupView::OnClicked(GtkWidget*, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    if (b->view->Delivering()) b->view->events_->Clicked(b->control, b->index);
}

void GtkSetupView::OnEntryChanged(GtkEditable*, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    if (b->view->Delivering()) b->view->events_->TextChanged(b->control);
}

void GtkSetupView::OnComboChanged(GtkComboBox* combo, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    // An item chosen from the list has an index; typed text has none.
    const int item = gtk_combo_box_get_active(combo);
    if (item >= 0 && b->view->Delivering()) b->view->events_->ItemChosen(b->control, item);
}

void GtkSetupView::OnScrollChanged(GtkRange*, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    if (b->view->scrollDragging_) b->view->scrollMovedWhileDragged_ = true;
    if (b->view->Delivering()) b->view->events_->ScrollChanged(b->control);
}

gboolean GtkSetupView::OnScrollRepeat(gpointer data) {
    auto* view = static_cast<GtkSetupView*>(data);
    const double small = gtk_adjustment_get_step_increment(view->mouseS_);
    const double value = gtk_adjustment_get_value(view->mouseS_);
    gtk_adjustment_set_value(view->mouseS_, value + view->scrollRepeatStep_ * small);
    return G_SOURCE_CONTINUE;
}

namespace {
// The pointer's place along a widget, from its left edge.
double PointerX(GtkWidget* widget, GdkEvent* event) {
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    int originX = 0;
    int originY = 0;
    gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
    return event->button.x_root - (originX + area.x);
}
}  // namespace

// The arrows step by one small step per click, and keep stepping while
// held; the press is kept from the range's own handling, which would glide.
gboolean GtkSetupView::OnScrollPressed(GtkWidget* widget, GdkEvent* event, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    GtkSetupView* view = b->view;
    if (event->button.button != GDK_BUTTON_PRIMARY) return FALSE;
    const double x = PointerX(widget, event);
    const int width = gtk_widget_get_allocated_width(widget);
    const int arrow = gtk_widget_get_allocated_height(widget);  // the arrows are square
    int step = 0;
    if (x < arrow) step = -1;
    if (x >= width - arrow) step = 1;
    if (step != 0) {
        if (event->type != GDK_BUTTON_PRESS) return TRUE;  // a double click: its first press stepped
        if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
        if (view->scrollRepeat_ != 0) g_source_remove(view->scrollRepeat_);
        view->scrollRepeatStep_ = step;
        OnScrollRepeat(view);
        view->scrollRepeat_ = g_timeout_add(
            400,
            [](gpointer p) -> gboolean {
                auto* v = static_cast<GtkSetupView*>(p);
                v->scrollRepeat_ = g_timeout_add(50, OnScrollRepeat, v);
                OnScrollRepeat(v);
                return G_SOURCE_REMOVE;
            },
            view);
        return TRUE;
    }
    // A press on the thumb starts a drag; one on the track pages.
    int start = 0;
    int end = 0;
    gtk_range_get_slider_range(GTK_RANGE(widget), &start, &end);
    view->scrollDragging_ = x >= start && x < end;
    view->scrollMovedWhileDragged_ = false;
    return FALSE;
}

gboolean GtkSetupView::OnScrollReleased(GtkWidget*, GdkEvent*, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    GtkSetupView* view = b->view;
    if (view->scrollRepeatStep_ != 0) {
        if (view->scrollRepeat_ != 0) g_source_remove(view->scrollRepeat_);
        view->scrollRepeat_ = 0;
        view->scrollRepeatStep_ = 0;
        return TRUE;
    }
    const bool moved = view->scrollDragging_ && view->scrollMovedWhileDragged_;
    view->scrollDragging_ = false;
    view->scrollMovedWhileDragged_ = false;
    // A dragged thumb reports its final position once more when it is let
    // go, after the range itself has finished with the release.
    if (moved && view->scrollReleased_ == 0) {
        view->scrollReleased_ = g_idle_add(
            [](gpointer p) -> gboolean {
                auto* bound = static_cast<Binding*>(p);
                bound->view->scrollReleased_ = 0;
                if (bound->view->Delivering()) bound->view->events_->ScrollChanged(bound->control);
                return G_SOURCE_REMOVE;
            },
            b);
    }
    return FALSE;
}

// The keys of the scroll bar while it has the focus, as on Windows: Left
// and Up step back by the small step, Right and Down forward; Page Up and
// Page Down by the large step; Home and End go to the ends. The position
// changes as by the arrows, so the change reaches the dialog as theirs does.
gboolean GtkSetupView::OnScrollKey(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* view = static_cast<GtkSetupView*>(data);
    if ((event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0) return FALSE;
    GtkAdjustment* bar = view->mouseS_;
    const double small = gtk_adjustment_get_step_increment(bar);
    const double large = gtk_adjustment_get_page_increment(bar);
    const double value = gtk_adjustment_get_value(bar);
    double target = value;
    switch (event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: target = value - small; break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: target = value + small; break;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: target = value - large; break;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: target = value + large; break;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: target = gtk_adjustment_get_lower(bar); break;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: target = gtk_adjustment_get_upper(bar); break;
    default: return FALSE;  // Tab and the rest move on as usual
    }
    gtk_adjustment_set_value(bar, target);  // kept within the range
    return TRUE;
}

// The window destroyed by another program, not closed: the dialog ends as
// by its close box.
void GtkSetupView::OnDestroyed(GtkWidget*, gpointer data) {
    MarkWindowGone();
    auto* view = static_cast<GtkSetupView*>(data);
    view->window_ = nullptr;
    view->Close();
}

gboolean GtkSetupView::OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<GtkSetupView*>(data)->Close();
    return TRUE;  // hidden by RunModal, destroyed with the view
}

gboolean GtkSetupView::OnDrawBanner(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* view = static_cast<GtkSetupView*>(data);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (view->banner_ != nullptr) {
        gdk_cairo_set_source_pixbuf(cr, view->banner_, 0, 0);
        cairo_paint(cr);
        return TRUE;
    }
    // No banner picture: the product name in orange on black.
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, kSetupBannerText);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans Bold 28");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(layout, &textWidth, &textHeight);
    cairo_set_source_rgb(cr, kSetupOrange.red / 255.0, kSetupOrange.green / 255.0, kSetupOrange.blue / 255.0);
    cairo_move_to(cr, (width - textWidth) / 2.0, (height - textHeight) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return TRUE;
}

gboolean GtkSetupView::OnDrawButtonBar(GtkWidget* widget, cairo_t* cr, gpointer) {
    const double width = gtk_widget_get_allocated_width(widget);
    const double height = gtk_widget_get_allocated_height(widget);
    cairo_set_source_rgb(cr, 212.0 / 255.0, 208.0 / 255.0, 200.0 / 255.0);
    cairo_paint(cr);
    // A raised edge along the top, as a bar of buttons has.
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, 0, 0.5);
    cairo_line_to(cr, width, 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 128.0 / 255.0, 128.0 / 255.0, 128.0 / 255.0);
    cairo_move_to(cr, 0, height - 0.5);
    cairo_line_to(cr, width, height - 0.5);
    cairo_stroke(cr);
    return TRUE;
}

}  // namespace

}  // namespace gw

// The module's one entry point (platform/linux/setup_module.h).
extern "C" __attribute__((visibility("default"))) gw::SetupView* gw_create_setup_view() {
    if (!gtk_init_check(nullptr, nullptr)) {
        throw std::runtime_error("The settings dialog needs a display, and none can be opened.");
    }
    return new gw::GtkSetupView();
}
