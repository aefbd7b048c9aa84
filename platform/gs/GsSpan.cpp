// The choice of span kernels: the widest instruction set the processor reports.
#include "platform/gs/GsSpan.h"

namespace host::gs::detail {
namespace {

const SpanKernels* KernelsOf(SpanIsa isa) {
  switch (isa) {
    case SpanIsa::kAvx512: return SpanKernelsAvx512();
    case SpanIsa::kAvx2: return SpanKernelsAvx2();
    case SpanIsa::kSse41: return SpanKernelsSse41();
    default: return SpanKernelsPortable();
  }
}

bool Supported(SpanIsa isa) {
  if (!KernelsOf(isa)) return false;
#if defined(__x86_64__) || defined(__i386__)
  // The processor's own report, which includes the system's support of the AVX state
  // (read here, so that it holds even when the first drawing runs before main).
  __builtin_cpu_init();
  if (isa == SpanIsa::kAvx512)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  if (isa == SpanIsa::kAvx2) return __builtin_cpu_supports("avx2");
  if (isa == SpanIsa::kSse41) return __builtin_cpu_supports("sse4.1");
#endif
  return isa == SpanIsa::kPortable;
}

const SpanKernels* g_active = nullptr;

}  // namespace

SpanIsa BestSpanIsa() {
  for (SpanIsa isa : {SpanIsa::kAvx512, SpanIsa::kAvx2, SpanIsa::kSse41})
    if (Supported(isa)) return isa;
  return SpanIsa::kPortable;
}

bool SetSpanIsa(SpanIsa isa) {
  if (!Supported(isa)) return false;
  g_active = KernelsOf(isa);
  return true;
}

const SpanKernels& ActiveSpanKernels() {
  if (!g_active) g_active = KernelsOf(BestSpanIsa());
  return *g_active;
}

}  // namespace host::gs::detail
