#include "render/light/light_List.h"

#include <cstring>
#include <vector>

#include "core/files/fs_FileSystem.h"
#include "core/files/io_Stream.h"
#include "core/text/str_String.h"
#include "render/light/PointLight.h"
#include "render/light/light_Ambient.h"
#include "render/light/light_Infinite.h"
#include "render/light/light_SoftImageSpot.h"

namespace {

light_List* s_pGlobal = nullptr;

bool ReadTag(io_Stream* stream, char tag[4]) {
  if (stream->Available() < 4) return false;
  stream->Read(tag, 4);
  return true;
}

bool Skip(io_Stream* stream, int bytes) {
  if (stream->Available() < bytes) return false;
  stream->Seek(bytes, 1);
  return true;
}

}  // namespace

light_List::light_List() : m_Head{&m_Head, &m_Head, nullptr} {}

light_List::~light_List() {
  while (m_Head.next != &m_Head) Unlink(m_Head.next);
}

light_List* light_List::Get() {
  if (!s_pGlobal) s_pGlobal = new light_List;
  return s_pGlobal;
}

void light_List::Destroy() {
  if (!s_pGlobal) return;
  s_pGlobal->DeleteAll();
  delete s_pGlobal;
  s_pGlobal = nullptr;
}

void light_List::ForgetMachine() { s_pGlobal = nullptr; }

void light_List::Append(light_Base* light) {
  Node* node = new Node{&m_Head, m_Head.previous, light};
  m_Head.previous->next = node;
  m_Head.previous = node;
}

void light_List::Unlink(Node* node) {
  node->previous->next = node->next;
  node->next->previous = node->previous;
  if (node->light == m_pAmbient) m_pAmbient = nullptr;
  delete node;
}

void light_List::Add(light_Base* light) {
  Append(light);
  if (light->m_Kind == light_Base::kAmbient) m_pAmbient = light;
}

void light_List::Remove(light_Base* light) {
  for (Node* n = m_Head.next; n != &m_Head; n = n->next) {
    if (n->light == light) {
      Unlink(n);
      return;
    }
  }
}

void light_List::DeleteAll() {
  // mend: the loop relied on each light's destructor to unlink its node, which only
  // the global list's lights do, so emptying any other list never ended; every node is
  // unlinked here before its light is deleted.
  while (m_Head.next != &m_Head) {
    light_Base* light = m_Head.next->light;
    Unlink(m_Head.next);
    delete light;
  }
}

int light_List::Count() const {
  int n = 0;
  for (const Node* node = m_Head.next; node != &m_Head; node = node->next) ++n;
  return n;
}

light_Base* light_List::Find(const char* name) const {
  for (const Node* n = m_Head.next; n != &m_Head; n = n->next)
    if (n->light->m_pName && Str_CompareNoCase(n->light->m_pName, name) == 0) return n->light;
  return nullptr;
}

void light_List::GetAmbientColour(float out[4]) const {
  if (m_pAmbient) {
    std::memcpy(out, m_pAmbient->m_Colour, 16);
  } else {
    out[0] = out[1] = out[2] = 1.0f;
    out[3] = 0.0f;
  }
}

void light_List::Select(const Vec4& position, float radius, light_List* out) const {
  // The out list's nodes are reused in order; surplus ones are freed, missing ones
  // added.
  Node* o = out->m_Head.next;
  for (const Node* n = m_Head.next; n != &m_Head; n = n->next) {
    if (m_Filter && !n->light->Affects(position, radius)) continue;
    if (o != &out->m_Head) {
      o->light = n->light;
      o = o->next;
    } else {
      out->Append(n->light);
    }
  }
  while (o != &out->m_Head) {
    Node* next = o->next;
    out->Unlink(o);
    o = next;
  }
}

light_List* light_List::Load(const char* trackName) {
  io_Stream* stream = fs_FileSystem::Get().OpenWithExtension(trackName, ".lit");
  if (!stream) return nullptr;
  const int ok = Parse(stream);
  delete stream;
  return ok ? this : nullptr;
}

int light_List::Parse(io_Stream* stream) {
  // mend: the reader went on until it met "LLEN", reading past the end of a file that
  // lacks it, after it had deleted the list's lights; it now reads the whole file
  // first and stops at the stream's end, and only a file read to its "LLEN" replaces
  // the lights.
  std::vector<light_Base*> read;
  bool ok = Skip(stream, 4);
  while (ok) {
    char tag[4];
    if (!ReadTag(stream, tag)) {
      ok = false;
      break;
    }
    if (std::memcmp(tag, "LLEN", 4) == 0) break;
    light_Base* light = nullptr;
    if (std::memcmp(tag, "ALST", 4) == 0) {
      ok = Skip(stream, 4) && (light = light_Ambient::Read(stream)) != nullptr;
    } else if (std::memcmp(tag, "ILST", 4) == 0) {
      ok = Skip(stream, 4) && (light = light_Infinite::Read(stream)) != nullptr;
    } else if (std::memcmp(tag, "PLST", 4) == 0) {
      ok = Skip(stream, 4) && (light = PointLight::Read(stream)) != nullptr;
    } else if (std::memcmp(tag, "SLST", 4) == 0) {
      ok = Skip(stream, 4) && (light = light_SoftImageSpot::Read(stream)) != nullptr;
    } else if (std::memcmp(tag, "LLST", 4) == 0) {
      ok = Skip(stream, 4);
      continue;
    } else {
      continue;  // an unknown tag costs its four bytes
    }
    if (light) read.push_back(light);
    ok = ok && Skip(stream, 8);
  }
  if (!ok) {
    for (light_Base* light : read) delete light;
    return 0;
  }
  DeleteAll();
  // The file's lights are appended as read: the ambient light is not made the list's.
  for (light_Base* light : read) Append(light);
  return 1;
}
