#pragma once
// Fuzz harness of the animation readers, in one of two forms, on a small rig
// (the object "rig" with the bones Hip and Knee, the skinned mesh Body and the
// plain mesh Hat) compiled from its text and loaded once for the harness's
// life, since loading it was a large part of an input's time. The input's
// first byte picks the slot (byte mod 4 of kSlots, the last outside the
// table), whether the tracks loop (bit 2) and the time divisor (bits 3 and 4
// of kDivisors); the rest is "Data/Models/fuzz.qant" (text) or
// "Data/Models/fuzz.qan" (compiled). After the load every track's keys
// ascend; a text that compiles must give, read back from the compiled file
// into another slot, the same keys. Then the animation plays and cross-fades
// through frames of odd lengths, placing and skinning the rig each time.
// Afterwards the rig loses its animations and takes its loaded pose again,
// and must then be, to the bit, the rig the first input found.
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "tests/fuzz/cFuzzGraphics.h"
#include "tests/fuzz/cModelFuzz.h"

class cAnimationFuzz
{
public:
    enum class eForm
    {
        Text,
        Compiled,
    };
    static constexpr int kSlots[4] = {0, 3, 255, 256};
    static constexpr float kDivisors[4] = {1.0f, 2.0f, 0.5f, 0.0f};
    static constexpr const char* kTextFile = "Data/Models/fuzz.qant";
    static constexpr const char* kCompiledFile = "Data/Models/fuzz.qan";

    explicit cAnimationFuzz(eForm form) : form(form)
    {
        engine.Prepare([&] {
            cFuzzFolder::Remove("Data/Models/rig.q3d");
            cFuzzFolder::Write("Data/Models/rig.q3dt", RigText());
            rig.LoadModel(1.0f, 0xFFFFFFFFu, "rig");
            QORRIN_FUZZ_CHECK(rig.GetPartCount() == 4 && !cFuzzFolder::Exists("Data/Models/rig.q3dt"),
                              "the rig does not compile");
            loadedPoses.push_back(rig.GetLocalMatrix());
            for (int index = 0; index < rig.GetPartCount(); ++index)
            {
                loadedPoses.push_back(rig.GetPart(index)->GetLocalMatrix());
            }
            loaded = Describe(rig);
        });
    }

    // The rig as the exporter writes it.
    static std::string RigText()
    {
        const char* const lines[] = {
            "*BONE Hip", "*PARENT Scene_Root", "*NEUTRALPOS 0 1 0",
            "*BONE Knee", "*PARENT Hip", "*NEUTRALPOS 0 -0.5 0",
            "*MESH Body", "*PARENT Scene_Root", "*VERTICES 3", "0 0 0", "0 1 0", "1 1 0",
            "*INDICES 1", "0 1 2", "*TEXTURE Textures/skin.tga", "*DEFORMERS", "Hip", "Knee",
            "*WEIGHTS", "1 0", "0.5 0.5", "0 1",
            "*MESH Hat", "*PARENT Knee", "*VERTICES 3", "0 0 0", "0 0 1", "1 0 1", "*INDICES 1", "0 2 1",
        };
        std::string text;
        for (const char* line : lines)
        {
            text += std::string(line) + "\r\n";
        }
        return text;
    }

    void Run(const uint8_t* data, size_t size)
    {
        if (size == 0)
        {
            return;
        }
        int slot = kSlots[data[0] % 4];
        bool loop = (data[0] & 4) != 0;
        float divisor = kDivisors[(data[0] >> 3) % 4];
        std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
        engine.Run([&] {
            Exercise(slot, loop, divisor, file);
            Reset();
            std::string now = Describe(rig);
            QORRIN_FUZZ_CHECK(now == loaded, "the next input finds another rig: " + cModelFuzz::Difference(loaded, now));
        });
    }

