#include "tools/fake_editor/cEditorScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
constexpr int kDefaultWaitMs = 60000;

// "NAME [number]": NAME is one word, or a quoted text that may hold spaces ("image 128 128").
// False when the line has no name or a tail that is not a number.
bool SplitNameAndNumber(const std::string& rest, std::string& name, int& number, int fallback)
{
    size_t tail = 0;
    if (!rest.empty() && rest[0] == '"')
    {
        size_t close = rest.find('"', 1);
        if (close == std::string::npos)
        {
            return false;
        }
        name = rest.substr(1, close - 1);
        tail = close + 1;
    }
    else
    {
        tail = rest.find(' ');
        name = rest.substr(0, tail);
    }
    number = fallback;
    while (tail < rest.size() && rest[tail] == ' ')
    {
        ++tail;
    }
    if (tail >= rest.size())
    {
        return !name.empty();
    }
    const std::string digits = rest.substr(tail);
    char* end = nullptr;
    long value = std::strtol(digits.c_str(), &end, 10);
    if (end == nullptr || *end != '\0' || value < 0 || value > 3600000)
    {
        return false;
    }
    number = int(value);
    return !name.empty();
}
} // namespace

cEditorScript::cEditorScript(cFakeEditor& linkedEditor, const std::string& folder)
    : editor(linkedEditor), dumpFolder(folder)
{
}

cEditorScript::~cEditorScript()
{
    if (index != nullptr)
    {
        std::fclose(index);
    }
}

bool cEditorScript::Load(const std::string& scriptPath)
{
    std::ifstream input(scriptPath, std::ios::binary);
    if (!input)
    {
        return false;
    }
    for (std::string line; std::getline(input, line);)
    {
        if (!line.empty() && line.back() == '\r')
        {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return true;
}

int cEditorScript::Run()
{
    index = std::fopen((dumpFolder + "/index.txt").c_str(), "wb");
    if (index == nullptr)
    {
        std::fprintf(stderr, "Cannot write '%s/index.txt'.\n", dumpFolder.c_str());
        return 1;
    }
    for (const std::string& line : lines)
    {
        if (line.empty() || line[0] == '#')
        {
            continue;
        }
        if (!RunLine(line))
        {
            Drain();
            return 1;
        }
    }
    Drain();
    return 0;
}

bool cEditorScript::RunLine(const std::string& line)
{
    size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    if (word == "send")
    {
        return Send(rest);
    }
    std::string name;
    int number = 0;
    if (word == "wait" && SplitNameAndNumber(rest, name, number, kDefaultWaitMs))
    {
        return Wait(name, number);
    }
    if (word == "expect" && SplitNameAndNumber(rest, name, number, -1) && number >= 0)
    {
        return Expect(name, number);
    }
    if (word == "waitclose")
    {
        int milliseconds = rest.empty() ? kDefaultWaitMs : std::atoi(rest.c_str());
        return WaitForClose(milliseconds);
    }
    std::fprintf(stderr, "Cannot run script line '%s'.\n", line.c_str());
    return false;
}

bool cEditorScript::Send(const std::string& text)
{
    if (!editor.WaitForConnection(kDefaultWaitMs) || !editor.SendLine(text))
    {
        std::fprintf(stderr, "Cannot send '%s': no engine linked.\n", text.c_str());
        return false;
    }
    return true;
}

bool cEditorScript::Wait(const std::string& name, int milliseconds)
{
    cFakeEditor::cMessage message;
    while (editor.WaitForMessage(message, milliseconds))
    {
        Record(message);
        if (message.name == name)
        {
            return true;
        }
    }
    std::fprintf(stderr, "No message '%s' within %d ms.\n", name.c_str(), milliseconds);
    return false;
}

bool cEditorScript::Expect(const std::string& name, int count)
{
    Drain();
    int seen = 0;
    for (const std::string& each : received)
    {
        seen += each == name ? 1 : 0;
    }
    if (seen != count)
    {
        std::fprintf(stderr, "Expected %d messages '%s', got %d.\n", count, name.c_str(), seen);
        return false;
    }
    return true;
}

bool cEditorScript::WaitForClose(int milliseconds)
{
    if (!editor.WaitForDisconnect(milliseconds))
    {
        std::fprintf(stderr, "The engine did not close the link within %d ms.\n", milliseconds);
        return false;
    }
    return true;
}

void cEditorScript::Drain()
{
    for (const cFakeEditor::cMessage& message : editor.TakeMessages())
    {
        Record(message);
    }
}

std::string cEditorScript::FileName(int number, const std::string& name)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d-", number);
    std::string file = prefix;
    for (char c : name)
    {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        file += plain ? c : '_';
    }
    return file + ".bin";
}

void cEditorScript::Record(const cFakeEditor::cMessage& message)
{
    const int number = int(received.size());
    received.push_back(message.name);
    std::ofstream out(dumpFolder + "/" + FileName(number, message.name), std::ios::binary);
    out.write(message.data.data(), std::streamsize(message.data.size()));
    std::fprintf(index, "%03d %s %zu\n", number, message.name.c_str(), message.data.size());
    std::fflush(index);
}
