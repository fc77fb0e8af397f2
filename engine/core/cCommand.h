#pragma once
// One command line cut into words: the command name, its arguments and the
// class tag and id under which the command is known. The same record is a line
// about to run, a registered prototype holding a command's default arguments,
// and a named constant (its value in the id). Parse is the whole lexical layer
// of the script language: words end at blanks, commas and TABs; a text in
// double or single quotes is one word and closes only at its own kind of quote;
// a quoted empty text after the name is one empty argument. There are no escapes
// and no comments. Argument access past the end gives an empty argument.
#include "engine/core/cCommandArg.h"
#include "source/base/cArray.h"
#include "source/base/cSearchable.h"

class cCommand : public cSearchable
{
public:
    cCommand() = default;
    ~cCommand() override;
    cCommand(const cCommand&) = delete;
    cCommand& operator=(const cCommand&) = delete;

    // Resets the command and fills it from the line; tag, id and flag are stored as given.
    void Parse(const cString& line, const cString& newTag, int newId, bool isSystem);
    void Parse(const char* line, int length, const cString& newTag, int newId, bool isSystem);
    // Takes the prototype's flag, name, tag and id and appends its arguments
    // from this command's count on; arguments given on the line win.
    void ApplyDefaults(const cCommand& prototype);

    // The line had no word.
    bool IsEmpty() const { return name.Equals(kNoName); }
    bool IsSystem() const { return system; }
    int GetId() const { return id; }
    const cString& GetTag() const { return tag; }
    // The command name (the registry key is GetKey).
    const cString& GetName() const { return name; }
    const cString& GetKey() const { return cSearchable::GetName(); }

    int GetArgCount() const { return argumentCount; }
    // An empty argument (text "", values 0) past the end.
    const cCommandArg& GetArg(int index) const;
    cCommandArg* GetMutableArg(int index);
    cCommandArg* AddArg(const cString& text);
    // Deletes every argument.
    void ClearArgs();

    void SetTag(const cString& newTag) { tag.Assign(newTag); }
    void SetId(int newId) { id = newId; }

    static constexpr const char* kNoName = "<NULL>";

private:
    cCommandArg* AppendArg(const char* text, int length);
    void SetNameFrom(const char* text, int length);

    bool system = false;
    int32_t id = 0;
    cString tag;
    cString name;
    // Argument objects are kept for reuse between parses: the first argumentCount are in use.
    cArray<cCommandArg*> arguments;
    int argumentCount = 0;
};
