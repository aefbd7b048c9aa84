/*
 * Holds one collision shape and a flag that says how to let it go; every Use call releases the old
 * shape first.
 */
#include "server/physics/col_ShapeHolder.h"

#include "server/physics/col_SolidCache.h"
#include "server/physics/col_SolidShape.h"

col_ShapeHolder::~col_ShapeHolder() { Release(); }

void col_ShapeHolder::UseNamed(const char* name) {
  Release();
  m_pShape = col_SolidCache::Get()->Acquire(name);
  m_Shared = 1;
}

void col_ShapeHolder::UseDefaultBox() {
  Release();
  m_pShape = new col_SolidShape;
  m_Shared = 0;
}

void col_ShapeHolder::Release() {
  if (m_pShape != nullptr) {
    if (m_Shared) {
      // A shared shape returns its use to the cache instead of being deleted.
      col_SolidCache::Get()->Release(m_pShape);
    } else {
      delete m_pShape;
    }
  }
  m_pShape = nullptr;
  m_Shared = 0;
}
