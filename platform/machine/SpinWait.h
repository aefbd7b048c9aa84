// The two calls game code makes to let the machine's interrupts and events through
// while it computes or waits on hardware state. Implemented by the machine
// (platform/machine/Machine.h).
#pragma once

// A poll point: delivers the interrupts and events that are due. Long computations may
// call it so that interrupts are not held back for their whole length.
void host_PollPoint();
// Marks one turn of a loop that waits on hardware state (a register, a counter an
// interrupt handler changes). It delivers what is due; in virtual time it also gives
// the other processor its turn and, when nothing else can run, lets time jump to the
// next event. A spin that nothing ever ends is reported as a deadlock.
void host_SpinWait();
