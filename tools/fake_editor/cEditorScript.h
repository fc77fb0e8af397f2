#pragma once
// The scripted mode of the fake editor: runs a script of lines against a linked engine and
// dumps every message the engine sends. Script lines (blank lines and lines starting with
// '#' are skipped):
//   send LINE          sends LINE as one command line (waits for the engine to link first)
//   wait NAME [ms]     takes messages until one named NAME arrives (default 60000 ms)
//   expect NAME COUNT  exactly COUNT messages named NAME have arrived so far
// NAME is one word or a quoted text ("image 128 128").
//   waitclose [ms]     takes messages until the engine closes the link
// Every message is written to the dump folder as NNN-NAME.bin (NNN from 000, the name with
// every byte outside [A-Za-z0-9_-] as '_') and listed in index.txt as "NNN NAME BYTES".
// A missed wait, a wrong count or an unusable script ends the run with exit code 1.
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/cFakeEditor.h"

class cEditorScript
{
public:
    cEditorScript(cFakeEditor& editor, const std::string& dumpFolder);
    ~cEditorScript();

    // Reads the script file; false when it cannot be read.
    bool Load(const std::string& scriptPath);
    // 0 when every line passed, 1 otherwise (the reason on standard error).
    int Run();

private:
    bool RunLine(const std::string& line);
    bool Send(const std::string& text);
    bool Wait(const std::string& name, int milliseconds);
    bool Expect(const std::string& name, int count);
    bool WaitForClose(int milliseconds);
    // Takes what has arrived so far into the dump.
    void Drain();
    void Record(const cFakeEditor::cMessage& message);
    static std::string FileName(int number, const std::string& name);

    cFakeEditor& editor;
    std::string dumpFolder;
    std::vector<std::string> lines;
    std::vector<std::string> received;  // names, in arrival order
    FILE* index = nullptr;
};
