#include "engine/core/cCommand.h"

#include <cstring>

namespace
{
const cCommandArg kEmptyArgument;

bool IsSeparator(char c)
{
    return c == ' ' || c == ',' || c == '\t';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// The bytes of a word being built: most words are copied straight from the
// line, but a quote inside a word drops out of it, so words are gathered here.
struct cWordBuffer
{
    char small[256];
    char* bytes = small;
    int length = 0;

    explicit cWordBuffer(int lineLength)
    {
        if (lineLength > int(sizeof(small)))
        {
            bytes = static_cast<char*>(QALLOC(size_t(lineLength)));
        }
    }
    ~cWordBuffer()
    {
        if (bytes != small)
        {
            MemFree(bytes);
        }
    }
    cWordBuffer(const cWordBuffer&) = delete;
    cWordBuffer& operator=(const cWordBuffer&) = delete;
};
}  // namespace

cCommand::~cCommand()
{
    ClearArgs();
}

void cCommand::ClearArgs()
{
    for (cCommandArg* argument : arguments)
    {
        delete argument;
    }
    arguments.SetCount(0);
    argumentCount = 0;
}

const cCommandArg& cCommand::GetArg(int index) const
{
    if (index < 0 || index >= argumentCount)
    {
        return kEmptyArgument;
    }
    return *arguments.Get(index);
}

cCommandArg* cCommand::GetMutableArg(int index)
{
    if (index < 0 || index >= argumentCount)
    {
        return nullptr;
    }
    return arguments.Get(index);
}

cCommandArg* cCommand::AppendArg(const char* text, int length)
{
    if (argumentCount == arguments.GetCount())
    {
        arguments.Add(QNEW cCommandArg());
    }
    cCommandArg* argument = arguments.Get(argumentCount++);
    argument->SetText(text, length);
    return argument;
}

cCommandArg* cCommand::AddArg(const cString& text)
{
    return AppendArg(text.GetText(), text.GetStoredLength());
}

void cCommand::SetNameFrom(const char* text, int length)
{
    if (length == name.GetStoredLength() && std::memcmp(name.GetText(), text, size_t(length)) == 0)
    {
        return;
    }
    name.SetLength(length);
    std::memcpy(name.GetBuffer(), text, size_t(length));
}

void cCommand::Parse(const cString& line, const cString& newTag, int newId, bool isSystem)
{
    Parse(line.GetText(), line.GetStoredLength(), newTag, newId, isSystem);
}

void cCommand::Parse(const char* line, int length, const cString& newTag, int newId, bool isSystem)
{
    system = isSystem;
    id = newId;
    if (!tag.Equals(newTag))
    {
        tag.Assign(newTag);
    }
    // Argument objects stay for the next parse; their texts are overwritten.
    argumentCount = 0;
    bool haveName = false;

    cWordBuffer word(length);
    char openQuote = 0;    // the kind of quote that opened the text we are in, 0 outside
    // Mended: an empty quoted text after the name is kept as an argument, so an empty
    // text property saved as "" reads back empty instead of as the default "0".
    bool quoted = false;   // the current word had a quoted text
    auto endWord = [&]() {
        if (word.length > 0 || (quoted && haveName))
        {
            if (!haveName)
            {
                SetNameFrom(word.bytes, word.length);
                haveName = true;
            }
            else
            {
                AppendArg(word.bytes, word.length);
            }
        }
        word.length = 0;
        quoted = false;
    };

    for (int position = 0; position < length; ++position)
    {
        char c = line[position];
        if (openQuote != 0)
        {
            // Only the kind of quote that opened the text closes it: "it's" stays one word.
            if (c == openQuote)
            {
                openQuote = 0;
                endWord();
            }
            else
            {
                word.bytes[word.length++] = c;
            }
        }
        else if (IsSeparator(c))
        {
            endWord();
        }
        else if (IsQuote(c))
        {
            openQuote = c;
            quoted = true;
        }
        else
        {
            word.bytes[word.length++] = c;
        }
    }
    endWord();
    if (!haveName)
    {
        SetNameFrom(kNoName, int(std::strlen(kNoName)));
    }
}

void cCommand::ApplyDefaults(const cCommand& prototype)
{
    system = prototype.system;
    id = prototype.id;
    if (!name.Equals(prototype.name))
    {
        name.Assign(prototype.name);
    }
    if (!tag.Equals(prototype.tag))
    {
        tag.Assign(prototype.tag);
    }
    for (int index = argumentCount; index < prototype.argumentCount; ++index)
    {
        const cString& text = prototype.arguments.Get(index)->GetText();
        AppendArg(text.GetText(), text.GetStoredLength());
    }
}
