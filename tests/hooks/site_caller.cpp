#include "site_caller.h"

// cdecl CallSite(in, out, site). The site is called through a stack slot so
// that every general register can carry a chosen value; nothing between the
// popfd and the capture touches the flags.
asm(R"(
    .intel_syntax noprefix
    .bss
    .balign 4
stackBeforeCall: .long 0
stackAfterCall:  .long 0
    .text
    .globl _CallSite
_CallSite:
    push ebp
    push ebx
    push esi
    push edi
    mov eax, [esp + 20]
    push dword ptr [esp + 28]
    mov dword ptr [stackBeforeCall], esp
    push dword ptr [eax + 28]
    popfd
    mov ebx, [eax + 4]
    mov ecx, [eax + 8]
    mov edx, [eax + 12]
    mov esi, [eax + 16]
    mov edi, [eax + 20]
    mov ebp, [eax + 24]
    mov eax, [eax]
    call dword ptr [esp]
    mov dword ptr [stackAfterCall], esp
    pushfd
    push eax
    mov eax, [esp + 36]
    mov [eax + 4], ebx
    mov [eax + 8], ecx
    mov [eax + 12], edx
    mov [eax + 16], esi
    mov [eax + 20], edi
    mov [eax + 24], ebp
    pop ecx
    mov [eax], ecx
    pop ecx
    mov [eax + 28], ecx
    mov ecx, dword ptr [stackAfterCall]
    sub ecx, dword ptr [stackBeforeCall]
    mov [eax + 32], ecx
    add esp, 4
    pop edi
    pop esi
    pop ebx
    pop ebp
    ret
    .att_syntax prefix
)");
