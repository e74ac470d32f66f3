// The calling thread's vector-register state, as far as it costs the floating-point code time.
#pragma once

namespace lomira {

// Clears the upper halves of the AVX registers of the calling thread (vzeroupper) on x86
// processors that have them; does nothing elsewhere.
//
// Why: the program is built for plain SSE2. When foreign code (found in the Qt libraries of the
// window's thread) leaves the upper halves in use, every SSE instruction of this thread carries
// a false dependency on them until the state is cleared, and a new thread starts with a copy of
// its creator's registers. A simulation started from the window then ran about three times
// slower than the same run from the command line (exp, pow and log of the river reach alone
// cost ten times as much). Lower halves, and so every value the caller keeps, stay intact.
void ClearUpperVectorState();

}  // namespace lomira
