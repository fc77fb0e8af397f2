#pragma once
// contentbake's text compiler: the language table "Scripts/lang0.qln" from
// one plain UTF-8 source, texts/lang0.txt. A source line is an id (upper
// case letters, digits, '_'), a tab and the text; blank lines and lines
// starting with ';' are skipped; in a text "\n" is a line break and "\\" a
// backslash. Each character is turned into the byte of its cell in the
// character table ("char XXXX N" lines of Data/Scripts/lang0_chars.qsc), so
// the game shows the text with the baked fonts as written. The table file
// holds id, NUL, text, NUL for each line, in source order.
// Every fault (a bad line, a repeated id, a character the table lacks, bad
// UTF-8) is reported with the source's name and line, and nothing is written.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct cCompiledText
{
    std::string id;
    std::string bytes;  // the text in the character table's code page
};

class cTextCompiler
{
public:
    // Reads "char XXXX N" lines: code point -> cell; false on a malformed line.
    static bool ReadCharTable(const std::string& script, std::map<char32_t, uint8_t>& cells, std::string& error);
    // Compiles source text; sourceName is used in error messages.
    static bool Compile(const std::string& source, const std::string& sourceName,
                        const std::map<char32_t, uint8_t>& cells, std::vector<cCompiledText>& texts,
                        std::string& error);
    static std::string TableBytes(const std::vector<cCompiledText>& texts);

    // Reads the source and the character table below projectFolder and
    // writes "Data/Scripts/lang0.qln"; count receives the number of texts.
    static bool BakeAll(const std::string& projectFolder, const std::string& sourcePath, size_t& count,
                        std::string& error);
};
