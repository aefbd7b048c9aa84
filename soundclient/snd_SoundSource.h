// An object that makes sound every drawn frame: constructing it registers it in the
// sound-source list, whose per-frame pass calls its Update; destroying it removes it.
// A class deriving from it (the client car) may hold it as a secondary base.
#pragma once

class snd_SoundSource {
 public:
  // Stores the id and appends the source to the list.
  explicit snd_SoundSource(int id);
  // Removes the source from the list.
  virtual ~snd_SoundSource();
  snd_SoundSource(const snd_SoundSource&) = delete;
  snd_SoundSource& operator=(const snd_SoundSource&) = delete;

  // Queues the source's commands for the frame.
  virtual void Update() = 0;

  // The sound module's id of the source (a car's number).
  int SoundId() const { return m_SoundId; }

 private:
  int m_SoundId;
};
