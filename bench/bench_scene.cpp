// A reference scene through the whole engine on the real device (OpenGL under SDL; headless runs
// use Mesa's llvmpipe through SDL's offscreen driver) at 1024 x 768: 2,000 billboard sprites in
// 20 textured materials (ten opaque and lit, ten blended), 200 ribbons and 200 polygon shapes,
// 8 lights and linear fog, drawn by cRenderer::Frame with every body updated and transformed.
// Beside it the same frame drawn by a plain OpenGL loop in its own context: the geometry,
// matrices, textures, states and lighting that the engine's frame used, taken from the engine
// after a frame, sent with client arrays in the same material order. Before timing, one frame
// of each is compared pixel for pixel and a plain loop that draws something else is not timed.
// The two loops then alternate in one process, the order swapped every pair and glFinish after
// each frame, each frame timed in wall time; the result is the median of the pair ratios
// (engine / plain frame time) at 500, 2,000 and 8,000 sprites. Also, with no peer, the time the
// scene side alone takes (SceneUpdate: the layer's update, every body updated, transformed and
// its model rebuilt) and the set-up of 500, 2,000 and 8,000 bodies (BodySetup), each Google
// Benchmark's wall time with CPU time beside it. The plain loop talks to OpenGL itself; that is what it is here for. With
// BENCH_SCENE_IMAGES=folder both frames are also written there as engine<N>.png and plain<N>.png.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <stb_image_write.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/graphics/cBody.h"
#include "engine/graphics/cLayer.h"
#include "engine/graphics/cLight.h"
#include "engine/graphics/cLine.h"
#include "engine/graphics/cMaterial.h"
#include "engine/graphics/cRenderer.h"
#include "engine/graphics/cResourceManager.h"
#include "engine/graphics/cShape.h"
#include "engine/graphics/cSprite.h"
#include "engine/graphics/cTexture.h"
#include "engine/platform/cDevice.h"
#include "engine/platform/cDeviceTexture.h"
#include "source/base/cRandom.h"

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kUpdateSprites = 2000;
constexpr int kSpriteMaterials = 20;
constexpr int kRibbons = 200;
constexpr int kShapes = 200;
constexpr int kLights = 8;
constexpr int kTextureSize = 64;
constexpr float kFogStart = 300.0f;
constexpr float kFogEnd = 900.0f;
constexpr uint32_t kFogColor = 0xFF607080;
constexpr int kWarmUpFrames = 5;
constexpr int kFramePairs = 60;
// The plain loop counts as drawing the same frame when at most this share of its pixels differs
// from the engine's by more than kPixelTolerance levels in a channel (rasterisers may round an
// edge or a fog step apart).
constexpr int kPixelTolerance = 16;
constexpr double kMostDifferingShare = 0.005;

// What one drawn subset needs in the plain loop, as the engine had it.
struct cDrawItem
{
    int material;  // index into the plain loop's materials
    float world[16];
    uint32_t fvf;
    uint32_t stride;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
};

struct cPlainMaterial
{
    RenderStateBlock states;
    MaterialColors colors;
    int texture;  // -1: none
    uint32_t texels[kTextureSize * kTextureSize];
};

struct cCapturedScene
{
    float view[16];
    float projection[16];
    std::vector<cPlainMaterial> materials;
    std::vector<cDrawItem> items;
    std::vector<cLight> lights;
    uint32_t ambientModulation;
};

// Row by row from the top, RGBA.
using cImage = std::vector<uint8_t>;

float Uniform(cRandom& random, float low, float high)
{
    return random.Range(low, high);
}

