/*
 * Judges names against a whitelist of bytes and reports the ones it turns down. CheckGameName
 * leaves the verdict to IsGameNameAllowed, which passes the whole name, or each piece between
 * slashes, to IsComponentAllowed. Only a refusal builds the message text. Nothing is kept between
 * calls, so they may come in any order.
 */
#include "game/entities/GameNames.h"

#include <cstring>
#include <string>

#include "engine/core/cConsole.h"
#include "engine/core/cModule.h"

namespace
{
// Compares with ASCII ranges directly, so the locale has no say and a byte from 0x80 up fails
// whether char is signed or not.
bool IsPlainByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

// One component: not empty, not ".", no "..", plain bytes only.
bool IsComponentAllowed(const char* begin, const char* end)
{
    if (begin == end)
    {
        return false;
    }
    if (end - begin == 1 && *begin == '.')
    {
        return false;
    }
    for (const char* c = begin; c != end; ++c)
    {
        if (!IsPlainByte(*c))
        {
            return false;
        }
        // The test against end keeps the look-ahead inside the component: "a..b" fails at its
        // first dot, while "a.b" and "a." pass.
        if (*c == '.' && c + 1 != end && c[1] == '.')
        {
            return false;
        }
    }
    return true;
}

cString Printable(const cString& name)
{
    std::string shown = name.GetText();
    for (char& c : shown)
    {
        // Without the cast, a signed char from 0x80 up would be negative, count as below 0x20 and
        // be shown as "?".
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
        {
            c = '?';
        }
    }
    return cString(shown.c_str());
}
}  // namespace

bool IsGameNameAllowed(const char* name, eGameName kind)
{
    if (name == nullptr)
    {
        return false;
    }
    const char* begin = name;
    const char* end = name + std::strlen(name);
    if (kind == eGameName::kFile)
    {
        return IsComponentAllowed(begin, end);
    }
    // Every "/" separates two components, so a leading, trailing or doubled one fails.
    const char* start = begin;
    for (const char* c = begin;; ++c)
    {
        // The end closes the last component just as a slash does: for "a/" start already equals
        // end there, and the empty piece is refused.
        if (c == end || *c == '/')
        {
            if (!IsComponentAllowed(start, c))
            {
                return false;
            }
            if (c == end)
            {
                return true;
            }
            start = c + 1;
        }
    }
}

bool CheckGameName(const cString& name, eGameName kind, const char* what, const cModule* reporter)
{
    if (IsGameNameAllowed(name.GetText(), kind))
    {
        return true;
    }
    cString text = cString("Cannot use ") + what + " name '" + Printable(name) + "'. Name not allowed.";
    if (reporter != nullptr)
    {
        reporter->Log(text, 2);
    }
    else
    {
        Log(text, 2, "", "");
    }
    return false;
}
