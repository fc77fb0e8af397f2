#include "game/entities/ceStatic.h"

#include "engine/graphics/cAnimatedObject.h"

ceStatic::ceStatic()
{
    SetTag("STATIC");
    RegisterCommands();
    RegisterStringProperty("Model", kModel, "", 0);
}

void ceStatic::UpdateProperty(cProperty& property)
{
    // Model keeps its text itself.
    if (property.GetId() == kModel)
    {
        return;
    }
    cBody::UpdateProperty(property);
}

void ceStatic::CommitProperty(cProperty& property)
{
    if (property.GetId() == kModel)
    {
        SetModel(property.GetText());
        return;
    }
    cBody::CommitProperty(property);
}

void ceStatic::Init()
{
    if (modelBody != nullptr)
    {
        return;
    }
    modelBody = QNEW cAnimatedObject();
    modelBody->SetNotSaveable();
    modelBody->SetMaterialByName("SYSTEM/lighted");
    modelBody->AddToParent(this);
}

cBody* ceStatic::Spawn(const cString& spawnName)
{
    ceStatic* spawned = QNEW ceStatic();
    spawned->SetName(spawnName);
    return spawned;
}

void ceStatic::SetModel(const cString& name)
{
    if (modelBody == nullptr)
    {
        return;
    }
    // Loading adds to what the body holds, so the old model goes first.
    modelBody->Clear();
    if (name.IsEmpty() || name == "0")
    {
        return;
    }
    modelBody->LoadModel(1.0f, 0xFFFFFFFF, name);
    modelBody->SetMaterialByName("SYSTEM/lighted");
    // Loading marks the model saveable; the prop's Model property rebuilds it when read back.
    modelBody->SetNotSaveable();
}
