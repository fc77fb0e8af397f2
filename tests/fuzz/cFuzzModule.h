#pragma once
// A module for scripts to play with: numeric and string properties, and
// commands that change the module tree under the running script as engine
// modules do (make a child, delete itself or a child, rename, join and leave
// groups, save, sort, lock a property). Every module made here is listed, so
// the harness deletes what the script left, and the number of modules is
// capped so that a script cannot fill the memory.
#include <algorithm>
#include <vector>

#include "engine/core/cInterpreter.h"
#include "engine/core/cModule.h"

class cFuzzModule : public cModule
{
public:
    enum
    {
        kSpawn = 1,
        kDie = 2,
        kKill = 3,
        kRename = 4,
        kGroup = 5,
        kUngroup = 6,
        kSave = 7,
        kSort = 8,
        kLock = 9,
        kEcho = 10,
    };
    static constexpr size_t kMaxModules = 256;

    cFuzzModule(const cString& moduleName, const cString& moduleTag, cModule* parentModule)
    {
        SetTag(moduleTag);
        SetName(moduleName);
        cInterpreter* interpreter = cInterpreter::Get();
        if (interpreter != nullptr && !interpreter->HasCommands(GetTag()))
        {
            interpreter->AddCommand(this, kSpawn, "spawn Child");
            interpreter->AddCommand(this, kDie, "die");
            interpreter->AddCommand(this, kKill, "kill null");
            interpreter->AddCommand(this, kRename, "rename null");
            interpreter->AddCommand(this, kGroup, "group Units");
            interpreter->AddCommand(this, kUngroup, "ungroup Units");
            interpreter->AddCommand(this, kSave, "save 1");
            interpreter->AddCommand(this, kSort, "sort");
            interpreter->AddCommand(this, kLock, "lock null");
            interpreter->AddCommand(this, kEcho, "echo null 0 0");
            interpreter->AddConstant(this, 1, "ON");
            interpreter->AddConstant(this, 0, "OFF");
            interpreter->AddConstant(this, -1, "NONE");
        }
        RegisterProperty("Position", 1, 0.0f, 3);
        RegisterProperty("Speed", 2, 5.0f, 2);
        RegisterStringProperty("Title", 3, "none", 1);
        if (parentModule != nullptr)
        {
            AddToParent(parentModule);
        }
        Live().push_back(this);
    }
    ~cFuzzModule() override
    {
        std::vector<cFuzzModule*>& live = Live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }

    // Every cFuzzModule not yet deleted.
    static std::vector<cFuzzModule*>& Live()
    {
        static std::vector<cFuzzModule*> live;
        return live;
    }
    static void DeleteAll()
    {
        while (!Live().empty())
        {
            delete Live().back();
        }
    }

    void ExecuteCommand(const cCommand& command) override
    {
        const cString& first = command.GetArg(0).GetText();
        switch (command.GetId())
        {
        case kSpawn:
            if (Live().size() < kMaxModules)
            {
                QNEW cFuzzModule(first, GetTag(), this);
            }
            break;
        case kDie:
            delete this;  // the interpreter must forget the module it is running in
            break;
        case kKill:
            if (auto* child = dynamic_cast<cFuzzModule*>(FindChild(first)))
            {
                delete child;
            }
            break;
        case kRename:
            SetName(first);
            break;
        case kGroup:
            AddToGroup(first);
            break;
        case kUngroup:
            RemoveFromGroup(first);
            break;
        case kSave:
            saved = Save("  ", command.GetArg(0).GetBool());
            break;
        case kSort:
            SortChildren();
            break;
        case kLock:
            LockProperty(first);
            break;
        case kEcho:
            Log(first + cString::FromInt(command.GetArg(1).GetInt(), command.GetArg(2).GetInt() % 300) +
                    cString::FromFloat(command.GetArg(1).GetFloat(), command.GetArg(2).GetInt() % 300,
                                       command.GetArg(2).GetInt() % 300),
                1);
            break;
        default:
            break;
        }
    }

    void UpdateProperty(cProperty& property) override
    {
        if (property.GetId() == 1)
        {
            property.SetValue(0, float(GetChildCount()));
            return;
        }
        if (property.GetId() >= 2)
        {
            return;  // the stored values are the state
        }
        cModule::UpdateProperty(property);
    }
    void CommitProperty(cProperty& property) override
    {
        if (property.GetId() >= 1)
        {
            return;
        }
        cModule::CommitProperty(property);
    }

    cString saved;
};
