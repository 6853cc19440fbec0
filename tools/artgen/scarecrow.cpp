#include "artgen.h"
#include "paint.h"
namespace artgen {
void drawScarecrow(cairo_t* cr, double t) { setCol(cr, rgb(200,160,40)); cairo_arc(cr, 80,70,40+10*t,0,7); cairo_fill(cr); }
}
