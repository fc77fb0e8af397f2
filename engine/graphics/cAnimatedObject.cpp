#include "engine/graphics/cAnimatedObject.h"

#include "engine/graphics/cAnimationLoader.h"
#include "engine/graphics/cModelLoader.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cSkin.h"
#include "engine/platform/cFrameParts.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
constexpr const char* kSameAsBefore = "~";

void AppendBits(cString& out, float value)
{
    out += cString::Format(" %08x", std::bit_cast<uint32_t>(value));
}

void AppendPlayback(cString& out, const cBone::cPlayback& playback)
{
    out += cString::Format("%d %d", playback.current, playback.blendTarget);
    AppendBits(out, playback.blendTime);
    AppendBits(out, playback.blendElapsed);
    out += cString::Format(" %d", playback.tracks.GetCount());
    for (const cBone::cTrackPlayback& track : playback.tracks)
    {
        out += cString::Format(" %d", track.slot);
        AppendBits(out, track.time);
        AppendBits(out, track.speed);
        out += cString::Format(" %d %d", track.loopCount, (track.playing ? 1 : 0) | (track.reversed ? 2 : 0));
    }
}

bool SamePlayback(const cBone::cPlayback& a, const cBone::cPlayback& b)
{
    auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
    if (a.current != b.current || a.blendTarget != b.blendTarget || !same(a.blendTime, b.blendTime) ||
        !same(a.blendElapsed, b.blendElapsed) || a.tracks.GetCount() != b.tracks.GetCount())
    {
        return false;
    }
    for (int i = 0; i < a.tracks.GetCount(); ++i)
    {
        const cBone::cTrackPlayback& x = a.tracks[i];
        const cBone::cTrackPlayback& y = b.tracks[i];
        if (x.slot != y.slot || !same(x.time, y.time) || !same(x.speed, y.speed) || x.loopCount != y.loopCount ||
            x.playing != y.playing || x.reversed != y.reversed)
        {
            return false;
        }
    }
    return true;
}

// Reads the words of a playback text one at a time; any fault sticks.
class cPlaybackReader
{
public:
    explicit cPlaybackReader(const char* text) : at(text) {}

    bool Failed() const { return failed; }
    bool AtEnd()
    {
        SkipBlanks();
        return *at == '\0';
    }
    // The next word is "~" (taken).
    bool TakeSame()
    {
        SkipBlanks();
        if (at[0] == kSameAsBefore[0] && (at[1] == ' ' || at[1] == '\0'))
        {
            at++;
            return true;
        }
        return false;
    }
    int32_t Int(long low, long high)
    {
        SkipBlanks();
        char* end = nullptr;
        const long value = std::strtol(at, &end, 10);
        Check(end, value >= low && value <= high);
        return failed ? 0 : int32_t(value);
    }
    float Bits()
    {
        SkipBlanks();
        char* end = nullptr;
        const unsigned long value = std::strtoul(at, &end, 16);
        Check(end, end - at == 8);
        return failed ? 0.0f : std::bit_cast<float>(uint32_t(value));
    }

private:
    void SkipBlanks()
    {
        while (*at == ' ')
        {
            at++;
        }
    }
    void Check(char* end, bool fits)
    {
        if (end == at || !fits || (*end != ' ' && *end != '\0'))
        {
            failed = true;
            return;
        }
        at = end;
    }

    const char* at;
    bool failed = false;
};

bool ReadPlayback(cPlaybackReader& reader, cBone::cPlayback& playback)
{
    playback.current = reader.Int(-1, cBone::kMaxSlots - 1);
    playback.blendTarget = reader.Int(-1, cBone::kMaxSlots - 1);
    playback.blendTime = reader.Bits();
    playback.blendElapsed = reader.Bits();
    const int count = reader.Int(0, cBone::kMaxSlots);
    playback.tracks.SetCount(0);
    for (int i = 0; i < count && !reader.Failed(); ++i)
    {
        cBone::cTrackPlayback track;
        track.slot = reader.Int(0, cBone::kMaxSlots - 1);
        track.time = reader.Bits();
        track.speed = reader.Bits();
        track.loopCount = reader.Int(0, INT32_MAX);
        const int flags = reader.Int(0, 3);
        track.playing = (flags & 1) != 0;
        track.reversed = (flags & 2) != 0;
        playback.tracks.Add(track);
    }
    return !reader.Failed();
}
}  // namespace

cAnimatedObject::cAnimatedObject()
{
    SetTag("ANIMATEDOBJECT");
    SetNotSaveable();
    RegisterCommands();
}

cAnimatedObject::~cAnimatedObject()
{
    SetNotSaveable();
    DeleteChildren();
    parts.Free();
    pendingSkins.Free();
}

// Mended: every bone of the tree is placed before any mesh is skinned. Parts placed one subtree
// at a time skinned a mesh with the matrices of the frame before whenever one of its bones was
// reached after it (a bone below a later sibling, or below the mesh's own part).
void cAnimatedObject::UpdateTransform(const cMatrix& parentWorld, bool markForDrawing)
{
    const cFrameParts::cScope timed(cFrameParts::kAnimation);
    if (dead || hidden)
    {
        return;
    }
    for (int stage = 0; stage < 2; ++stage)
    {
        for (const cBone* part : parts)
        {
            part->PrefetchForTransform(stage);
        }
    }
    SettleLocalMatrix();
    CombineTransform(localMatrix, parentWorld, worldMatrix);
    pendingSkins.SetCount(0);
    const cMatrix rootSpace;  // the object's own bone matrix stays the identity
    UpdateChildTransforms(rootSpace, markForDrawing, pendingSkins);
    for (cSkin* skin : pendingSkins)
    {
        if (cBody* part = skin->GetOwner())
        {
            skin->UpdateTransform(part->GetWorldMatrix(), markForDrawing);
        }
    }
    if (active)
    {
        for (cModel* model : models)
        {
            model->UpdateTransform(worldMatrix, markForDrawing);
        }
    }
    if (!bindCaptured)
    {
        CaptureBindPose();
    }
}