// The engine side: renderer, resources, one world layer with every body.
class cEngineScene
{
public:
    bool Open(int sprites)
    {
        renderer = QNEW cRenderer;
        renderer->SetWindowShown(false);
        renderer->Init();
        // Full screen: a window may take only three quarters of the desktop.
        renderer->CreateDevice("bench_scene", kWidth, kHeight, false);
        if (cRenderer::GetDevice() == nullptr || renderer->GetScreenWidth() != kWidth)
        {
            return false;
        }
        cResourceManager& resources = *renderer->GetResourceManager();
        cRandom random;

        for (int m = 0; m < kSpriteMaterials; ++m)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "BENCH/sprites%02d", m);
            cMaterial* material = resources.CreateMaterial(name);
            cTexture* texture =
                resources.CreateTexture(cString(name) + "/texture", kTextureSize, kTextureSize, kTextureFormatArgb32,
                                        kTextureNormal, false);
            FillTexture(texture, m);
            material->SetStageTexture(0, texture);
            if (m % 2 == 1)
            {
                material->SetBlended(false);
            }
            else
            {
                material->GetRenderStates().lighting = 1;
                material->GetColors().diffuse = 0xFFFFFFFF;
            }
            spriteMaterials.push_back(material);
        }
        resources.CreateMaterial("BENCH/ribbons");
        resources.CreateMaterial("BENCH/shapes")->GetRenderStates().lighting = 1;

        layer.SetPriority(128);
        layer.EnableBodyUpdates();
        layer.SetClearColor(kFogColor);
        layer.SetLinearFog(kFogStart, kFogEnd, kFogColor);
        for (int i = 0; i < kLights; ++i)
        {
            if (i == 0)
            {
                lights[i].SetDirectional(cVector{0.3f, -0.5f, 1.0f}, 0xFFFFFFFF, 1.2f);
            }
            else
            {
                lights[i].SetPoint(cVector{Uniform(random, -300, 300), Uniform(random, -200, 200), Uniform(random, 250, 600)},
                                   1.5f, 200.0f, 0xFF000000 | (random.Next() & 0xFFFFFF));
            }
            lightList.Add(&lights[i]);
        }
        layer.SetLights(&lightList);
        renderer->AddLayer(&layer);

        root = QNEW cBody;
        root->SetName("World");
        layer.AddBody(root);
        for (int i = 0; i < sprites; ++i)
        {
            auto* sprite = QNEW cSprite;
            sprite->SetSize(24, 24);
            sprite->SetColor(0xFF000000 | (random.Next() & 0xFFFFFF) | (i % 2 == 1 ? 0x80000000 : 0));
            sprite->SetMaterial(spriteMaterials[size_t(i % kSpriteMaterials)]);
            Attach(sprite, Uniform(random, -300, 300), Uniform(random, -220, 220), Uniform(random, 250, 800), false);
        }
        for (int i = 0; i < kRibbons; ++i)
        {
            auto* ribbon = QNEW cLine;
            for (int p = 0; p < 6; ++p)
            {
                ribbon->SetPoint(p, float(p) * 8.0f, (p % 2) * 10.0f, 0);
            }
            ribbon->SetBand(3, 0xFFFFE080);
            ribbon->SetCenterColor(0xFF806020);
            ribbon->MarkForRebuild();
            ribbon->SetMaterialByName("BENCH/ribbons");
            Attach(ribbon, Uniform(random, -300, 260), Uniform(random, -200, 200), Uniform(random, 250, 800), true);
        }
        for (int i = 0; i < kShapes; ++i)
        {
            auto* shape = QNEW cShape;
            for (int p = 0; p < 5; ++p)
            {
                float angle = float(p) * 6.2831853f / 5.0f;
                shape->SetPoint(p, 12.0f * std::sin(angle), 12.0f * std::cos(angle), 0);
            }
            shape->SetFillColor(0xFF40A0C0);
            shape->MarkForRebuild();
            shape->SetMaterialByName("BENCH/shapes");
            Attach(shape, Uniform(random, -300, 300), Uniform(random, -200, 200), Uniform(random, 250, 800), false);
        }
        window = SDL_GL_GetCurrentWindow();
        context = SDL_GL_GetCurrentContext();
        return window != nullptr && context != nullptr;
    }

    void Close()
    {
        if (root != nullptr)
        {
            root->DeleteChildren();
            delete root;
            root = nullptr;
        }
        delete renderer;
        renderer = nullptr;
        lightList.Free();
    }

    void Frame() { renderer->Frame(0.016f); }
    void MakeCurrent() { SDL_GL_MakeCurrent(window, context); }
    // The scene side of a frame without drawing: what the layer's update costs.
    void UpdateOnly() { layer.Update(0.016f); }

    // One frame, grabbed into a render target.
    cImage FrameToImage()
    {
        cImage pixels;
        cResourceManager& resources = *renderer->GetResourceManager();
        cTexture* grabbed = resources.CreateTexture("BENCH/grab", kWidth, kHeight, kTextureFormatArgb32,
                                                    kTextureRenderTarget, false);
        cLayer grab;
        grab.SetPriority(1 << 30);
        grab.SetVisible(false);
        grab.SetRenderTarget(grabbed);
        renderer->AddLayer(&grab);
        Frame();
        renderer->GetLayers().RemoveValue(&grab);
        cDevice* device = cRenderer::GetDevice();
        cDeviceTexture* readBack =
            device->CreateTexture(kWidth, kHeight, DeviceFormat::A8R8G8B8, DeviceTextureUsage::SystemMemory);
        LockedRect locked;
        if (device->GetRenderTargetData(grabbed->GetLevelSurface(), readBack) == DeviceResult::Ok &&
            readBack->Lock(locked, true) == DeviceResult::Ok)
        {
            pixels.resize(size_t(kWidth) * kHeight * 4);
            for (size_t i = 0; i < pixels.size(); i += 4)
            {
                pixels[i] = locked.bits[i + 2];
                pixels[i + 1] = locked.bits[i + 1];
                pixels[i + 2] = locked.bits[i];
                pixels[i + 3] = locked.bits[i + 3];
            }
            readBack->Unlock();
        }
        delete readBack;
        resources.DestroyTexture("BENCH/grab");
        return pixels;
    }

    // The frame's drawing as the renderer issued it: material registry order, opaque pass first.
    void Capture(cCapturedScene& scene)
    {
        std::memcpy(scene.view, layer.GetView().m, sizeof(scene.view));
        std::memcpy(scene.projection, layer.GetProjection().m, sizeof(scene.projection));
        scene.lights.assign(lights, lights + kLights);
        scene.ambientModulation = renderer->GetAmbientModulation();
        const cSearchableList& registry = renderer->GetResourceManager()->GetMaterials();
        for (uint32_t pass = 0; pass < 2; ++pass)
        {
            for (int m = 0; m < registry.GetCount(); ++m)
            {
                auto* material = static_cast<cMaterial*>(registry.Get(m));
                if (material->GetHolderCount() == 0 || material->GetRenderStates().alphaBlend != pass)
                {
                    continue;
                }
                cPlainMaterial plain{};
                plain.states = material->GetRenderStates();
                plain.colors = material->GetColors();
                plain.texture = -1;
                if (cTexture* texture = material->GetStageTexture(0))
                {
                    plain.texture = int(scene.materials.size());
                    const TextureInfo& locked = texture->Lock(true);
                    for (int y = 0; locked.locked && y < kTextureSize; ++y)
                    {
                        std::memcpy(plain.texels + y * kTextureSize, locked.bits + size_t(y) * locked.pitch,
                                    kTextureSize * 4);
                    }
                    texture->Unlock();
                }
                int index = int(scene.materials.size());
                scene.materials.push_back(plain);
                for (const MaterialHolder& holder : material->GetHolders())
                {
                    cModel* model = holder.model;
                    cDrawItem item;
                    item.material = index;
                    std::memcpy(item.world, model->GetWorldMatrix().m, sizeof(item.world));
                    item.fvf = GetVertexFormatFvf(model->GetVertexFormat());
                    item.stride = model->GetVertexStride();
                    item.vertices.assign(model->GetVertexData(), model->GetVertexData() + model->GetVertexBytes());
                    const auto* indices = reinterpret_cast<const uint16_t*>(model->GetSubsetIndexData(holder.subset));
                    item.indices.assign(indices, indices + model->GetSubsetIndexCount(holder.subset));
                    scene.items.push_back(std::move(item));
                }
            }
        }
    }

