// The settings dialog drawn with GTK 3.
//
// The dialog is built from its design (settings/setup_layout.h), at 15
// twips a pixel, exactly where the design puts every control: the client
// area is one GtkFixed, each frame is a GtkFixed of its own holding a
// GtkFrame (border and caption) with the controls placed over it, so that a
// control's position counts from the frame's outer corner as the layout
// gives it. Colours and fonts come from one style sheet.
#include "platform/linux/gtk_setup_view.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/linux/gtk_setup_style.h"
#include "platform/linux/gtk_text_box.h"
#include "platform/linux/setup_module.h"
#include "platform/linux/x11_window_gone.h"
#include "settings/setup_layout.h"

namespace gw {

namespace {

// Twips to whole pixels, to the nearest.
int Px(int twips) { return (twips + kSetupTwipsPerPixel / 2) / kSetupTwipsPerPixel; }

}  // namespace

GtkSetupView::GtkSetupView() {
    loop_ = g_main_loop_new(nullptr, FALSE);
    // A click on the scroll bar's track moves it by a large step, towards
    // the click, rather than jumping there.
    g_object_set(gtk_settings_get_default(), "gtk-primary-button-warps-slider", FALSE, nullptr);
    css_ = gtk_css_provider_new();
    GError* error = nullptr;
    if (!gtk_css_provider_load_from_data(css_, SetupStyleSheet().c_str(), -1, &error)) {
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
    GtkWidget* box = TextBoxNew();
    AddFontClass(box, item.font);
    g_signal_connect(box, "changed", G_CALLBACK(OnEntryChanged), Bind(item.binding->control, 0));
    entries_[item.binding->control] = box;
    return Place(container, box, item);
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

GtkWidget* GtkSetupView::Entry(SetupControl control) {
    auto it = entries_.find(control);
    return it == entries_.end() ? nullptr : it->second;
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
    GtkWidget* entry = Entry(control);
    if (entry == nullptr) return;
    Quiet quiet(*this);
    if (IsTextBox(entry)) {
        TextBoxSetText(entry, text);
    } else {
        gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
    }
}

std::string GtkSetupView::Text(SetupControl control) {
    GtkWidget* entry = Entry(control);
    if (entry == nullptr) return std::string();
    return IsTextBox(entry) ? TextBoxGetText(entry) : std::string(gtk_entry_get_text(GTK_ENTRY(entry)));
}

void GtkSetupView::SetItems(SetupControl control, const std::vector<std::string>& items) {
    if (control != SetupControl::cboSoundOff) return;
    Quiet quiet(*this);
    GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(cboSoundOff_);
    const std::string text = Text(control);
    gtk_combo_box_text_remove_all(combo);
    for (const std::string& item : items) gtk_combo_box_text_append_text(combo, item.c_str());
    gtk_entry_set_text(GTK_ENTRY(Entry(control)), text.c_str());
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

}  // namespace gw

// The module's one entry point (platform/linux/setup_module.h).
extern "C" __attribute__((visibility("default"))) gw::SetupView* gw_create_setup_view() {
    // The dialog draws with cairo alone. Without this, GDK would open GL to
    // choose its visuals on a display where no GTK program has yet left its
    // choice on the root window, and so load Mesa and LLVM: some 50 MB for
    // a dialog that never draws with GL. A GDK_GL of the user's own stands.
    const bool setHere = std::getenv("GDK_GL") == nullptr;
    if (setHere) setenv("GDK_GL", "disable", 1);
    const bool opened = gtk_init_check(nullptr, nullptr);
    if (setHere) unsetenv("GDK_GL");  // read once by GTK's start; not for what the dialog runs
    if (!opened) {
        throw std::runtime_error("The settings dialog needs a display, and none can be opened.");
    }
    return new gw::GtkSetupView();
}
