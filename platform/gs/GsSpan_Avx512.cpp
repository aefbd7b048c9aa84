// The span kernels built for AVX-512 (F, VL, BW, DQ, VBMI) with BMI1/BMI2: the same source
// as the AVX2 build, working in groups of sixteen lanes (512-bit vectors) with the sixteen
// further vector registers, the mask registers, byte permutes and the bit instructions
// (this file alone is compiled with them; they run only when the processor reports
// every one).
#if defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && \
    defined(__AVX512VBMI__) && defined(__BMI__) && defined(__BMI2__)
#define GS_SPAN_NS avx512
#define GS_SPAN_LANES 16
#define GS_SPAN_TABLE SpanKernelsAvx512
#include "platform/gs/GsSpanKernel.inc"
#else
#include "platform/gs/GsSpan.h"

const host::gs::detail::SpanKernels* host::gs::detail::SpanKernelsAvx512() { return nullptr; }
#endif
