#include "engine/graphics/cAnimationLoader.h"

#include "engine/core/cCommand.h"
#include "engine/core/cFS_File.h"
#include "engine/core/cFileSystem.h"
#include "engine/graphics/LoaderBytes.h"
#include "engine/graphics/cAnimKeyCache.h"
#include "engine/graphics/cAnimTrack.h"
#include "engine/graphics/cAnimatedObject.h"
#include "engine/platform/cDiskFile.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr double kFramesPerSecond = 15.0;
constexpr int kKeyBytes = int(sizeof(cAnimKey));
constexpr int kShownErrors = 16;

float Seconds(float frame)
{
    return float(double(frame) / kFramesPerSecond);
}

// One track record of a compiled file, checked and waiting to be copied.
struct cTrackRecord
{
    const uint8_t* keys;
    int32_t count;
};
}  // namespace

cAnimationLoader::cAnimationLoader(cAnimatedObject& object, int slot, bool loop, float timeDivisor,
                                   const cString& name)
    : object(object), slot(slot), loop(loop), timeDivisor(timeDivisor), name(name)
{
}

void cAnimationLoader::Load()
{
    if (slot < 0 || slot >= cBone::kMaxSlots)
    {
        object.Log("Cannot load animation '" + name + "'. Slot " + cString::FromInt(slot) + " is not one of 0 to " +
                       cString::FromInt(cBone::kMaxSlots - 1) + ".",
                   3);
        return;
    }
    // Mended: without a model there is nothing to address; the text used to be compiled into an
    // empty file and deleted, and the animation was lost.
    if (object.parts.GetCount() == 0)
    {
        object.Log("Cannot load animation '" + name + "'. No model is loaded.", 3);
        return;
    }
    if (!(timeDivisor > 0.0f) || !std::isfinite(timeDivisor))
    {
        object.Log("Cannot divide the times of animation '" + name + "' by " + cString::FromFloat(timeDivisor, 1, 3) +
                       ". They are left as they are.",
                   3);
        timeDivisor = 1.0f;
    }
    // Mended: a load replaces what the slot held. A second text load used to add to the keys
    // and then divide and scale the earlier ones a second time.
    for (cBone* part : object.parts)
    {
        part->GetTrack(slot)->ClearKeys();
    }

    // As the model's loader: the shared images, and a text form through its own open.
    cFileSystem* files = cFileSystem::Get();
    const cString textName = "Models/" + name + ".qant";
    if (files != nullptr && files->ReadShared(textName)->exists)
    {
        cFS_File* text = files->Open(textName);
        cString textPath = text->GetPath();
        bool compilable = ParseText(text);
        files->Close(text);
        if (compilable && Compile(*files))
        {
            if (!cDiskFile::Delete(textPath.GetText()))
            {
                object.Log("Cannot delete '" + textPath + "'. The animation is compiled.", 3);
            }
            files->ForgetSharedImages();
        }
    }
    else
    {
        auto compiled = files != nullptr ? files->ReadShared("Models/" + name + ".qan") : nullptr;
        if (compiled != nullptr && compiled->exists)
        {
            ReadCompiled(*compiled);
        }
        else
        {
            object.Log("Cannot find animation '" + name + "'.", 3);
        }
    }
    PostLoad();
}

void cAnimationLoader::Error(int lineNumber, const cString& errorText, int& errors) const
{
    errors++;
    if (errors <= kShownErrors)
    {
        object.Log("Cannot read animation '" + name + "'. Line " + cString::FromInt(lineNumber) + ": " + errorText +
                       ".",
                   3);
    }
}

cBone* cAnimationLoader::FindTarget(const cCommand& line) const
{
    // The object first, then each child's subtree in child order.
    return dynamic_cast<cBone*>(object.FindDescendant(line.GetArg(0).GetText()));
}

