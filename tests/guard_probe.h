// Calls a kernel with every vector register, MXCSR and the x87 control word
// set to known values, and records them as the kernel leaves them.  Done in
// assembly so that no compiler-generated code stands between the values and
// the call.
#pragma once

#include <cstddef>
#include <cstdint>

struct alignas(16) Probe {
    const void* kernel;          // called with rdi, rsi, rdx, rcx (and xmm0) as below
    std::uint64_t rdi, rsi, rdx, rcx;
    alignas(16) std::uint8_t xmm_in[16][16]; // xmm0 .. xmm15 at the call
    std::uint8_t xmm_out[16][16];            // and on return
    std::uint32_t mxcsr_in, mxcsr_out;
    std::uint16_t fcw_in, fcw_out;
    std::uint64_t rax_out;
};

// The offsets guard_probe.S relies on.
static_assert(offsetof(Probe, rdi) == 8 && offsetof(Probe, rcx) == 32);
static_assert(offsetof(Probe, xmm_in) == 48 && offsetof(Probe, xmm_out) == 304);
static_assert(offsetof(Probe, mxcsr_in) == 560 && offsetof(Probe, mxcsr_out) == 564);
static_assert(offsetof(Probe, fcw_in) == 568 && offsetof(Probe, fcw_out) == 570);
static_assert(offsetof(Probe, rax_out) == 576);

// Leaves the test's own MXCSR and x87 control word as they were.
extern "C" void probe_call(Probe* probe);
