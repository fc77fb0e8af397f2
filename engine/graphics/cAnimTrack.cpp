#include "engine/graphics/cAnimTrack.h"

#include "engine/graphics/cAnimKeyCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace
{
using KeyHalf = cVector cAnimKey::*;

// a x (1 - f) + b x f, with f computed in double and rounded to float.
cVector Blend(const cAnimKey& from, const cAnimKey& to, KeyHalf half, float t)
{
    float f = float((double(t) - double(from.time)) / (double(to.time) - double(from.time)));
    const cVector& a = from.*half;
    const cVector& b = to.*half;
    return {a.x * (1.0f - f) + b.x * f, a.y * (1.0f - f) + b.y * f, a.z * (1.0f - f) + b.z * f};
}

// The value of the keys around index (the key at or before t) for time t.
cVector Interpolate(const cAnimKey* keys, int count, int index, KeyHalf half, float t)
{
    int last = count - 1;
    if (index >= last)
    {
        return keys[last].*half;
    }
    if (index == 0 && keys[0].time > t)
    {
        return keys[0].*half;
    }
    return Blend(keys[index], keys[index + 1], half, t);
}

// The pose at t from scratch: the key at or before t, found by bisection.
cVector Sample(const cAnimKey* keys, int count, KeyHalf half, float t)
{
    if (count == 0)
    {
        return cVector{};
    }
    const cAnimKey* after =
        std::upper_bound(keys, keys + count, t, [](float value, const cAnimKey& key) { return value < key.time; });
    int index = after == keys ? 0 : int(after - keys) - 1;
    return Interpolate(keys, count, index, half, t);
}
}  // namespace

// ---- Keys --------------------------------------------------------------------------------

// Mended: a key that the division brings onto its predecessor's time (tiny times halved), or
// beyond the float range (huge ones doubled), is dropped, so the times still ascend; two keys at
// one time divided the blend between them by zero.
int RescaleKeys(cAnimKey* keys, int count, float timeDivisor, float positionScale)
{
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        cAnimKey key = keys[i];
        key.time /= timeDivisor;
        key.position *= positionScale;
        if (!std::isfinite(key.time) || (kept > 0 && !(key.time > keys[kept - 1].time)))
        {
            continue;
        }
        keys[kept++] = key;
    }
    return kept;
}

void cAnimTrack::OwnKeys()
{
    if (sharedKeys == nullptr)
    {
        return;
    }
    ownKeys.SetCount(keyCount);
    if (keyCount > 0)
    {
        std::memcpy(static_cast<void*>(ownKeys.GetData()), keys, size_t(keyCount) * sizeof(cAnimKey));
    }
    sharedKeys.reset();
    ViewOwnKeys();
}

int cAnimTrack::FindInsertIndex(float t) const
{
    // Files give keys in ascending time, so most keys go to the end.
    if (keyCount == 0 || keys[keyCount - 1].time < t)
    {
        return keyCount;
    }
    return int(std::lower_bound(keys, keys + keyCount, t,
                                [](const cAnimKey& key, float value) { return key.time < value; }) -
               keys);
}

cVector cAnimTrack::SampleRotation(float t) const
{
    return Sample(keys, keyCount, &cAnimKey::rotation, t);
}

cVector cAnimTrack::SamplePosition(float t) const
{
    return Sample(keys, keyCount, &cAnimKey::position, t);
}

void cAnimTrack::SetRotationKey(float atTime, const cVector& rotation)
{
    OwnKeys();
    int index = FindInsertIndex(atTime);
    if (index < ownKeys.GetCount() && ownKeys[index].time == atTime)
    {
        ownKeys[index].rotation = rotation;
        ForgetPose();
        return;
    }
    ownKeys.InsertAt(index, cAnimKey{atTime, rotation, SamplePosition(atTime)});
    ViewOwnKeys();
    FindKey();
}

void cAnimTrack::SetPositionKey(float atTime, const cVector& position)
{
    OwnKeys();
    int index = FindInsertIndex(atTime);
    if (index < ownKeys.GetCount() && ownKeys[index].time == atTime)
    {
        ownKeys[index].position = position;
        ForgetPose();
        return;
    }
    ownKeys.InsertAt(index, cAnimKey{atTime, SampleRotation(atTime), position});
    ViewOwnKeys();
    FindKey();
}

void cAnimTrack::ClearKeys()
{
    sharedKeys.reset();
    ownKeys.Free();
    ViewOwnKeys();
    keyIndex = 0;
    ForgetPose();
}

void cAnimTrack::SetKeys(const void* records, int count)
{
    sharedKeys.reset();
    ownKeys.SetCount(std::max(count, 0));
    if (count > 0)
    {
        std::memcpy(static_cast<void*>(ownKeys.GetData()), records, size_t(count) * sizeof(cAnimKey));
    }
    ViewOwnKeys();
    keyIndex = 0;
    FindKey();
}

void cAnimTrack::ShareKeys(const std::shared_ptr<const cAnimKeyBlock>& block, int track)
{
    ownKeys.Free();
    sharedKeys = block;
    keys = block->GetKeys(track);
    keyCount = block->GetKeyCount(track);
    keyIndex = 0;
    FindKey();
}

void cAnimTrack::Rescale(float timeDivisor, float positionScale)
{
    OwnKeys();
    ownKeys.SetCount(RescaleKeys(ownKeys.GetData(), ownKeys.GetCount(), timeDivisor, positionScale));
    ViewOwnKeys();
    FindKey();
}

float cAnimTrack::GetLength() const
{
    return keyCount > 0 ? keys[keyCount - 1].time : 0.0f;
}

// ---- Playback ----------------------------------------------------------------------------

