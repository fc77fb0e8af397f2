// qorrin_fake_editor [socket path]: listens where the engine looks for the
// editor (by default $QORRIN_EDITOR_SOCKET, else the runtime folder's
// qorrin-editor.sock), prints "name: data" for each message of the engine and
// sends every input line as a command line. Ends at the end of its input.
#include "engine/platform/cEditorLink.h"
#include "tests/support/cFakeEditor.h"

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

} // namespace

int main(int argc, char** argv)
{
    std::string path = argc > 1 ? argv[1] : cEditorLink::GetDefaultSocketPath();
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