    // Everything the next input could tell apart: the model as loaded, and each bone's tracks,
    // playback and placement.
    static std::string Describe(cAnimatedObject& object)
    {
        std::string out = cModelFuzz::Describe(object);
        for (int index = -1; index < object.GetPartCount(); ++index)
        {
            cBone* bone = index < 0 ? &object : object.GetPart(index);
            cBone::cPlayback playback;
            bone->GetPlayback(playback);
            out += std::string(bone->GetName().GetText()) + " tracks " + std::to_string(bone->GetTrackCount()) +
                   " playing " + std::to_string(playback.current) + " " + std::to_string(playback.blendTarget) +
                   " " + std::to_string(playback.blendTime) + " " + std::to_string(playback.blendElapsed) + " " +
                   std::to_string(playback.tracks.GetCount());
            cModelFuzz::Append(out, bone->GetLocalMatrix().m, sizeof(cMatrix::m));
            cModelFuzz::Append(out, bone->GetBoneMatrix().m, sizeof(cMatrix::m));
            cModelFuzz::Append(out, bone->GetInverseBindMatrix().m, sizeof(cMatrix::m));
            cModelFuzz::Append(out, bone->GetWorldMatrix().m, sizeof(cMatrix::m));
            out += '\n';
        }
        return out;
    }

private:
    // One input on the kept rig; see the top of the file.
    void Exercise(int slot, bool loop, float divisor, const std::string& file)
    {
        // Written in the run: a text that compiles is gone after it.
        cFuzzFolder::Remove(kTextFile);
        cFuzzFolder::Remove(kCompiledFile);
        cFuzzFolder::Write(form == eForm::Text ? kTextFile : kCompiledFile, file);
        cAnimatedObject& object = rig;
        object.LoadAnimation(slot, loop, divisor, "fuzz");
        bool inTable = slot < cBone::kMaxSlots;
        QORRIN_FUZZ_CHECK(inTable || object.GetPart(0)->GetTrackCount() == 0, "a slot outside the table made a track");
        if (!inTable)
        {
            return;
        }
        CheckTracks(object, slot);
        int other = (slot + 1) % cBone::kMaxSlots;
        if (form == eForm::Text && !cFuzzFolder::Exists(kTextFile))
        {
            QORRIN_FUZZ_CHECK(cFuzzFolder::Exists(kCompiledFile), "the text went without a compiled file");
            object.LoadAnimation(other, loop, divisor, "fuzz");
            for (int index = 0; index < object.GetPartCount(); ++index)
            {
                QORRIN_FUZZ_CHECK(Keys(object.GetPart(index)->GetTrack(slot)) ==
                                      Keys(object.GetPart(index)->GetTrack(other)),
                                  "the compiled file gives other keys to part " + std::to_string(index));
            }
        }
        Play(object, slot, other);
    }

    // The rig as loaded: no animation, every bone in its loaded pose, placed and skinned again.
    void Reset()
    {
        rig.ClearAnimations();
        rig.GetLocalMatrix() = loadedPoses[0];
        for (int index = 0; index < rig.GetPartCount(); ++index)
        {
            rig.GetPart(index)->GetLocalMatrix() = loadedPoses[size_t(index) + 1];
        }
        rig.UpdateTransform(cMatrix(), false);
        for (int index = 0; index < rig.GetPartCount(); ++index)
        {
            // An unmarked update skins nothing, and the bones now stand still.
            cSkin* mesh = cAnimatedObject::GetMesh(rig.GetPart(index));
            if (mesh != nullptr && mesh->IsSkinned())
            {
                mesh->Skin();
            }
        }
    }

    static std::string Keys(const cAnimTrack* track)
    {
        std::string keys;
        for (int index = 0; track != nullptr && index < track->GetKeyCount(); ++index)
        {
            keys.append(reinterpret_cast<const char*>(&track->GetKey(index)), sizeof(cAnimKey));
        }
        return keys;
    }

    static void CheckTracks(cAnimatedObject& object, int slot)
    {
        for (int index = 0; index < object.GetPartCount(); ++index)
        {
            cAnimTrack* track = object.GetPart(index)->FindTrack(slot);
            QORRIN_FUZZ_CHECK(track != nullptr, "a part without a track in the loaded slot");
            for (int key = 1; key < track->GetKeyCount(); ++key)
            {
                QORRIN_FUZZ_CHECK(track->GetKey(key).time > track->GetKey(key - 1).time,
                                  "the key times of part " + std::to_string(index) + " do not ascend");
            }
        }
    }

    static void Play(cAnimatedObject& object, int slot, int other)
    {
        const cMatrix identity;
        const float frames[] = {1.0f / 30.0f, 0.5f, 7.0f, 0.0f, 1.0f / 60.0f, 100.0f};
        object.SetAnimation(slot);
        for (float frame : frames)
        {
            object.Update(1.0f, frame);
            object.UpdateTransform(identity, true);
        }
        object.SetAnimationSpeed(slot, -2.0f);
        object.PlayAnimation(other, 0.25f);
        for (float frame : frames)
        {
            object.Update(1.0f, frame);
            object.UpdateTransform(identity, true);
        }
        object.GetLoopCount();
        object.GetAnimationTime();
        object.StopAnimation();
        object.UpdateTransform(identity, true);
    }

    eForm form;
    cFuzzGraphicsFolder folder;
    cFuzzGraphics engine;
    cAnimatedObject rig;  // made after the engine's mark and gone before its check
    std::vector<cMatrix> loadedPoses;  // the object's, then each part's
    std::string loaded;
};
