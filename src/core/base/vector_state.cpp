#include "base/vector_state.h"

namespace lomira {

#if defined(__x86_64__) || defined(__i386__)

void ClearUpperVectorState() {
  // vzeroupper is an invalid instruction on processors without AVX.
  static const bool avx = __builtin_cpu_supports("avx");
  if (avx) __asm__ volatile("vzeroupper" ::: "memory");
}

#else

void ClearUpperVectorState() {}

#endif

}  // namespace lomira
