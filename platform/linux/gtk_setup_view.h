// The settings dialog drawn with GTK 3: the view that the portable dialog
// logic drives. gtk_setup_view.cpp builds it from the design and answers
// the logic's calls; gtk_setup_signals.cpp turns GTK's signals into the
// logic's events; gtk_setup_style.* gives its looks, gtk_text_box.* its
// text boxes.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "settings/setup_layout.h"
#include "settings/setup_view.h"

namespace gw {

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
    // A text box, or the combo box's entry.
    GtkWidget* Entry(SetupControl control);

    // A check box toggled or a button clicked.
    static void OnClicked(GtkWidget*, gpointer data);
    static void OnEntryChanged(GtkWidget*, gpointer data);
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

}  // namespace gw
