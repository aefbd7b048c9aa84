// The registered sound sources, in registration order: a ring of nodes with a
// sentinel. Once a drawn frame, UpdateAll lets every source queue its commands. Main
// thread only.
#pragma once

class snd_SoundSource;

class snd_SoundSourceList {
 public:
  // The list, made empty on first use.
  static snd_SoundSourceList* Get();
  // Frees every node and the list (program exit).
  static void Destroy();
  // host: forgets the previous machine's list, which lay in that machine's memory.
  static void StartUp();

  // Appends a node for the source; a source already listed is listed again.
  void Add(snd_SoundSource* source);
  // Unlinks and frees the first node that holds the source; nothing when absent.
  void Remove(snd_SoundSource* source);
  // The per-frame pass: each source's Update, in list order, then the race clock's
  // whole seconds as the game time and the frame's flush to the sound module.
  void UpdateAll();
  // The race clock the game time is read from (seconds); the game hands in its
  // server's. Without one the game time is 0.
  static void SetRaceClock(float (*clock)());
  int Count() const;

 private:
  struct Node {
    Node* pNext;
    Node* pPrev;
    snd_SoundSource* pSource;
  };

  snd_SoundSourceList();
  ~snd_SoundSourceList();

  Node m_Sentinel;
};
