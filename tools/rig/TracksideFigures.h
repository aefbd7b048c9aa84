// The demo disc's trackside figures, built in code as simple articulated figures with
// the animations the trackside objects index:
//   "pitguyfast"  the mechanic (the podium figure's skinned body), 22 animations 0-21
//   "trollyf", "trollyb", "fuelrig", "pitdrill", "lollipop"   the crew's props
//   "wheel1", "wheel2", "car"    dummies whose node under the root carries a wheel or
//                                the car through a stop; "nosecone" the same two levels
//                                down; animations 0 and 1, no meshes
//   "hat", "trophy1".."trophy3"  the podium's hat and trophies (nodes "trophy")
//   "flag"        the crowd flag's pole, its node "crowdflag" swinging (animation 0)
//   "driver"      the driver's arms, a 40-frame steering sweep (animation 0)
//   "cockpit", "helmet" (node "obj1_1"), and a steering wheel "sw<team>" per team
// with the textures the trackside objects load: per team the crew's "pitguy1" and
// "pitguy2", the arms and hands, the podium's hat, limbs, body and boots; per driver
// three helmet textures; eight crowd flags.
#pragma once

#include "tools/rig/DemoFigures.h"
#include "tools/wad/PackWriter.h"

namespace rig {

// A rigid-node figure: each part a box on its node, animated by a motion function.
Figure MechanicFigure();
Figure DummyFigure(const char* name, int depth);
Figure PropFigure(const char* name);

// The pit crew's models and textures (every team's crew textures).
void AddPitCrewFigures(wad::PackWriter& pack);
// Everything of the trackside objects: the crew, the podium's hat, trophies and team
// textures, the crowd flag and its textures, the driver, cockpit, helmets and steering
// wheels.
void AddTracksideFigures(wad::PackWriter& pack);

}  // namespace rig
