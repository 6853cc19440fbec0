#include "artgen.h"
#include "paint.h"
namespace artgen {
void drawBackground(cairo_t* cr) { setCol(cr, rgb(20,20,60)); cairo_paint(cr); }
}
