#include "engine/core/cTimeSource.h"

#include "engine/platform/cClock.h"

namespace
{
class cSystemTimeSource : public cTimeSource
{
public:
    int64_t GetCounter() override { return cClock::GetCounter(); }
    int64_t GetFrequency() override { return cClock::GetFrequency(); }
    uint32_t GetTickCount() override { return cClock::GetTickCount(); }
};
}  // namespace

cTimeSource& cTimeSource::System()
{
    static cSystemTimeSource source;
    return source;
}
