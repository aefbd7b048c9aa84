// The collision body's values saved and restored through a state buffer.
#include "server/physics/sv_Entity.h"
#include "server/physics/sv_StateBuffer.h"

void sv_Entity::TransferBodyState(sv_StateBuffer& buffer) {
  buffer.Field(m_ContactCount);
  buffer.Field(m_ContactPoints);
  buffer.Field(m_SurfaceHint);
  buffer.Field(m_Half);
  buffer.Field(m_RecipHalf);
  buffer.Field(m_WorldBox);
  buffer.Field(m_Rest);
  buffer.Field(m_RestCounter);
}
