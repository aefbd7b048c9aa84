// The rendering modules' start-up on every fresh machine: module state that points
// into console memory (the render queue's chain and prologue, the packet builder, the
// scene and its light source, the deferred release list, the viewport packets, the
// textures, fonts and cameras) is forgotten, so that a second machine in the same
// process starts as the first did. Run from the start routine's list before the
// program's entry; makes no kernel call and allocates nothing.
#pragma once

void Render_StartUp();
