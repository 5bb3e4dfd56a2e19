#pragma once
// Whether the SSE2 vector instructions may be used: every x86-64 processor
// has them. GCC and Clang say so with __SSE2__, the Microsoft compiler only
// by its x64 target. Code with an SSE2 path keeps a portable one beside it
// for every other processor.

#if defined(__SSE2__) || defined(_M_X64)
#define TESSALINE_SSE2 1
#include <emmintrin.h>
#endif
