// Routines on 32-bit ARGB colours (alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7), each channel an unsigned 8-bit value. Fades, disabled-widget
// greying and the shading of buttons use them; results are exact integer
// arithmetic so that pixels are the same everywhere.
#pragma once

#include <cstdint>

// Per channel (from * (255 - k) + to * k) / 255 rounded, with k = t * 255
// truncated: t = 0 gives from and t = 1 gives to exactly. t is clamped to
// [0, 1].
uint32_t LerpColor(uint32_t from, uint32_t to, float t);
// Red, green and blue drawn three-quarters towards their mean; alpha stays.
uint32_t GreyColor(uint32_t color);
// The alpha channel, 0 to 255.
int GetColorAlpha(uint32_t color);
// The colour with its alpha replaced by alpha clamped to [0, 255].
uint32_t SetColorAlpha(int alpha, uint32_t color);
// The colour with its alpha times factor, truncated toward zero and clamped to
// [0, 255] (NaN gives 0); red, green and blue stay. Factors that are multiples
// of 1/256 (0.75, 0.5) give the exact integer products.
uint32_t ScaleColorAlpha(uint32_t color, float factor);
// Red, green and blue each + delta, clamped to [0, 255]; alpha stays.
uint32_t BrightenColor(uint32_t color, int delta);
