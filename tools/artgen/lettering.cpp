#include "artgen.h"
#include "paint.h"
namespace artgen {
void drawCalendar(cairo_t* cr) { setCol(cr, rgb(240,230,200)); cairo_paint(cr); }
void drawTitle(cairo_t* cr) { setCol(cr, rgb(240,130,20)); cairo_rectangle(cr, 10,10,200,80); cairo_fill(cr); }
void drawBanner(cairo_t* cr) { setCol(cr, rgb(20,20,60)); cairo_paint(cr); }
void drawIcon(cairo_t* cr) { setCol(cr, rgb(240,130,20)); cairo_arc(cr, 32,32,28,0,7); cairo_fill(cr); }
}
