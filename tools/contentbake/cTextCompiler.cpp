/*
 * Compiles a UTF-8 source of "id, tab, text" lines into a table whose texts are bytes of character
 * cells. BakeAll drives it: it loads the character table into a map, compiles the source against
 * that map, flattens the result and writes it out. The first error stops the bake with a message
 * naming the file, and for a bad line its number. Writing comes last, so a source that fails to
 * compile leaves the output file untouched.
 */
#include "tools/contentbake/cTextCompiler.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "tools/fontbake/cDataWriter.h"

namespace
{
constexpr char32_t kLineBreak = 10;

// found tells an unreadable file from an empty one, since both give an empty string.
std::string ReadAll(const std::string& path, bool& found)
{
    std::ifstream in(path, std::ios::binary);
    found = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
    {
        // The file is read in binary, so a Windows line end leaves its carriage return here;
        // without this it would count as part of the text.
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Decodes one UTF-8 character at position; false for a malformed sequence.
bool DecodeUtf8(const std::string& text, size_t& position, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[position]);
    int extra = 0;
    if (lead < 0x80)
    {
        code = lead;
    }
    else if ((lead & 0xE0) == 0xC0)
    {
        code = lead & 0x1F, extra = 1;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        code = lead & 0x0F, extra = 2;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        code = lead & 0x07, extra = 3;
    }
    else
    {
        return false;
    }
    // The last continuation byte must lie inside the text: a two-byte lead as the final byte fails
    // here.
    if (extra > 0 && position + size_t(extra) >= text.size())
    {
        return false;
    }
    for (int k = 1; k <= extra; ++k)
    {
        const auto next = static_cast<unsigned char>(text[position + size_t(k)]);
        if ((next & 0xC0) != 0x80)
        {
            return false;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    const char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    // The bytes C0 80 decode to 0, below the 0x80 that a two-byte form must reach, so they are
    // refused.
    if (code < smallest[extra] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
    {
        return false;
    }
    // position moves only on success, so after a failure the caller can still report where the bad
    // character starts.
    position += size_t(extra) + 1;
    return true;
}

std::string Hex(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(code));
    return text;
}

bool IsIdCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
}

bool cTextCompiler::ReadCharTable(const std::string& script, std::map<char32_t, uint8_t>& cells, std::string& error)
{
    int number = 0;
    for (const std::string& line : Lines(script))
    {
        // Counted before blank lines are skipped, so messages give the line number in the file.
        ++number;
        if (line.empty())
        {
            continue;
        }
        unsigned code = 0;
        unsigned cell = 0;
        char tail = 0;
        // The code is hexadecimal and the cell decimal. The extra %c catches anything after the
        // number: "char 41 65" converts two fields, "char 41 65x" three, and is refused.
        if (std::sscanf(line.c_str(), "char %x %u%c", &code, &cell, &tail) != 2 || cell > 255)
        {
            error = "character table line " + std::to_string(number) + ": not a 'char XXXX N' line.";
            return false;
        }
        // If a code is listed twice, the later line wins.
        cells[char32_t(code)] = uint8_t(cell);
    }
    return true;
}

// Appends to texts without clearing it. On failure texts keeps the lines compiled before the bad
// one, so callers should use it only when this returns true.
bool cTextCompiler::Compile(const std::string& source, const std::string& sourceName,
                            const std::map<char32_t, uint8_t>& cells, std::vector<cCompiledText>& texts,
                            std::string& error)
{
    std::set<std::string> seen;
    int number = 0;
    for (const std::string& line : Lines(source))
    {
        ++number;
        const std::string where = sourceName + ":" + std::to_string(number) + ": ";
        if (line.empty() || line[0] == ';')
        {
            continue;
        }
        const size_t tab = line.find('\t');
        // A tab in first place would mean an empty id.
        if (tab == std::string::npos || tab == 0)
        {
            error = where + "expected an id, a tab and the text.";
            return false;
        }
        cCompiledText text;
        text.id = line.substr(0, tab);
        for (char c : text.id)
        {
            if (!IsIdCharacter(c))
            {
                error = where + "id '" + text.id + "' may hold only A-Z, 0-9 and '_'.";
                return false;
            }
        }
        if (!seen.insert(text.id).second)
        {
            error = where + "id '" + text.id + "' is given twice.";
            return false;
        }
        // Only the first tab separates. The text may be empty, and later tabs are looked up in the
        // table like other characters.
        const std::string body = line.substr(tab + 1);
        for (size_t position = 0; position < body.size();)
        {
            char32_t code = 0;
            // Only \n and a doubled backslash are escapes; a backslash before anything else stands
            // for itself. Consuming both characters of a doubled backslash lets the source write a
            // literal backslash followed by n.
            if (body[position] == '\\' && position + 1 < body.size() && (body[position + 1] == 'n' || body[position + 1] == '\\'))
            {
                code = body[position + 1] == 'n' ? kLineBreak : U'\\';
                position += 2;
            }
            else if (!DecodeUtf8(body, position, code))
            {
                error = where + "text of '" + text.id + "' is not valid UTF-8 at byte " + std::to_string(position + 1) + ".";
                return false;
            }
            if (code == kLineBreak)
            {
                // A line break is stored as byte 10 and skips the table, so the table needs no
                // entry for it.
                text.bytes.push_back('\n');
                continue;
            }
            const auto cell = cells.find(code);
            if (cell == cells.end())
            {
                error = where + "text of '" + text.id + "' uses " + Hex(code) + ", which the character table lacks.";
                return false;
            }
            text.bytes.push_back(char(cell->second));
        }
        texts.push_back(text);
    }
    return true;
}

// Lays out each entry as id, zero byte, text, zero byte, in source order and without a count. Id
// "OK" with cells 5 and 6 becomes O, K, 0, 5, 6, 0.
std::string cTextCompiler::TableBytes(const std::vector<cCompiledText>& texts)
{
    std::string bytes;
    for (const cCompiledText& text : texts)
    {
        bytes += text.id;
        bytes.push_back('\0');
        bytes += text.bytes;
        bytes.push_back('\0');
    }
    return bytes;
}

bool cTextCompiler::BakeAll(const std::string& projectFolder, const std::string& sourcePath, size_t& count,
                            std::string& error)
{
    bool found = false;
    const std::string tablePath = projectFolder + "/Data/Scripts/lang0_chars.qsc";
    const std::string script = ReadAll(tablePath, found);
    if (!found)
    {
        error = "Cannot read the character table '" + tablePath + "'.";
        return false;
    }
    std::map<char32_t, uint8_t> cells;
    if (!ReadCharTable(script, cells, error))
    {
        // ReadCharTable knows only the line, so the path is added here; Compile puts the source
        // name in its own messages.
        error = tablePath + ": " + error;
        return false;
    }
    const std::string source = ReadAll(sourcePath, found);
    if (!found)
    {
        error = "Cannot read the text source '" + sourcePath + "'.";
        return false;
    }
    std::vector<cCompiledText> texts;
    if (!Compile(source, sourcePath, cells, texts, error))
    {
        return false;
    }
    // Set before writing, so count is filled in even when the write fails.
    count = texts.size();
    const std::string bytes = TableBytes(texts);
    return cDataWriter::WriteFile(projectFolder + "/Data/Scripts/lang0.qln", bytes.data(), bytes.size(), error);
}
