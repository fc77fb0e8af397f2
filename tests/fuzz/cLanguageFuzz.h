#pragma once
// Fuzz harness of the language tables: the input is the text table
// "Scripts/lang0.qln" and, after kMarker, the character script
// "Scripts/lang0_chars.qsc". Both are loaded twice (a reload must rebuild the
// tables from nothing), every string of the table is looked up as a text id
// and the first character codes as glyphs. The character script may run
// scripts too; the same limit as for the interpreter keeps one input short.
// The interpreter and file system are made for each input, the console once
// (it forgets its lines after each).
#include <string>
#include <vector>

#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "tests/fuzz/cFuzzLogTarget.h"
#include "tests/fuzz/cFuzzSupport.h"
#include "tests/fuzz/cScriptFuzz.h"

class cLanguageFuzz
{
public:
    void Run(const uint8_t* data, size_t size)
    {
        std::vector<std::string> parts = SplitFuzzInput(data, size, cScriptFuzz::kMarker, 2);
        const std::string& table = parts[0];
        std::string chars = parts.size() > 1 ? parts[1] : std::string();
        if (cScriptFuzz::CountRunLines(chars) > cScriptFuzz::kMaxRunLines)
        {
            return;
        }
        cFuzzFolder::Write("Data/Scripts/lang0.qln", table);
        if (parts.size() > 1)
        {
            cFuzzFolder::Write("Data/Scripts/lang0_chars.qsc", chars);
        }
        else
        {
            cFuzzFolder::Remove("Data/Scripts/lang0_chars.qsc");
        }

        cFuzzHeapCheck heap;
        {
            auto* fileSystem = QNEW cFileSystem();
            auto* interpreter = QNEW cInterpreter();

            interpreter->LoadLanguage();
            int texts = interpreter->GetTextCount();
            int glyphs = interpreter->GetCharCount();
            interpreter->LoadLanguage();
            QORRIN_FUZZ_CHECK(interpreter->GetTextCount() == texts, "a reload changed the text count");
            QORRIN_FUZZ_CHECK(interpreter->GetCharCount() == glyphs, "a reload changed the character count");

            std::vector<std::string> strings;
            size_t start = 0;
            while (start <= table.size())
            {
                size_t end = table.find('\0', start);
                if (end == std::string::npos)
                {
                    end = table.size();
                }
                if (end > start)
                {
                    strings.push_back(table.substr(start, end - start));
                }
                start = end + 1;
            }
            QORRIN_FUZZ_CHECK(size_t(texts) <= strings.size() / 2, "more texts than id and text pairs");
            for (const std::string& id : strings)
            {
                cString text = cInterpreter::GetText(id.c_str());
                QORRIN_FUZZ_CHECK(text.GetStoredLength() < int(table.size()) + 1, "text longer than the table");
            }
            for (int code = -2; code < 0x180; ++code)
            {
                cInterpreter::GetGlyph(code);
            }

            delete interpreter;
            delete fileSystem;
        }
        logTarget.Clear();  // everything else was made for this input: a block left is a leak
        heap.Check();
    }

private:
    cFuzzFolder folder;
    cFuzzLogTarget logTarget;
};
