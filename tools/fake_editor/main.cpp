// qorrin_fake_editor [socket path]: listens where the engine looks for the
// editor (by default $QORRIN_EDITOR_SOCKET, else the runtime folder's
// qorrin-editor.sock), prints "name: data" for each message of the engine and
// sends every input line as a command line. Ends at the end of its input.
// qorrin_fake_editor --script FILE --dump DIR [socket path]: runs the script
// (tools/fake_editor/cEditorScript.h) and dumps every message into DIR, which
// must exist; exit code 1 when a wait or a count of the script fails.
#include "engine/platform/cEditorLink.h"
#include "tests/support/cFakeEditor.h"
#include "tools/fake_editor/cEditorScript.h"

#include <cstdio>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace
{

constexpr size_t kShownData = 240;

std::string Printable(const std::string& data)
{
    std::string text;
    for (size_t i = 0; i < data.size() && i < kShownData; ++i)
    {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 32 && c < 127)
        {
            text += char(c);
        }
        else
        {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            text += escape;
        }
    }
    if (data.size() > kShownData)
    {
        text += "... (" + std::to_string(data.size()) + " bytes)";
    }
    return text;
}

int RunScript(const std::string& path, const std::string& script, const std::string& dump)
{
    cFakeEditor editor(path);
    cEditorScript run(editor, dump);
    if (!run.Load(script))
    {
        std::fprintf(stderr, "Cannot read script '%s'.\n", script.c_str());
        return 1;
    }
    if (path.empty() || !editor.Start())
    {
        std::fprintf(stderr, "Cannot listen at '%s'.\n", path.c_str());
        return 1;
    }
    std::printf("Listening at %s\n", path.c_str());
    std::fflush(stdout);
    int result = run.Run();
    editor.Stop();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    std::string script;
    std::string dump;
    std::string path;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        if ((argument == "--script" || argument == "--dump") && i + 1 < argc)
        {
            (argument == "--script" ? script : dump) = argv[++i];
        }
        else if (argument.rfind("--", 0) == 0)
        {
            std::fprintf(stderr, "Unknown option '%s'.\n", argument.c_str());
            return 1;
        }
        else
        {
            path = argument;
        }
    }
    if (path.empty())
    {
        path = cEditorLink::GetDefaultSocketPath();
    }
    if (!script.empty() || !dump.empty())
    {
        if (script.empty() || dump.empty())
        {
            std::fprintf(stderr, "--script and --dump go together.\n");
            return 1;
        }
        return RunScript(path, script, dump);
    }
    cFakeEditor editor(path);
    if (path.empty() || !editor.Start())
    {
        std::fprintf(stderr, "Cannot listen at '%s'.\n", path.c_str());
        return 1;
    }
    std::printf("Listening at %s\n", path.c_str());
    std::fflush(stdout);

    bool connected = false;
    std::string line;
    for (;;)
    {
        if (editor.IsConnected() != connected)
        {
            connected = !connected;
            std::printf(connected ? "Engine connected.\n" : "Engine disconnected.\n");
        }
        for (const cFakeEditor::cMessage& message : editor.TakeMessages())
        {
            std::printf("%s: %s\n", message.name.c_str(), Printable(message.data).c_str());
        }
        std::fflush(stdout);

        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 50) <= 0)
        {
            continue;
        }
        char buffer[4096];
        ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0)
        {
            break;
        }
        for (ssize_t i = 0; i < count; ++i)
        {
            if (buffer[i] == '\r')
            {
                continue;
            }
            if (buffer[i] != '\n')
            {
                line += buffer[i];
                continue;
            }
            if (!editor.SendLine(line))
            {
                std::printf("Not sent (no engine connected): %s\n", line.c_str());
            }
            line.clear();
        }
    }
    editor.Stop();
    return 0;
}
