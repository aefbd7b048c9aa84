/*
 * Turns function-curve text into (x, y) points: characters gather into a token until a tab, line
 * feed or NUL ends it, and the tokens in turn start a point or set its y.
 */
#include "server/physics/fn_Curve.h"

#include <cstdio>
#include <string>

#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/text/str_String.h"

void fn_ParsePoints(const char* text, int size, fn_PointList& points) {
  std::string token;
  bool pending = false;  // the last point still waits for its y
  auto take = [&] {
    if (token.empty()) return;
    const float value = Str_ToFloat(token.c_str());
    token.clear();
    if (!pending) {
      points.push_back(fn_Point{value, 0.0f});
    } else {
      points.back().y = value;
    }
    // With an odd count of numbers, the last point keeps y 0.
    pending = !pending;
  };
  for (int i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\t' || c == '\n' || c == '\0') {
      take();
    } else {
      token.push_back(c);
    }
  }
  // The text need not end with a separator, so the last token is taken here.
  take();
}

void fn_LoadPoints(const char* fileName, fn_PointList& points) {
  int size = 0;
  void* block = fs_FileSystem::Get().Load(fileName, &size);
  if (block == nullptr) {
    std::printf("Function curve %s not found\n", fileName);
    return;
  }
  fn_ParsePoints(static_cast<const char*>(block), size, points);
  Mem_Free(block);
}
