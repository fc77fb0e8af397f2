#pragma once
// Makes a console the log target for the life of a test object and reads back
// what was logged since construction (or the last Clear), oldest first.
//
//   cLogCapture log;
//   module.GetProperty("Missing");
//   EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Cannot get property 'Missing'. Property not found."}));
//
// The console keeps 1024 lines; a test that logs more reads only the newest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/cConsole.h"

struct cLoggedLine
{
    std::string text;
    std::string name;
    std::string tag;
    int level;
};

class cLogCapture
{
public:
    cLogCapture()
    {
        console.Init();
        previous = cConsole::GetLogTarget();
        cConsole::SetLogTarget(&console);
    }
    ~cLogCapture() { cConsole::SetLogTarget(previous); }
    cLogCapture(const cLogCapture&) = delete;
    cLogCapture& operator=(const cLogCapture&) = delete;

    void Clear() { console.Clear(); }

    std::vector<cLoggedLine> Lines()
    {
        std::vector<cLoggedLine> lines;
        console.Lock();
        int count = console.GetWriteIndex();
        for (int age = count; age >= 1; --age)
        {
            const cConsoleLine* line = console.GetLine(age);
            lines.push_back({line->text.GetText(), line->moduleName.GetText(), line->moduleTag.GetText(), line->level});
        }
        console.Unlock();
        return lines;
    }

    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (const cLoggedLine& line : Lines())
        {
            texts.push_back(line.text);
        }
        return texts;
    }

    // Each line as the console shows it: name[tag]: prefix text.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> shown;
        for (const cLoggedLine& line : Lines())
        {
            shown.push_back(
                cConsole::BuildDisplayText(line.level, line.text.c_str(), line.name.c_str(), line.tag.c_str()).GetText());
        }
        return shown;
    }

private:
    cConsole console;
    cConsole* previous = nullptr;
};
