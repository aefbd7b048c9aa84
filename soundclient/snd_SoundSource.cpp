/*
 * Ties each sound source's lifetime to the shared list: constructing it appends it, and destroying
 * it unlinks it.
 */
#include "soundclient/snd_SoundSource.h"

#include "soundclient/snd_SoundSourceList.h"

snd_SoundSource::snd_SoundSource(int id) : m_SoundId(id) { snd_SoundSourceList::Get()->Add(this); }

snd_SoundSource::~snd_SoundSource() { snd_SoundSourceList::Get()->Remove(this); }
