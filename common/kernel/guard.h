// Entry and exit of the SSE kernels.
//
// A kernel first makes sure the processor has SSE (else the process ends
// with status 1), then saves the whole x87/MMX/SSE state on its own stack,
// does its work, and restores the state before it returns.  The caller
// therefore gets back its vector registers, MXCSR and the x87 control and
// status words exactly as they were; the flags raised by the kernel's own
// arithmetic vanish with the restore.
//
// Everything here is inlined into the kernel, so the save area lives in the
// kernel's frame and the only call a kernel makes is the exit.
#pragma once

#include <cstdlib>

namespace common::kernel {

struct alignas(16) SaveArea {
    unsigned char bytes[512];
};

// CPUID leaf 1 reports SSE in bit 25 of EDX.  A single cpuid instruction,
// so that a debugger can stand right after it and change the answer.
[[gnu::always_inline]] inline void require_sse()
{
    unsigned eax = 1, ebx, ecx = 0, edx;
    asm volatile("cpuid" : "+a"(eax), "=b"(ebx), "+c"(ecx), "=d"(edx));
    if ((edx & (1u << 25)) == 0)
        std::exit(1); // not_supported
}

// The memory clobber keeps every load of the kernel's inputs below the save.
[[gnu::always_inline]] inline void save(SaveArea& area)
{
    asm volatile("fxsave64 %0" : "=m"(area) : : "memory");
}

// A value that arrives in a register (Kosinus's x) is not ordered by the
// memory clobber above; passing it through this empty statement, which
// follows the save, keeps all arithmetic on it after the save.
[[gnu::always_inline]] inline void after_save(float& value)
{
    asm volatile("" : "+x"(value));
}

// FXRSTOR overwrites every x87, MMX and SSE register and the status words.
// The clobber list says so, so the compiler keeps nothing there across it;
// `result` goes through the statement so that all the work producing it is
// done before the restore, and the memory clobber does the same for a result
// that was stored through a pointer.
template <typename T>
[[gnu::always_inline]] inline T restore(const SaveArea& area, T result)
{
    asm volatile("fxrstor64 %1"
                 : "+r"(result)
                 : "m"(area)
                 : "memory", "fpsr",
                   "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)",
                   "mm0", "mm1", "mm2", "mm3", "mm4", "mm5", "mm6", "mm7",
                   "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7",
                   "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    return result;
}

[[gnu::always_inline]] inline void restore(const SaveArea& area)
{
    restore(area, 0);
}

} // namespace common::kernel
