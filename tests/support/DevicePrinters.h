#pragma once
// Readable device values in test failure messages.
#include "engine/platform/DeviceTypes.h"

#include <ostream>

inline void PrintTo(DeviceResult result, std::ostream* out)
{
    *out << DeviceResultName(result);
}

inline void PrintTo(DeviceFormat format, std::ostream* out)
{
    *out << "DeviceFormat(" << static_cast<uint32_t>(format) << ")";
}
