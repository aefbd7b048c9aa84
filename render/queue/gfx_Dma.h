// Starting VIF1's DMA channel (channel 1) on a chain in console memory: the one way the
// render core kicks a chain, whether the frame's, the loading screen's, an immediate
// texture upload's or a start-up upload's.
#pragma once

// Starts channel 1 in chain mode with tag transfer at the chain whose first tag is at
// firstTag: QWC 0, TADR, the channel's interrupt status cleared, then CHCR. The caller
// writes back the data cache and waits for the path around it as it needs.
void Dma_StartChannel1(const void* firstTag);
