#pragma once
// A fixture for the texture, material and resource-manager tests: a scratch working folder
// (with "Data"), an interpreter and a file system, an application root that records what it
// sends to the editor, a console capturing the log, and a renderer on the headless device
// whose resource manager the tests use. Everything is gone again when the test ends, and the
// tracked heap must be as it was.
#include "engine/core/cFileSystem.h"
#include "engine/core/cInterpreter.h"
#include "engine/core/cQorrin.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "tests/support/cHeadlessDisplay.h"
#include "tests/support/cLogCapture.h"
#include "tests/support/cWorkFolderTest.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class cRecordingRoot : public cQorrin
{
public:
    struct cSent
    {
        std::string name;
        std::string data;
    };
    void SendToEditor(const cString& messageName, const void* data, int length) override
    {
        sent.push_back({messageName.GetText(), std::string(static_cast<const char*>(data), size_t(length))});
    }
    std::vector<cSent> sent;
};

// The file ".qtx": four little-endian header words, then the texel bytes as given.
inline std::vector<uint8_t> QtxBytes(uint32_t width, uint32_t height, uint32_t usedWidth, uint32_t usedHeight,
                                     const std::vector<uint8_t>& texels)
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : {width, height, usedWidth, usedHeight})
    {
        for (int shift = 0; shift < 32; shift += 8)
        {
            bytes.push_back(uint8_t(word >> shift));
        }
    }
    bytes.insert(bytes.end(), texels.begin(), texels.end());
    return bytes;
}

class cResourceTest : public cWorkFolderTest
{
protected:
    cResourceTest()
    {
        fileSystem->Init();
        display.Open(640, 480);
        log.Clear();
    }
    ~cResourceTest() override
    {
        display.Renderer().ReleaseDevice();
        display.Renderer().Shutdown();
        delete fileSystem;
        delete interpreter;
    }

    cResourceManager& Manager() { return *display.Renderer().GetResourceManager(); }

    void WriteFile(const std::string& relativePath, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(folder / relativePath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void WriteText(const std::string& relativePath, const std::string& text)
    {
        WriteFile(relativePath, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // One script line run with the resource manager as its module.
    void Run(const std::string& line) { interpreter->Execute(&Manager(), line.c_str()); }

    // The texture's level-0 bytes as the device holds them (blue, green, red, alpha).
    std::vector<uint8_t> BytesOf(cTexture& texture)
    {
        std::vector<uint8_t> bytes;
        const TextureInfo& info = texture.Lock(true);
        if (info.locked)
        {
            bytes.assign(info.bits, info.bits + size_t(info.pitch) * info.height);
        }
        texture.Unlock();
        return bytes;
    }

    // The texts logged by one module tag, oldest first.
    std::vector<std::string> TextsOf(const std::string& tag)
    {
        std::vector<std::string> texts;
        for (const cLoggedLine& line : log.Lines())
        {
            if (line.tag == tag)
            {
                texts.push_back(line.text);
            }
        }
        return texts;
    }
    std::vector<std::string> ManagerLines() { return TextsOf("RESOURCEMANAGER"); }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
    cFileSystem* fileSystem = QNEW cFileSystem();
    cRecordingRoot root;
    cHeadlessDisplay display;
};
