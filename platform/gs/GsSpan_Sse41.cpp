// The span kernels built for SSE41 (this file alone is compiled with it; they run
// only when the processor reports it).
#if defined(__SSE4_1__)
#define GS_SPAN_NS sse41
#define GS_SPAN_TABLE SpanKernelsSse41
#include "platform/gs/GsSpanKernel.inc"
#else
#include "platform/gs/GsSpan.h"

const host::gs::detail::SpanKernels* host::gs::detail::SpanKernelsSse41() { return nullptr; }
#endif
