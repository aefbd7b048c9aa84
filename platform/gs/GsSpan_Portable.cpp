// The span kernels for the plain instruction set, which every host runs.
#define GS_SPAN_NS portable
#define GS_SPAN_TABLE SpanKernelsPortable
#include "platform/gs/GsSpanKernel.inc"
