// The span kernels built for AVX2 (this file alone is compiled with it; they run
// only when the processor reports it).
#if defined(__AVX2__)
#define GS_SPAN_NS avx2
#define GS_SPAN_TABLE SpanKernelsAvx2
#include "platform/gs/GsSpanKernel.inc"
#else
#include "platform/gs/GsSpan.h"

const host::gs::detail::SpanKernels* host::gs::detail::SpanKernelsAvx2() { return nullptr; }
#endif