bool cAnimationLoader::ParseText(const cFS_File* text)
{
    if (!text->IsLoaded())
    {
        object.Log("Cannot read animation '" + name + "'. The text form could not be read.", 3);
        return false;
    }
    int errors = 0;
    bool objectKeys = false;
    bool lineEndReported = false;
    cBone* target = nullptr;
    cCommand command;
    cTextLines lines(text->GetData(), text->GetSize());
    const char* line = nullptr;
    int length = 0;
    while (lines.Next(line, length))
    {
        if (lines.EndedInLfAlone() && !lineEndReported)
        {
            Error(lines.GetNumber(), "the line ends in LF alone; lines end in CR LF", errors);
            lineEndReported = true;
        }
        if (length == 0 || line[0] != '*')
        {
            continue;  // rows carry nothing here
        }
        command.Parse(line, length, "", 0, false);
        const cString& keyword = command.GetName();
        if (IsPartKeyword(keyword) || keyword.Equals("*MESH"))
        {
            target = FindTarget(command);
            if (target == nullptr)
            {
                // Its keys could not be compiled into the file, so the text stays.
                Error(lines.GetNumber(), "the model has no part '" + command.GetArg(0).GetText() + "'", errors);
            }
            continue;
        }
        bool position = keyword.Equals("*LOCALPOS");
        if (!position && !keyword.Equals("*LOCALROT"))
        {
            continue;
        }
        if (target == nullptr)
        {
            continue;
        }
        if (command.GetArgCount() < 4)
        {
            Error(lines.GetNumber(),
                  "'" + keyword + "' has " + cString::FromInt(command.GetArgCount()) + " numbers of 4", errors);
            continue;
        }
        float frame = command.GetArg(0).GetFloat();
        float x = command.GetArg(1).GetFloat();
        float y = command.GetArg(2).GetFloat();
        float z = command.GetArg(3).GetFloat();
        // Mended: a number beyond the float range (or "nan") is refused. A key at an infinite time
        // was compiled into a file the compiled reader refuses, and the text was deleted.
        if (!std::isfinite(frame) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        {
            Error(lines.GetNumber(), "'" + keyword + "' has a number that is not finite", errors);
            continue;
        }
        float time = Seconds(frame);
        cAnimTrack* track = target->GetTrack(slot);
        if (position)
        {
            track->SetPositionKey(time, ExporterPosition(x, y, z));
            track->SetLoop(loop);
        }
        else
        {
            track->SetRotationKey(time, ExporterRotation(x, y, z));
        }
        if (target == &object && !objectKeys)
        {
            // The compiled form holds the parts' tracks only; compiling would lose these keys.
            object.Log("Cannot compile animation '" + name + "'. It moves the object itself; the text form is kept.",
                       3);
            objectKeys = true;
        }
    }
    if (errors > 0)
    {
        object.Log("Cannot compile animation '" + name + "'. The text form has errors; it is kept.", 3);
    }
    return errors == 0 && !objectKeys;
}

bool cAnimationLoader::Compile(cFileSystem& files)
{
    cByteWriter out;
    out.WriteInt(object.parts.GetCount());
    for (cBone* part : object.parts)
    {
        cAnimTrack* track = part->GetTrack(slot);
        out.WriteInt(track->GetKeyCount());
        for (int i = 0; i < track->GetKeyCount(); ++i)
        {
            out.Write(&track->GetKey(i), kKeyBytes);
        }
    }
    const bool written = files.Rewrite("Models/" + name + ".qan", out.GetData(), out.GetSize());
    if (!written)
    {
        object.Log("Cannot compile animation '" + name + "'. Writing 'Models/" + name +
                       ".qan' failed; the text form is kept.",
                   3);
    }
    return written;
}

void cAnimationLoader::ReadCompiled(const cFileSystem::cSharedImage& file)
{
    cByteReader bytes(file.GetData(), file.loaded ? file.GetSize() : 0);
    int partCount = object.parts.GetCount();
    int32_t recordCount = 0;
    cString damage;
    cArray<cTrackRecord> records;
    if (!bytes.ReadInt(recordCount) || recordCount < 0)
    {
        damage = "it has no part count";
    }
    // Records past the model's parts are not read.
    for (int i = 0; damage.IsEmpty() && i < recordCount && i < partCount; ++i)
    {
        cTrackRecord record{nullptr, 0};
        if (!bytes.ReadInt(record.count) || !bytes.HasRoomFor(record.count, kKeyBytes))
        {
            damage = "track " + cString::FromInt(i) + " is cut short";
            break;
        }
        record.keys = bytes.Take(int64_t(record.count) * kKeyBytes);
        float previous = 0.0f;
        for (int k = 0; k < record.count; ++k)
        {
            float time;
            std::memcpy(&time, record.keys + k * kKeyBytes, 4);
            if (!std::isfinite(time) || (k > 0 && !(time > previous)))
            {
                damage = "the times of track " + cString::FromInt(i) + " do not ascend";
                break;
            }
            previous = time;
        }
        records.Add(record);
    }
    if (!damage.IsEmpty())
    {
        object.Log("Cannot read animation '" + name + "'. The compiled file is damaged: " + damage + ".", 3);
        return;
    }
    if (recordCount != partCount)
    {
        object.Log("Animation '" + name + "' was made for " + cString::FromInt(recordCount) +
                       " parts; the model has " + cString::FromInt(partCount) + ".",
                   3);
    }
    // Every object of this model shares one block of the file's keys, divided and scaled.
    cArray<const uint8_t*> keys;
    cArray<int32_t> counts;
    for (const cTrackRecord& record : records)
    {
        keys.Add(record.keys);
        counts.Add(record.count);
    }
    std::shared_ptr<const cAnimKeyBlock> block =
        cAnimKeyCache::Get().Find(name, partCount, timeDivisor, object.scale,
                                  reinterpret_cast<const uint8_t*>(file.GetData()), file.GetSize(),
                                  keys.GetData(), counts.GetData(), records.GetCount());
    for (int i = 0; i < records.GetCount(); ++i)
    {
        object.parts[i]->GetTrack(slot)->ShareKeys(block, i);
    }
}

// Mended: every part's track loops as asked after either form; after a text load only the
// tracks with a "*LOCALPOS" line used to, so some parts stopped while the rest went round.
void cAnimationLoader::PostLoad()
{
    for (cBone* part : object.parts)
    {
        cAnimTrack* track = part->GetTrack(slot);
        if (!track->HasSharedKeys())
        {
            track->Rescale(timeDivisor, object.scale);  // shared keys come rescaled
        }
        track->SetLoop(loop);
    }
}
