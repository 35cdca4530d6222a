// void probe_call(Probe* probe); the layout is in guard_probe.h.
    .text
    .globl  probe_call
    .type   probe_call, @function
probe_call:
    push    %rbx
    sub     $16, %rsp               // keeps the call 16-byte aligned
    mov     %rdi, %rbx
    stmxcsr (%rsp)
    fnstcw  4(%rsp)
    ldmxcsr 560(%rbx)
    fldcw   568(%rbx)
    movdqu 48(%rbx), %xmm0
    movdqu 64(%rbx), %xmm1
    movdqu 80(%rbx), %xmm2
    movdqu 96(%rbx), %xmm3
    movdqu 112(%rbx), %xmm4
    movdqu 128(%rbx), %xmm5
    movdqu 144(%rbx), %xmm6
    movdqu 160(%rbx), %xmm7
    movdqu 176(%rbx), %xmm8
    movdqu 192(%rbx), %xmm9
    movdqu 208(%rbx), %xmm10
    movdqu 224(%rbx), %xmm11
    movdqu 240(%rbx), %xmm12
    movdqu 256(%rbx), %xmm13
    movdqu 272(%rbx), %xmm14
    movdqu 288(%rbx), %xmm15
    mov     8(%rbx), %rdi
    mov     16(%rbx), %rsi
    mov     24(%rbx), %rdx
    mov     32(%rbx), %rcx
    call    *(%rbx)
    mov     %rax, 576(%rbx)
    movdqu %xmm0, 304(%rbx)
    movdqu %xmm1, 320(%rbx)
    movdqu %xmm2, 336(%rbx)
    movdqu %xmm3, 352(%rbx)
    movdqu %xmm4, 368(%rbx)
    movdqu %xmm5, 384(%rbx)
    movdqu %xmm6, 400(%rbx)
    movdqu %xmm7, 416(%rbx)
    movdqu %xmm8, 432(%rbx)
    movdqu %xmm9, 448(%rbx)
    movdqu %xmm10, 464(%rbx)
    movdqu %xmm11, 480(%rbx)
    movdqu %xmm12, 496(%rbx)
    movdqu %xmm13, 512(%rbx)
    movdqu %xmm14, 528(%rbx)
    movdqu %xmm15, 544(%rbx)
    stmxcsr 564(%rbx)
    fnstcw  570(%rbx)
    ldmxcsr (%rsp)
    fldcw   4(%rsp)
    add     $16, %rsp
    pop     %rbx
    ret
    .size   probe_call, .-probe_call
    .section .note.GNU-stack, "", @progbits
