// A body's reference to its collision shape: either a shape shared by name through
// the solid-shape cache (a ".sld" file), released there when the holder lets go, or a
// private default box that the holder owns and deletes.
#pragma once

class col_SolidShape;

class col_ShapeHolder {
 public:
  col_ShapeHolder() = default;
  ~col_ShapeHolder();
  col_ShapeHolder(const col_ShapeHolder&) = delete;
  col_ShapeHolder& operator=(const col_ShapeHolder&) = delete;

  // The cached shape of that name with one use more (null when the file does not
  // exist: users of the shape test for null). Whatever the holder held is let go first.
  void UseNamed(const char* name);
  // A new default shape (the corners of a cube of half size 0.3), owned by the holder.
  void UseDefaultBox();
  // Lets the shape go: released to the cache when shared, deleted when owned.
  void Release();

  const col_SolidShape* Shape() const { return m_pShape; }
  int Shared() const { return m_Shared; }

 private:
  col_SolidShape* m_pShape = nullptr;
  int m_Shared = 0;  // 1 when the shape came from the cache
};
