#pragma once
// Wall-time sums of chosen parts of the main loop's frame, for a benchmark that splits a frame
// into its parts. Nothing measures until a sink is set: in the game a scope costs one test of a
// null pointer. A scope opened inside another of the same part adds nothing, so an animated
// object inside another's tree is counted once. Main thread only.
//
//   cFrameParts::cSums sums;
//   cFrameParts::SetSink(&sums);
//   ... frames ...; sums.nanoseconds[cFrameParts::kAnimation]
//   cFrameParts::SetSink(nullptr);
#include <chrono>
#include <cstdint>

class cFrameParts
{
public:
    enum ePart
    {
        kWorld,      // the battle world's update and transform update of the frame
        kAnimation,  // animated objects: their tracks' update and their bones' placement and skinning
        kPartCount
    };

    struct cSums
    {
        int64_t nanoseconds[kPartCount] = {};
        int depth[kPartCount] = {};
    };

    static void SetSink(cSums* sums) { sink = sums; }
    static cSums* GetSink() { return sink; }

    class cScope
    {
    public:
        explicit cScope(ePart part) : part(part)
        {
            if (sink != nullptr && sink->depth[part]++ == 0)
            {
                sums = sink;
                start = std::chrono::steady_clock::now();
            }
            else if (sink != nullptr)
            {
                inner = sink;
            }
        }
        ~cScope()
        {
            if (sums != nullptr)
            {
                sums->nanoseconds[part] +=
                    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
                sums->depth[part]--;
            }
            else if (inner != nullptr)
            {
                inner->depth[part]--;
            }
        }
        cScope(const cScope&) = delete;
        cScope& operator=(const cScope&) = delete;

    private:
        ePart part;
        cSums* sums = nullptr;   // the outermost scope of its part: it adds the time
        cSums* inner = nullptr;  // a nested scope: it only leaves
        std::chrono::steady_clock::time_point start;
    };

private:
    static inline cSums* sink = nullptr;
};