private:
    static void FillTexture(cTexture* texture, int seed)
    {
        const TextureInfo& locked = texture->Lock(false);
        for (int y = 0; locked.locked && y < kTextureSize; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(locked.bits + size_t(y) * locked.pitch);
            for (int x = 0; x < kTextureSize; ++x)
            {
                float dx = float(x) - kTextureSize / 2.0f;
                float dy = float(y) - kTextureSize / 2.0f;
                uint32_t alpha = dx * dx + dy * dy < 30.0f * 30.0f ? 0xFF : 0x00;
                uint32_t shade = uint32_t((x * 4 + y * 2 + seed * 12) & 0xFF);
                row[x] = (alpha << 24) | (shade << 16) | ((255 - shade) << 8) | uint32_t(seed * 11);
            }
        }
        texture->Unlock();
    }

    // Ribbons are wound for a y-down screen: their bodies mirror y.
    void Attach(cModel* model, float x, float y, float z, bool mirrorY)
    {
        auto* body = QNEW cBody;
        body->AddModel(model);
        body->SetPositionXYZ(x, y, z);
        if (mirrorY)
        {
            body->GetLocalMatrix().SetRow(1, cVector{0, -1, 0});
        }
        body->AddToParent(root);
    }

    cRenderer* renderer = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    cLayer layer;
    cBody* root = nullptr;
    cLight lights[kLights];
    cArray<cLight*> lightList;
    std::vector<cMaterial*> spriteMaterials;
};

