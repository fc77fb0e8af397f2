#include "tests/support/cXInput.h"

#include <cstdint>
#include <cstring>
#include <dlfcn.h>

namespace
{
// The few parts of Xlib's XImage this reads; its layout is fixed by the X11 ABI.
struct cXImage
{
    int width, height;
    int xoffset;
    int format;
    char* data;
    int byte_order;
    int bitmap_unit;
    int bitmap_bit_order;
    int bitmap_pad;
    int depth;
    int bytes_per_line;
    int bits_per_pixel;
    unsigned long red_mask, green_mask, blue_mask;
};

constexpr int kZPixmap = 2;
constexpr unsigned long kAllPlanes = ~0UL;
}  // namespace

struct cXInput::cApi
{
    void* (*openDisplay)(const char*);
    int (*closeDisplay)(void*);
    int (*flush)(void*);
    int (*sync)(void*, int);
    int (*defaultScreen)(void*);
    unsigned long (*rootWindow)(void*, int);
    int (*displayWidth)(void*, int);
    int (*displayHeight)(void*, int);
    unsigned long (*stringToKeysym)(const char*);
    unsigned char (*keysymToKeycode)(void*, unsigned long);
    cXImage* (*getImage)(void*, unsigned long, int, int, unsigned, unsigned, unsigned long, int);
    int (*destroyImage)(cXImage*);
    int (*free)(void*);
    int (*queryExtension)(void*, int*, int*, int*, int*);
    int (*fakeMotion)(void*, int, int, int, unsigned long);
    int (*fakeButton)(void*, unsigned, int, unsigned long);
    int (*fakeKey)(void*, unsigned, int, unsigned long);
};

namespace
{
template <typename T> bool Bind(void* library, const char* name, T& function)
{
    function = reinterpret_cast<T>(::dlsym(library, name));
    return function != nullptr;
}
}  // namespace

cXInput::~cXInput()
{
    Close();
    delete api;
    if (xtst != nullptr)
    {
        ::dlclose(xtst);
    }
    if (x11 != nullptr)
    {
        ::dlclose(x11);
    }
}

void cXInput::Close()
{
    if (display != nullptr)
    {
        api->closeDisplay(display);
        display = nullptr;
    }
}

bool cXInput::Load()
{
    x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    xtst = x11 != nullptr ? ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (xtst == nullptr)
    {
        error = std::string("cannot load libX11/libXtst: ") + ::dlerror();
        return false;
    }
    api = new cApi{};
    bool bound = Bind(x11, "XOpenDisplay", api->openDisplay) && Bind(x11, "XCloseDisplay", api->closeDisplay) &&
                 Bind(x11, "XFlush", api->flush) && Bind(x11, "XSync", api->sync) &&
                 Bind(x11, "XDefaultScreen", api->defaultScreen) && Bind(x11, "XRootWindow", api->rootWindow) &&
                 Bind(x11, "XDisplayWidth", api->displayWidth) && Bind(x11, "XDisplayHeight", api->displayHeight) &&
                 Bind(x11, "XStringToKeysym", api->stringToKeysym) &&
                 Bind(x11, "XKeysymToKeycode", api->keysymToKeycode) && Bind(x11, "XGetImage", api->getImage) &&
                 Bind(x11, "XDestroyImage", api->destroyImage) && Bind(x11, "XFree", api->free) &&
                 Bind(xtst, "XTestQueryExtension", api->queryExtension) &&
                 Bind(xtst, "XTestFakeMotionEvent", api->fakeMotion) &&
                 Bind(xtst, "XTestFakeButtonEvent", api->fakeButton) && Bind(xtst, "XTestFakeKeyEvent", api->fakeKey);
    if (!bound)
    {
        error = "libX11/libXtst lack a function this needs";
    }
    return bound;
}

bool cXInput::Open(const std::string& name)
{
    if (!Load())
    {
        return false;
    }
    display = api->openDisplay(name.c_str());
    if (display == nullptr)
    {
        error = "cannot open display " + name;
        return false;
    }
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!api->queryExtension(display, &eventBase, &errorBase, &major, &minor))
    {
        error = "the X server has no XTest extension";
        return false;
    }
    int screen = api->defaultScreen(display);
    screenWidth = api->displayWidth(display, screen);
    screenHeight = api->displayHeight(display, screen);
    return true;
}

void cXInput::MoveTo(int x, int y)
{
    api->fakeMotion(display, -1, x, y, 0);
    api->sync(display, 0);
}

void cXInput::Click(int x, int y)
{
    MoveTo(x, y);
    api->fakeButton(display, 1, 1, 0);
    api->sync(display, 0);
    api->fakeButton(display, 1, 0, 0);
    api->sync(display, 0);
}

bool cXInput::Key(const std::string& keysymName)
{
    unsigned long keysym = api->stringToKeysym(keysymName.c_str());
    unsigned char code = keysym != 0 ? api->keysymToKeycode(display, keysym) : 0;
    if (code == 0)
    {
        error = "no key for " + keysymName;
        return false;
    }
    api->fakeKey(display, code, 1, 0);
    api->sync(display, 0);
    api->fakeKey(display, code, 0, 0);
    api->sync(display, 0);
    return true;
}

bool cXInput::Type(const std::string& text)
{
    // Capitals and the underscore are typed with the shift key held, as a person types them.
    const unsigned char shift = api->keysymToKeycode(display, api->stringToKeysym("Shift_L"));
    for (char c : text)
    {
        const bool shifted = c == '_' || (c >= 'A' && c <= 'Z');
        if (shifted && shift != 0)
        {
            api->fakeKey(display, shift, 1, 0);
        }
        const bool typed = Key(c == ' ' ? std::string("space") : c == '_' ? std::string("underscore") : std::string(1, c));
        if (shifted && shift != 0)
        {
            api->fakeKey(display, shift, 0, 0);
            api->sync(display, 0);
        }
        if (!typed)
        {
            return false;
        }
    }
    return true;
}

bool cXInput::Grab(cTestImage& image)
{
    int screen = api->defaultScreen(display);
    cXImage* shot = api->getImage(display, api->rootWindow(display, screen), 0, 0, unsigned(screenWidth),
                                  unsigned(screenHeight), kAllPlanes, kZPixmap);
    if (shot == nullptr)
    {
        error = "XGetImage failed";
        return false;
    }
    bool known = shot->bits_per_pixel == 32 && shot->byte_order == 0;
    if (known)
    {
        image = cTestImage(uint32_t(shot->width), uint32_t(shot->height));
        std::vector<uint8_t>& bytes = image.Bytes();
        for (int y = 0; y < shot->height; ++y)
        {
            uint8_t* row = bytes.data() + size_t(y) * size_t(shot->width) * 4;
            std::memcpy(row, shot->data + size_t(y) * size_t(shot->bytes_per_line), size_t(shot->width) * 4);
            for (int x = 0; x < shot->width; ++x)
            {
                row[x * 4 + 3] = 0xFF;  // the server leaves the padding byte undefined
            }
        }
    }
    else
    {
        error = "the screen's pixels are not 32-bit little-endian";
    }
    api->destroyImage(shot);
    return known;
}