void cAnimTrack::FindKey()
{
    ForgetPose();
    int count = keyCount;
    keyIndex = std::clamp(keyIndex, 0, std::max(count - 1, 0));
    for (;;)
    {
        if (keyIndex + 1 < count && time > keys[keyIndex + 1].time)
        {
            keyIndex++;
        }
        else if (keyIndex > 0 && time < keys[keyIndex].time)
        {
            keyIndex--;
        }
        else
        {
            return;
        }
    }
}

void cAnimTrack::SetTime(float t)
{
    if (t == time)
    {
        return;
    }
    time = t;
    FindKey();
}

void cAnimTrack::Play(float t)
{
    reverse = false;
    playing = true;
    loopCount = 0;
    SetTime(t);
}

void cAnimTrack::RestorePlayback(float t, float factor, int loops, bool isPlaying, bool isReversed)
{
    speed = factor;
    loopCount = loops;
    playing = isPlaying;
    reverse = isReversed;
    SetTime(t);
}

void cAnimTrack::AddLoops(double loops)
{
    double total = double(loopCount) + loops;
    loopCount = total >= double(INT_MAX) ? INT_MAX : int32_t(total);
}

// The time has gone past the last key.
void cAnimTrack::EndForward()
{
    float length = GetLength();
    if (loop && !pingPong)
    {
        float over = time - length;
        if (length <= 0.0f)
        {
            // Nothing to wrap into: the track stays at its start and counts one loop per advance.
            AddLoops(1.0);
            SetTime(0.0f);
        }
        else if (over <= length)
        {
            AddLoops(1.0);
            SetTime(over);
        }
        else
        {
            // Mended: a frame longer than the track wraps by the whole number of loops it spans
            // (it used to land past the end again and count only one of them).
            AddLoops(std::floor(double(time) / double(length)));
            SetTime(std::fmod(time, length));
        }
        return;
    }
    AddLoops(1.0);
    if (pingPong)
    {
        reverse = true;
        SetTime(std::max(0.0f, length - (time - length)));
        return;
    }
    playing = false;
}

// The time has gone before the first key.
void cAnimTrack::EndBackward()
{
    float first = keyCount > 0 ? keys[0].time : 0.0f;
    float length = GetLength();
    AddLoops(1.0);
    if (loop && pingPong)
    {
        reverse = false;
        SetTime(std::min(length, first - time));
        return;
    }
    if (loop)
    {
        float under = first - time;
        SetTime(length > 0.0f ? length - std::fmod(under, length) : 0.0f);
        return;
    }
    if (pingPong)
    {
        reverse = false;
    }
    playing = false;
}

void cAnimTrack::Advance(float frameTime)
{
    if (!playing)
    {
        return;
    }
    // A step that moves no time (the fixed steps after a frame's first) keeps the key and the
    // kept pose: the key already matches the time, whatever set it.
    const float delta = speed * frameTime;
    int last = keyCount - 1;
    if (!reverse)
    {
        if (delta != 0.0f)
        {
            time += delta;
            FindKey();
        }
        if (keyIndex >= last && time > GetLength())
        {
            EndForward();
        }
        return;
    }
    if (delta != 0.0f)
    {
        time -= delta;
        FindKey();
    }
    float first = last >= 0 ? keys[0].time : 0.0f;
    if (keyIndex == 0 && first > time)
    {
        EndBackward();
    }
}

// Time only grows between two walks of the key here, and a walk up from the key at the earlier
// time stops where the walks after each step would have. Only the end test reads the key; it is
// walked before that test whenever the time lies past the last key, the one case that test can
// pass. Any other move (backwards, reversed, not a number) takes the plain way, key walked first.
void cAnimTrack::AdvanceSteps(const cAnimStep* steps, int count, int slot)
{
    const float length = GetLength();
    const int last = keyCount - 1;
    bool keyBehind = false;
    for (int i = 0; i < count; ++i)
    {
        const cAnimStep& step = steps[i];
        if (step.speedSlot == slot && slot >= 0)
        {
            speed = step.speed;
        }
        if (!playing)
        {
            continue;
        }
        const float delta = speed * step.frameTime;
        if (!reverse && delta >= 0.0f)
        {
            if (delta != 0.0f)
            {
                time += delta;
                keyBehind = true;
            }
            if (time > length)
            {
                if (keyBehind)
                {
                    FindKey();
                    keyBehind = false;
                }
                if (keyIndex >= last)
                {
                    EndForward();
                }
            }
            continue;
        }
        if (keyBehind)
        {
            FindKey();
            keyBehind = false;
        }
        Advance(step.frameTime);
    }
    if (keyBehind)
    {
        FindKey();
    }
}

// ---- Pose --------------------------------------------------------------------------------

cVector cAnimTrack::GetRotation()
{
    if (keyCount > 0 && !rotationFresh)
    {
        rotationNow = Interpolate(keys, keyCount, keyIndex, &cAnimKey::rotation, time);
        rotationFresh = true;
    }
    return rotationNow;
}

cVector cAnimTrack::GetPosition()
{
    if (keyCount > 0 && !positionFresh)
    {
        positionNow = Interpolate(keys, keyCount, keyIndex, &cAnimKey::position, time);
        positionFresh = true;
    }
    return positionNow;
}

const cMatrix& cAnimTrack::GetMatrix()
{
    if (matrixFresh && keyCount > 0)
    {
        return matrix;
    }
    matrixFresh = true;
    cVector rotation = GetRotation();
    matrix.SetIdentity();
    matrix.SetRotation(rotation.x, rotation.y, rotation.z);
    matrix.SetTranslation(GetPosition());
    return matrix;
}
