// The sample-block converters of the PCM streams: 16-bit input into the sound
// processor's input layout (per 1024 bytes, 256 left samples then 256 right samples).
#pragma once

// Each 512-byte source block is copied to both halves of a 1024-byte destination block.
void SndPcm_MonoToDual(const void* source, void* destination, int blocks);
// Each 1024 bytes of interleaved left/right samples become 512 bytes of left samples
// followed by 512 bytes of right samples.
void SndPcm_SplitStereo(const void* source, void* destination, int blocks);