void cAnimatedObject::Update(float step, float frameTime)
{
    const cFrameParts::cScope timed(cFrameParts::kAnimation);
    if (step == 0.0f && frameTime == 0.0f)
    {
        return;
    }
    for (int stage = 0; stage < 3; ++stage)
    {
        for (const cBone* part : parts)
        {
            part->PrefetchForUpdate(stage);
        }
    }
    cBone::Update(step, frameTime);
}

void cAnimatedObject::SetAnimationSpeed(int slot, float speed)
{
    for (int stage = 0; stage < 3; ++stage)
    {
        for (const cBone* part : parts)
        {
            part->PrefetchForSpeed(stage, slot);
        }
    }
    cBone::SetAnimationSpeed(slot, speed);
}

void cAnimatedObject::LoadModel(float newScale, uint32_t colour, const cString& name)
{
    ForgetSkinInterval();
    cModelLoader loader(*this, newScale, colour, name);
    loader.Load();
}

void cAnimatedObject::LoadAnimation(int slot, bool loop, float timeDivisor, const cString& name)
{
    cAnimationLoader loader(*this, slot, loop, timeDivisor, name);
    loader.Load();
}

cBone* cAnimatedObject::FindPart(const cString& name) const
{
    for (cBone* part : parts)
    {
        if (part->GetName().Equals(name))
        {
            return part;
        }
    }
    return nullptr;
}

cSkin* cAnimatedObject::GetMesh(const cBone* part)
{
    return part != nullptr && part->GetModelCount() > 0 ? part->GetModel(0)->AsSkin() : nullptr;
}

cString cAnimatedObject::GetPlaybackState() const
{
    cString out;
    cBone::cPlayback previous;
    cBone::cPlayback playback;
    for (int index = -1; index < parts.GetCount(); ++index)
    {
        const cBone* bone = index < 0 ? this : parts[index];
        bone->GetPlayback(playback);
        if (index >= 0)
        {
            out += ' ';
        }
        if (index >= 0 && SamePlayback(playback, previous))
        {
            out += kSameAsBefore;
            continue;
        }
        AppendPlayback(out, playback);
        std::swap(previous, playback);
    }
    return out;
}

bool cAnimatedObject::SetPlaybackState(const cString& text)
{
    // Read whole first, so that a damaged or foreign text changes nothing.
    const int boneCount = parts.GetCount() + 1;
    auto playbacks = std::make_unique<cBone::cPlayback[]>(size_t(boneCount));
    cPlaybackReader reader(text.GetText());
    for (int index = 0; index < boneCount; ++index)
    {
        if (index > 0 && reader.TakeSame())
        {
            playbacks[index].current = playbacks[index - 1].current;
            playbacks[index].blendTarget = playbacks[index - 1].blendTarget;
            playbacks[index].blendTime = playbacks[index - 1].blendTime;
            playbacks[index].blendElapsed = playbacks[index - 1].blendElapsed;
            for (const cBone::cTrackPlayback& track : playbacks[index - 1].tracks)
            {
                playbacks[index].tracks.Add(track);
            }
            continue;
        }
        if (!ReadPlayback(reader, playbacks[index]))
        {
            return false;
        }
    }
    if (!reader.AtEnd())
    {
        return false;  // more bones than this tree has
    }
    for (int index = 0; index < boneCount; ++index)
    {
        cBone::cPlayback& playback = playbacks[index];
        auto valid = [](float value) { return std::isfinite(value); };
        if (!valid(playback.blendTime) || !valid(playback.blendElapsed))
        {
            return false;
        }
        for (const cBone::cTrackPlayback& track : playback.tracks)
        {
            if (!valid(track.time) || !valid(track.speed))
            {
                return false;
            }
        }
    }
    for (int index = 0; index < boneCount; ++index)
    {
        cBone* bone = index == 0 ? this : parts[index - 1];
        bone->SetPlayback(playbacks[index]);
    }
    return true;
}

void cAnimatedObject::Clear()
{
    SetNotSaveable();
    DeleteChildren();
    parts.SetCount(0);
    ForgetSkinInterval();
}

void cAnimatedObject::SetColor(uint32_t colour)
{
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            mesh->SetColor(colour);
        }
    }
}

void cAnimatedObject::SetSkinInterval(int n)
{
    if (skinIntervalGiven && skinInterval == n)
    {
        return;
    }
    skinInterval = n;
    skinIntervalGiven = true;
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            mesh->SetSkinInterval(n);
        }
    }
}

void cAnimatedObject::ClearTextures()
{
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            for (int subset = 0; subset < mesh->GetSubsetCount(); ++subset)
            {
                mesh->SetSubsetTexture(subset, nullptr, 0);
            }
        }
    }
}

void cAnimatedObject::SetMaterial(cMaterial* material)
{
    for (cBone* part : parts)
    {
        if (cSkin* mesh = GetMesh(part))
        {
            mesh->SetMaterial(material);
        }
    }
}

void cAnimatedObject::SetMaterialByName(const cString& materialName)
{
    cResourceManager* resources = cResourceManager::Get();
    SetMaterial(resources != nullptr ? resources->GetMaterial(materialName, true) : nullptr);
}
