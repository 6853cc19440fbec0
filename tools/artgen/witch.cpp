#include "artgen.h"
#include "paint.h"
namespace artgen {
void drawFlyingWitch(cairo_t* cr, double t) { setCol(cr, rgb(40,140,40)); cairo_arc(cr, 80,70,40+10*t,0,7); cairo_fill(cr); }
void drawDancingWitch(cairo_t* cr, double t) { drawFlyingWitch(cr, t); }
}