void SceneUpdate(benchmark::State& state)
{
    cEngineScene scene;
    if (!scene.Open(kUpdateSprites))
    {
        state.SkipWithError("no OpenGL device");
        scene.Close();
        return;
    }
    scene.Frame();
    for (auto _ : state)
    {
        scene.UpdateOnly();
    }
    scene.Close();
}

// The scene's set-up: bodies of one name (every body starts "Unnamed") added to one parent,
// each renumbered on the way in. The time per body stays flat across the rows when adding
// is near-linear in the bodies already there.
void BodySetup(benchmark::State& state)
{
    int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto* root = QNEW cBody;
        std::vector<cBody*> bodies(static_cast<size_t>(count));
        for (cBody*& body : bodies)
        {
            body = QNEW cBody;
        }
        state.ResumeTiming();
        for (cBody* body : bodies)
        {
            body->AddToParent(root);
        }
        state.PauseTiming();
        delete root;
        state.ResumeTiming();
    }
    state.counters["per_body"] =
        benchmark::Counter(double(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- The plain loop --------------------------------------------------------------------------

void SetColor(GLenum face, GLenum which, uint32_t argb, float scale)
{
    GLfloat value[4] = {float((argb >> 16) & 0xFF) * scale, float((argb >> 8) & 0xFF) * scale,
                        float(argb & 0xFF) * scale, float((argb >> 24) & 0xFF) * scale};
    glMaterialfv(face, which, value);
}

class cPlainScene
{
public:
    bool Open(const cCapturedScene& source)
    {
        scene = &source;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        {
            return false;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("bench_scene plain", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window == nullptr)
        {
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (context == nullptr)
        {
            return false;
        }
        SDL_GL_SetSwapInterval(0);
        for (const cPlainMaterial& material : source.materials)
        {
            GLuint name = 0;
            if (material.texture >= 0)
            {
                glGenTextures(1, &name);
                glBindTexture(GL_TEXTURE_2D, name);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureSize, kTextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                             material.texels);
            }
            textures.push_back(name);
        }
        glViewport(0, 0, kWidth, kHeight);
        return true;
    }

    void Close()
    {
        if (context != nullptr)
        {
            // Its textures are names in its own context.
            MakeCurrent();
            for (GLuint name : textures)
            {
                if (name != 0)
                {
                    glDeleteTextures(1, &name);
                }
            }
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr)
        {
            SDL_DestroyWindow(window);
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void MakeCurrent() { SDL_GL_MakeCurrent(window, context); }

    // One frame, read back before the swap (to compare it with the engine's).
    cImage FrameToImage()
    {
        MakeCurrent();
        cImage pixels;
        Draw();
        pixels.resize(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // OpenGL's rows run from the bottom.
        std::vector<uint8_t> row(size_t(kWidth) * 4);
        for (int y = 0; y < kHeight / 2; ++y)
        {
            uint8_t* top = pixels.data() + size_t(y) * row.size();
            uint8_t* bottom = pixels.data() + size_t(kHeight - 1 - y) * row.size();
            std::memcpy(row.data(), top, row.size());
            std::memcpy(top, bottom, row.size());
            std::memcpy(bottom, row.data(), row.size());
        }
        SDL_GL_SwapWindow(window);
        return pixels;
    }

    void Frame()
    {
        Draw();
        SDL_GL_SwapWindow(window);
    }

private:
    void Draw()
    {
        const cCapturedScene& s = *scene;
        uint32_t fog = kFogColor;
        glClearColor(float((fog >> 16) & 0xFF) / 255.0f, float((fog >> 8) & 0xFF) / 255.0f, float(fog & 0xFF) / 255.0f,
                     1.0f);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);  // clockwise front faces, as the engine's geometry is wound
        glCullFace(GL_BACK);

        // Row-vector matrices load as OpenGL's column-major ones; depth 0..1 becomes -1..1.
        float projection[16];
        std::memcpy(projection, s.projection, sizeof(projection));
        for (int row = 0; row < 4; ++row)
        {
            projection[row * 4 + 2] = 2.0f * projection[row * 4 + 2] - projection[row * 4 + 3];
        }
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);

        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, kFogStart);
        glFogf(GL_FOG_END, kFogEnd);
        GLfloat fogColor[4] = {float((fog >> 16) & 0xFF) / 255.0f, float((fog >> 8) & 0xFF) / 255.0f,
                               float(fog & 0xFF) / 255.0f, 1.0f};
        glFogfv(GL_FOG_COLOR, fogColor);

        // Lights are in world space: set them under the view matrix.
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(s.view);
        for (int i = 0; i < int(s.lights.size()); ++i)
        {
            const cLight& light = s.lights[size_t(i)];
            GLenum slot = GLenum(GL_LIGHT0 + i);
            float scale = light.intensity * 0.5f / 255.0f;
            GLfloat color[4] = {float((light.color >> 16) & 0xFF) * scale, float((light.color >> 8) & 0xFF) * scale,
                                float(light.color & 0xFF) * scale, float((light.color >> 24) & 0xFF) * scale};
            glLightfv(slot, GL_DIFFUSE, color);
            glLightfv(slot, GL_SPECULAR, color);
            if (light.type == cLight::kDirectional)
            {
                GLfloat direction[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 0.0f};
                glLightfv(slot, GL_POSITION, direction);
            }
            else
            {
                GLfloat position[4] = {light.position.x, light.position.y, light.position.z, 1.0f};
                glLightfv(slot, GL_POSITION, position);
                glLightf(slot, GL_QUADRATIC_ATTENUATION, 0.1f / light.range);
            }
            glEnable(slot);
        }
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
        // The engine's geometry here has no normals: it lights with a zero one.
        glNormal3f(0.0f, 0.0f, 0.0f);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        int current = -1;
        float modelView[16];
        for (const cDrawItem& item : s.items)
        {
            if (item.material != current)
            {
                current = item.material;
                ApplyMaterial(s.materials[size_t(current)], textures[size_t(current)], s.ambientModulation);
            }
            Multiply(item.world, s.view, modelView);
            glLoadMatrixf(modelView);
            const uint8_t* base = item.vertices.data();
            glVertexPointer(3, GL_FLOAT, GLsizei(item.stride), base);
            glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, GLsizei(item.stride), base + 12);
            bool textured = (item.fvf & 0xF00) != 0;
            if (textured && textures[size_t(current)] != 0)
            {
                glEnableClientState(GL_TEXTURE_COORD_ARRAY);
                glTexCoordPointer(2, GL_FLOAT, GLsizei(item.stride), base + 16);
            }
            else
            {
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            }
            glDrawElements(GL_TRIANGLES, GLsizei(item.indices.size()), GL_UNSIGNED_SHORT, item.indices.data());
        }
    }

    static void Multiply(const float* a, const float* b, float* out)
    {
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
            {
                float sum = 0.0f;
                for (int k = 0; k < 4; ++k)
                {
                    sum += a[row * 4 + k] * b[k * 4 + column];
                }
                out[row * 4 + column] = sum;
            }
        }
    }

    static void ApplyMaterial(const cPlainMaterial& material, GLuint texture, uint32_t ambientModulation)
    {
        const RenderStateBlock& states = material.states;
        if (states.lighting)
        {
            glEnable(GL_LIGHTING);
        }
        else
        {
            glDisable(GL_LIGHTING);
        }
        if (states.alphaBlend)
        {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        else
        {
            glDisable(GL_BLEND);
        }
        glDepthMask(states.zWrite ? GL_TRUE : GL_FALSE);
        if (states.alphaTest)
        {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GEQUAL, float(states.alphaRef) / 255.0f);
        }
        else
        {
            glDisable(GL_ALPHA_TEST);
        }
        ApplyLighting(material.colors, ambientModulation);
        if (texture != 0)
        {
            glEnable(GL_TEXTURE_2D);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        else
        {
            glDisable(GL_TEXTURE_2D);
        }
    }

    // As the engine lights: the vertex colour is the ambient colour, and the diffuse one too when
    // the material's diffuse is white; a byte of 20 is 1.0; the scene's ambient is the material's
    // scaled by the renderer's modulation; no specular colour, no highlight.
    static void ApplyLighting(const MaterialColors& colors, uint32_t ambientModulation)
    {
        glColorMaterial(GL_FRONT_AND_BACK, colors.diffuse == 0xFFFFFFFF ? GL_AMBIENT_AND_DIFFUSE : GL_AMBIENT);
        glEnable(GL_COLOR_MATERIAL);
        GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, zero);
        SetColor(GL_FRONT_AND_BACK, GL_DIFFUSE, colors.diffuse, 0.05f);
        SetColor(GL_FRONT_AND_BACK, GL_EMISSION, colors.emissive, 0.05f);
        bool specular = colors.specular != 0;
        if (specular)
        {
            SetColor(GL_FRONT_AND_BACK, GL_SPECULAR, colors.specular, 0.05f);
        }
        else
        {
            glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, zero);
        }
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, specular ? std::clamp(colors.power, 0.0f, 128.0f) : 0.0f);
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, specular ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        uint32_t ambient = 0;
        for (int shift = 0; shift < 32; shift += 8)
        {
            uint32_t modulation = (ambientModulation >> shift) & 0xFF;
            uint32_t channel = (colors.ambient >> shift) & 0xFF;
            ambient |= std::min<uint32_t>(255, (modulation * channel * 4) >> 8) << shift;
        }
        GLfloat sceneAmbient[4] = {float((ambient >> 16) & 0xFF) / 255.0f, float((ambient >> 8) & 0xFF) / 255.0f,
                                   float(ambient & 0xFF) / 255.0f, float((ambient >> 24) & 0xFF) / 255.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
    }

    const cCapturedScene* scene = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::vector<GLuint> textures;
};

