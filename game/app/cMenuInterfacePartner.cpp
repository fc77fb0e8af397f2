// The partner logo: it lights up under the mouse and a click opens the partner's web site,
// named by the Internet shortcut "website.url" in the working folder. Only an http or https
// address from its "URL=" line is opened: the shortcut is a file anybody may drop there.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cTexture.h"
#include "engine/gui/ciImagePanel.h"
#include "engine/platform/cDiskFile.h"
#include "engine/platform/cUrlOpener.h"
#include "game/app/cMenuInterface.h"
#include "game/entities/GameSound.h"

namespace
{
constexpr const char* kLinkFile = "website.url";
constexpr uint64_t kMaxLinkFileSize = 4096;
constexpr const char* kHoveredImage = "partnerlogo_a";
constexpr const char* kNormalImage = "partnerlogo_na";

bool StartsWithNoCase(const std::string& text, const char* start)
{
    size_t i = 0;
    for (; start[i] != '\0'; ++i)
    {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != start[i])
        {
            return false;
        }
    }
    return true;
}

// http:// or https://, a host, and only printable characters without blanks or quotes: nothing
// a shell or the desktop could read as more than one address.
bool IsWebAddress(const std::string& url)
{
    const size_t scheme = StartsWithNoCase(url, "https://") ? 8 : StartsWithNoCase(url, "http://") ? 7 : 0;
    if (scheme == 0 || url.size() <= scheme)
    {
        return false;
    }
    return std::all_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 && byte < 0x7F && c != '"' && c != '\'' && c != '\\' && c != '`';
    });
}

// The address of the shortcut's first "URL=" line, trimmed; empty without one.
std::string ReadUrlLine(const std::vector<unsigned char>& data)
{
    const std::string text(data.begin(), data.end());
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        {
            line.pop_back();
        }
        if (StartsWithNoCase(line, "url="))
        {
            return line.substr(4);
        }
        start = end + 1;
    }
    return std::string();
}
}  // namespace

void cMenuInterface::OnPartnerLogoEvent(int event)
{
    auto* logo = GetImagePanel(kPartnerLogo);
    if (event == kWidgetMouseEnter && !partnerLogoHovered)
    {
        partnerLogoHovered = true;
        logo->SetImage(kHoveredImage);
        ResizePartnerLogo();
        GameSound::PlayMenu("sfx/menu_mouseover_01", 1.0f);
    }
    else if (event == kWidgetMouseLeave && partnerLogoHovered)
    {
        partnerLogoHovered = false;
        logo->SetImage(kNormalImage);
        ResizePartnerLogo();
    }
    else if (event == kWidgetClick)
    {
        GameSound::PlayMenu("sfx/menu_buttonclick_02", 0.7f);
        OpenPartnerLink();
    }
}

void cMenuInterface::ResizePartnerLogo()
{
    // The texture's pixels at the screen's scale, as the logo was made.
    cInterfaceObject* logo = widgets[kPartnerLogo];
    cResourceManager* resources = cResourceManager::Get();
    cRenderer* renderer = cRenderer::GetRenderer();
    cTexture* texture = resources != nullptr
                            ? resources->GetTexture(partnerLogoHovered ? kHoveredImage : kNormalImage, false)
                            : nullptr;
    if (texture == nullptr || renderer == nullptr)
    {
        return;
    }
    const float screenWidth = float(std::max(renderer->GetScreenWidth(), 1));
    const float screenHeight = float(std::max(renderer->GetScreenHeight(), 1));
    logo->SetSize(float(texture->GetUsedWidth()) * float(GetVirtualWidth()) / screenWidth,
                  float(texture->GetUsedHeight()) * kVirtualHeight / screenHeight);
}

void cMenuInterface::OpenPartnerLink()
{
    uint64_t size = 0;
    // A missing shortcut leaves the click's sound alone.
    if (!cDiskFile::Exists(kLinkFile) || !cDiskFile::GetSize(kLinkFile, size))
    {
        return;
    }
    std::vector<unsigned char> data;
    if (size > kMaxLinkFileSize || !cDiskFile::ReadWhole(kLinkFile, data))
    {
        Log(cString("Cannot open link '") + kLinkFile + "'. The file cannot be read.", 2);
        return;
    }
    const std::string url = ReadUrlLine(data);
    if (!IsWebAddress(url))
    {
        Log(cString("Cannot open link '") + kLinkFile + "'. It names no web address.", 2);
        return;
    }
    if (!cUrlOpener::OpenUrl(url.c_str()))
    {
        Log(cString("Cannot open link '") + kLinkFile + "'. The desktop refused the address.", 2);
    }
}
