/*
 * Three words change nothing, and so do two words starting with neither '+' nor '-'.
 */
#include "core/input/inp_ButtonControl.h"

int inp_ButtonControl::Set(int argc, char** argv) {
  if (argc == 2) {
    if (argv[1][0] == '+') m_Down = 1;
    else if (argv[1][0] == '-') m_Down = 0;
  } else if (argc != 3) {
    m_Down = !m_Down;
  }
  return 0;
}
