#pragma once
// A matrix's or a float's bits as text, for tests that compare results to the bit: two
// values print alike only when every bit is the same (signed zeros and NaNs included).
#include <cstdint>
#include <cstring>
#include <string>

#include "source/base/cMatrix.h"

inline std::string Bits(float value)
{
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(word));
    return " " + std::to_string(word);
}

inline std::string Bits(const cMatrix& matrix)
{
    std::string bits;
    for (float value : matrix.m)
    {
        bits += Bits(value);
    }
    return bits;
}
