// The span kernels built for AVX-512 (F, VL, BW, DQ, VBMI) with BMI1/BMI2: the same eight-lane
// source as the AVX2 build, given the sixteen further vector registers, the mask registers
// and the bit instructions (this file alone is compiled with them; they run only when the
// processor reports every one).
#if defined(__AVX512F__) && defined(__AVX512VL__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && \
    defined(__AVX512VBMI__) && defined(__BMI__) && defined(__BMI2__)
#define GS_SPAN_NS avx512
#define GS_SPAN_TABLE SpanKernelsAvx512
#include "platform/gs/GsSpanKernel.inc"
#else
#include "platform/gs/GsSpan.h"

const host::gs::detail::SpanKernels* host::gs::detail::SpanKernelsAvx512() { return nullptr; }
#endif