// The share of pixels in which some channel differs by more than kPixelTolerance.
double DifferingShare(const cImage& a, const cImage& b)
{
    if (a.size() != b.size() || a.empty())
    {
        return 1.0;
    }
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i += 4)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            if (std::abs(int(a[i + c]) - int(b[i + c])) > kPixelTolerance)
            {
                differing++;
                break;
            }
        }
    }
    return double(differing) / double(a.size() / 4);
}

void WriteImage(const cImage& pixels, const char* name, int sprites)
{
    const char* folder = std::getenv("BENCH_SCENE_IMAGES");
    if (folder != nullptr && !pixels.empty())
    {
        std::string path = std::string(folder) + "/" + name + std::to_string(sprites) + ".png";
        stbi_write_png(path.c_str(), kWidth, kHeight, 4, pixels.data(), kWidth * 4);
    }
}

// One frame of either loop, finished on the device, in seconds.
template <class tScene>
double FinishedFrame(tScene& scene)
{
    scene.MakeCurrent();
    auto start = std::chrono::steady_clock::now();
    scene.Frame();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2.0;
}

// Engine and plain frames alternating, the order swapped every pair.
void FramePairs(benchmark::State& state)
{
    int sprites = int(state.range(0));
    cEngineScene engine;
    cPlainScene plain;
    cCapturedScene captured;
    if (!engine.Open(sprites))
    {
        state.SkipWithError("no OpenGL device");
        engine.Close();
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        engine.Frame();
    }
    engine.Capture(captured);
    cImage engineImage = engine.FrameToImage();
    if (!plain.Open(captured))
    {
        state.SkipWithError("no OpenGL context");
        plain.Close();
        engine.MakeCurrent();
        engine.Close();
        return;
    }
    cImage plainImage = plain.FrameToImage();
    WriteImage(engineImage, "engine", sprites);
    WriteImage(plainImage, "plain", sprites);
    double differing = DifferingShare(engineImage, plainImage);
    state.counters["differing"] = differing;
    if (differing > kMostDifferingShare)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "the plain loop draws another frame: %.1f%% of its pixels differ",
                      differing * 100.0);
        state.SkipWithError(message);
        plain.Close();
        engine.MakeCurrent();
        engine.Close();
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        FinishedFrame(engine);
        FinishedFrame(plain);
    }
    std::vector<double> ratios;
    std::vector<double> engineTimes;
    std::vector<double> plainTimes;
    for (auto _ : state)
    {
        double engineTime = 0.0;
        double plainTime = 0.0;
        if (ratios.size() % 2 == 0)
        {
            engineTime = FinishedFrame(engine);
            plainTime = FinishedFrame(plain);
        }
        else
        {
            plainTime = FinishedFrame(plain);
            engineTime = FinishedFrame(engine);
        }
        ratios.push_back(engineTime / plainTime);
        engineTimes.push_back(engineTime);
        plainTimes.push_back(plainTime);
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["engine_ms"] = Median(engineTimes) * 1000.0;
    state.counters["plain_ms"] = Median(plainTimes) * 1000.0;
    state.counters["draws"] = double(captured.items.size());
    std::printf("%5d sprites, %zu draws: engine %.3f ms, plain %.3f ms, median engine / plain %.3f (target at most "
                "1.10)\n",
                sprites, captured.items.size(), Median(engineTimes) * 1000.0, Median(plainTimes) * 1000.0,
                Median(ratios));
    plain.Close();
    engine.MakeCurrent();
    engine.Close();
}

BENCHMARK(FramePairs)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kFramePairs)
    ->UseRealTime();
BENCHMARK(SceneUpdate)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BodySetup)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    if (SDL_getenv("SDL_VIDEODRIVER") == nullptr)
    {
        SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
