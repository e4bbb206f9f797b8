#pragma once

#include <QtGlobal>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Rows of 32-bit pixels read off the screen, where the top byte means nothing: copied with it set, so that they
// are opaque ARGB. Pictures of the desktop along long slides run to megabytes a frame, four pixels at a time.

// Copies `n` pixels of `from` into `to`, made opaque.
inline void copyRowOpaque(quint32* to, const quint32* from, int n) {
    int x = 0;
#ifdef __SSE2__
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= n; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x),
                         _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), alpha));
#endif
    for (; x < n; ++x) to[x] = from[x] | 0xff000000u;
}

// The same, and whether any pixel of `to` changed.
inline bool copyRowOpaqueChanging(quint32* to, const quint32* from, int n) {
    int x = 0;
    quint32 differs = 0;
#ifdef __SSE2__
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    __m128i changed = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i v = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), alpha);
        __m128i* at = reinterpret_cast<__m128i*>(to + x);
        changed = _mm_or_si128(changed, _mm_xor_si128(_mm_loadu_si128(at), v));
        _mm_storeu_si128(at, v);
    }
    differs = _mm_movemask_epi8(_mm_cmpeq_epi32(changed, _mm_setzero_si128())) != 0xffff;
#endif
    for (; x < n; ++x) {
        const quint32 v = from[x] | 0xff000000u;
        differs |= to[x] ^ v;
        to[x] = v;
    }
    return differs != 0;
}
