// A command that refuses its words (a usage error, a value out of range, a name that
// names nothing) says why through Con_Refuse: the line goes to the error output, where
// a person who ran the program looks for what went wrong (the commands' own lines stay
// on the standard output), and it is counted, so that whoever ran the command (the
// program's command line) can tell that it failed. Con_Console::StartUp forgets the
// count with the rest of the console.
#pragma once

// Prints the message (printf format, a newline added) on stderr and counts one refusal.
void Con_Refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The refusals counted since the console's start-up.
int Con_RefusalCount();
// Forgets the count (the console's start-up).
void Con_ForgetRefusals();
