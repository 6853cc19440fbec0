#include "artgen.h"
#include "paint.h"
namespace artgen {
void drawDancingGhost(cairo_t* cr, double t) { setCol(cr, rgb(240,240,255)); cairo_arc(cr, 80,70,40+10*t,0,7); cairo_fill(cr); }
void drawFlyingGhost(cairo_t* cr, double t) { drawDancingGhost(cr, t); }
}
