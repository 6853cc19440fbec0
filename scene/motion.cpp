// The parts of the scene that move: the title's scale, the flying witch and
// the two bouncing ghosts. Each call is one small step.
#include <cmath>

#include "scene/form1.h"

namespace gw {

void Form1::ScaleHallow() {
    if (HallowScaleDir == 1) {
        ++HallowScale;
        if (HallowScale > 310) HallowScaleDir = 2;
    } else if (HallowScaleDir == 2) {
        --HallowScale;
        if (HallowScale < 120) HallowScaleDir = 1;
    }
}

void Form1::MoveWitch() {
    SpriteSurface& s = *sprites_;
    const SpriteId witch = Spr(SprWitchFly);
    WitchX = static_cast<std::int16_t>(s.GetSpriteX(witch));
    s.MoveSpriteX(witch, -1);
    // The phase is a single-precision accumulator; the sum is formed in
    // double precision and rounded back, so 0.8 + 0.2 lands on exactly 1.0.
    WitchPhase = static_cast<float>(static_cast<double>(WitchPhase) + 0.2);
    if (WitchPhase > 1.0f) WitchPhase = 0;
    s.MoveSpriteY(witch, static_cast<std::int32_t>(std::nearbyint(WitchPhase)));
    if (WitchX < -400) {
        s.SetSpriteX(witch, 1025);
        const double r = platform_.Rnd();
        s.SetSpriteY(witch, static_cast<std::int32_t>(std::floor(700.0 - 499.0 * r)));
    }
}

void Form1::MoveGhost(const std::string& slot, GhostPosition position, GhostStep step) {
    SpriteSurface& s = *sprites_;
    const SpriteId ghost = Spr(slot);
    position.x = static_cast<std::int16_t>(s.GetSpriteX(ghost));
    position.y = static_cast<std::int16_t>(s.GetSpriteY(ghost));
    if (position.x > 860) step.dirX = -1;
    if (position.x < 0) step.dirX = 1;
    if (position.y > 625) step.dirY = 1;
    if (position.y < 0) step.dirY = -1;
    s.MoveSpriteX(ghost, step.dirX);
    s.MoveSpriteY(ghost, step.dirY);
}

void Form1::MoveGhost1() { MoveGhost(SprGhost1, GhostPosition{Ghost1X, Ghost1Y}, GhostStep{Ghost1DirX, Ghost1DirY}); }

void Form1::MoveGhost2() { MoveGhost(SprGhost2, GhostPosition{Ghost2X, Ghost2Y}, GhostStep{Ghost2DirX, Ghost2DirY}); }

}  // namespace gw
