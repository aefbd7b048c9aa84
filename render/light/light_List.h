// A list of lights (a doubly linked ring with a head node) and its ambient light. The
// one global list (Get) owns every light: a light leaves it when it is deleted, and
// program exit deletes what is left. Other lists are selections that point at lights
// they do not own.
//
// Light files (".lit", little-endian, every field 4 bytes; tags four ASCII characters
// in reading order):
//   one word, not used (written as the format's version);
//   records until the tag "LLEN": "ALST", "ILST", "PLST" or "SLST": one word (written
//   as the body's byte size, not used), an ambient, infinite, point or spot body, two
//   words (reserved, not used); "LLST": one word, no light; any other tag: nothing, the
//   next four bytes are the next tag.
//   Bodies: name length n (0: no name), n bytes of name without a terminator, colour
//   r, g, b, a; infinite: direction x, y, z; point: position x, y, z, inner radius,
//   outer radius; spot: direction, position, inner radius, outer radius, inner and
//   outer cone angle (degrees).
// Directions read from a file are kept as read. A file that ends before "LLEN", or
// whose name lengths do not fit it, is damaged: the list keeps the lights it had.
// Main thread only.
#pragma once

#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

class io_Stream;
class light_Base;

class light_List {
 public:
  struct Node {
    Node* next;
    Node* previous;
    light_Base* light;
  };

  light_List();
  light_List(const light_List&) = delete;
  light_List& operator=(const light_List&) = delete;
  // Frees the nodes (not the lights).
  ~light_List();

  // The global list, made on first use.
  static light_List* Get();
  // Deletes every light of the global list and the list (program exit).
  static void Destroy();
  // host: forgets the previous machine's list (its memory went with it).
  static void ForgetMachine();

  // Reads trackName + ".lit" into the list: the list, or null (list unchanged) when
  // the file is missing or damaged.
  light_List* Load(const char* trackName);
  // Replaces the list's lights by the file's, appended in file order. 1, or 0 for a
  // damaged file, which leaves the list as it was.
  int Parse(io_Stream* stream);
  // Deletes every light of the list.
  void DeleteAll();
  // The first light whose name equals name without regard to case; lights without a
  // name never match.
  light_Base* Find(const char* name) const;
  // Appends; an ambient light also becomes the list's ambient light.
  void Add(light_Base* light);
  // Unlinks and frees the light's node, if the light is in the list.
  void Remove(light_Base* light);
  // The ambient light's colour, or (1, 1, 1, 0) without one.
  void GetAmbientColour(float out[4]) const;
  // With the filter off, out becomes a copy of the whole list; with it on, out
  // receives, in order, the lights that reach the sphere (position, radius).
  void Select(const Vec4& position, float radius, light_List* out) const;

  int Count() const;
  const Node* First() const { return m_Head.next == &m_Head ? nullptr : m_Head.next; }
  const Node* Next(const Node* node) const { return node->next == &m_Head ? nullptr : node->next; }

  s32 m_Filter = 0;
  light_Base* m_pAmbient = nullptr;

 private:
  void Append(light_Base* light);
  void Unlink(Node* node);
  Node m_Head;
};
