#pragma once
// A translated text held for per-frame code: the id is looked up in the text table once, and
// again only when the id changes, the text table changes (a language loads) or another
// interpreter takes over. An empty id gives an empty text, as cInterpreter::GetText does.
// Main thread.
#include <cstdint>

#include "engine/core/cInterpreter.h"
#include "source/base/cString.h"

class cTextHandle
{
public:
    cTextHandle() = default;
    explicit cTextHandle(const cString& textId) : id(textId) {}

    // The same id keeps the resolved text; another one resolves on the next Get.
    void SetId(const cString& textId)
    {
        if (textId != id)
        {
            id = textId;
            resolved = false;
        }
    }
    const cString& GetId() const { return id; }

    const cString& Get()
    {
        cInterpreter* interpreter = cInterpreter::Get();
        const uint64_t owner = interpreter != nullptr ? interpreter->GetSerial() : 0;
        const uint64_t table = interpreter != nullptr ? interpreter->GetTextSerial() : 0;
        if (!resolved || owner != ownerSerial || table != tableSerial)
        {
            text = cInterpreter::GetText(id);
            ownerSerial = owner;
            tableSerial = table;
            resolved = true;
        }
        return text;
    }

private:
    cString id;
    cString text;
    uint64_t ownerSerial = 0;
    uint64_t tableSerial = 0;
    bool resolved = false;
};
