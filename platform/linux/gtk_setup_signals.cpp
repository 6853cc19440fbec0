// The settings dialog's GTK signals, turned into the dialog logic's events:
// clicks, typed text, the chosen item, the scroll bar (its arrows stepping
// while held, its drags), the window closed or destroyed, and the banner
// and the button bar drawn.
#include <algorithm>
#include <cmath>

#include "platform/linux/gtk_setup_view.h"
#include "platform/linux/x11_window_gone.h"

namespace gw {

void GtkSetupView::OnClicked(GtkWidget*, gpointer data) {
    auto* b = static_cast<Binding*>(data);
    if (b->view->Delivering()) b->view->events_->Clicked(b->control, b->index);
}

void GtkSetupView::OnEntryChanged(GtkWidget*, gpointer data) {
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

}  // namespace gw
