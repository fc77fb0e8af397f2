#pragma once
// The keyframes of one bone for one animation slot, and the state of their playback. Keys stay
// sorted by ascending time, never two at one time; between two keys the pose is a plain linear
// blend of the Euler angles and of the position (no wrap at a full turn, no spherical blend).
// Advance moves the time by speed x frame time and handles the ends: a looping track wraps, a
// ping-pong track turns round, any other track stops; every end passed is counted. The wrap and
// bounce rules take the first key to lie at 0 s, as every exported animation does.
// A track without keys has no pose of its own: its bone keeps the matrix it has, and it takes
// part in playback as a track of length 0.
// The keys are the track's own, or a read-only block shared with every object that loaded the
// same compiled file (cAnimKeyCache); a change to shared keys makes the track a copy of its own.
#include "source/base/cArray.h"
#include "source/base/cMatrix.h"
#include "source/base/cTracked.h"
#include "source/base/cVector.h"

#include <cstdint>
#include <memory>
#include <type_traits>

class cAnimKeyBlock;

// One key; also the record of compiled animation files, 28 bytes, little-endian floats.
struct cAnimKey
{
    float time;        // seconds from the start of the animation
    cVector rotation;  // Euler x, y, z in radians, as cMatrix::SetRotation takes them
    cVector position;
};
static_assert(sizeof(cAnimKey) == 28 && std::is_trivially_copyable_v<cAnimKey>);

// Every key's time divided by the divisor (positive) and its position scaled, in place; a key
// that the division brings onto its predecessor's time, or beyond the float range, is dropped.
// Returns the keys kept.
int RescaleKeys(cAnimKey* keys, int count, float timeDivisor, float positionScale);

// One fixed step of a skeleton's playback, as an animated object keeps the steps its bones owe:
// the step's frame time and the speed given just before it.
struct cAnimStep
{
    float frameTime;
    int32_t speedSlot;  // -1: none given
    float speed;
};

class cAnimTrack
{
public:
    QORRIN_TRACKED_NEW

    cAnimTrack() = default;
    cAnimTrack(const cAnimTrack&) = delete;
    cAnimTrack& operator=(const cAnimTrack&) = delete;

    // The key at that time gets the rotation (or position); a new key is inserted in order when
    // none has that time. A new key's other half is the track's pose at that time, so a key made
    // by one line of a file does not pull the other half to zero before its partner line comes.
    void SetRotationKey(float atTime, const cVector& rotation);
    void SetPositionKey(float atTime, const cVector& position);
    void ClearKeys();
    // Replaces every key with count records of 28 bytes (any alignment); times must ascend (the
    // compiled reader checks them).
    void SetKeys(const void* records, int count);
    // Replaces every key with those of one track of a shared block (already rescaled).
    void ShareKeys(const std::shared_ptr<const cAnimKeyBlock>& block, int track);
    bool HasSharedKeys() const { return sharedKeys != nullptr; }
    int GetKeyCount() const { return keyCount; }
    bool HasKeys() const { return keyCount > 0; }
    const cAnimKey& GetKey(int index) const { return keys[index]; }
    // Every key's time divided by the divisor (positive) and its position scaled.
    void Rescale(float timeDivisor, float positionScale);
    // The last key's time; 0 without keys.
    float GetLength() const;

    // Nothing when t is the time already.
    void SetTime(float t);
    // Forwards from t with the loop count reset.
    void Play(float t);
    void Advance(float frameTime);
    // Each step in turn: the speed it gives when it names this slot, then Advance. What the
    // calls one by one would leave, but a run of forward moves walks the key once, at its end or
    // before an end of the track, instead of after every step.
    void AdvanceSteps(const cAnimStep* steps, int count, int slot);
    void Stop() { playing = false; }
    // The playback put back as a save kept it, the keys as they are: time, speed, loops passed,
    // direction and whether it plays.
    void RestorePlayback(float t, float factor, int loops, bool isPlaying, bool isReversed);

    // The pose at the current time, also kept as the last result; without keys the last result.
    // A pose asked again before the time or the keys change is the one kept, not sampled anew.
    cVector GetRotation();
    cVector GetPosition();
    // Identity with the rotation and the translation row of the current pose.
    const cMatrix& GetMatrix();

    void SetLoop(bool on) { loop = on; }
    bool IsLooping() const { return loop; }
    void SetSpeed(float factor) { speed = factor; }
    float GetSpeed() const { return speed; }
    bool IsPlaying() const { return playing; }
    bool IsReversed() const { return reverse; }
    float GetTime() const { return time; }
    int GetLoopCount() const { return loopCount; }
    // The key at or before the time: keys[i].time <= time < keys[i + 1].time.
    int GetKeyIndex() const { return keyIndex; }

private:
    // Walks keyIndex from where it was, so small steps cost a comparison or two; the kept pose
    // is stale from then on.
    void FindKey();
    void ForgetPose() { rotationFresh = positionFresh = matrixFresh = false; }
    // Shared keys become the track's own copy, to be changed.
    void OwnKeys();
    // The view after the own keys changed.
    void ViewOwnKeys()
    {
        keys = ownKeys.GetData();
        keyCount = ownKeys.GetCount();
    }
    // Index of the first key whose time is not below t (the count when none).
    int FindInsertIndex(float t) const;
    // The pose half at any time, without touching the playback state.
    cVector SampleRotation(float t) const;
    cVector SamplePosition(float t) const;
    void AddLoops(double loops);
    void EndForward();
    void EndBackward();

    // What every step reads comes first, on the object's first cache line: the keys, own or
    // shared, as a view.
    const cAnimKey* keys = nullptr;
    int32_t keyCount = 0;
    float time = 0.0f;
    float speed = 1.0f;
    int32_t keyIndex = 0;
    bool loop = false;
    bool pingPong = false;  // no operation sets it; the end rules still honour it
    bool reverse = false;
    bool playing = false;
    // The kept results are those of the current time and keys.
    bool rotationFresh = false;
    bool positionFresh = false;
    bool matrixFresh = false;
    int32_t loopCount = 0;
    cVector rotationNow;
    cVector positionNow;
    cMatrix matrix;
    cArray<cAnimKey> ownKeys;
    std::shared_ptr<const cAnimKeyBlock> sharedKeys;
};
