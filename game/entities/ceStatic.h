#pragma once
// A decorative prop placed in a world file (class tag "STATIC"): rocks, plants, buildings. Its
// Model property names the model; the model itself is an animated object held as the prop's
// child, never saved, so a saved world keeps only the prop and its Model line, which rebuilds
// it when read back. Model "0" or empty shows nothing.
#include "engine/graphics/cBody.h"
#include "source/base/cString.h"

class cAnimatedObject;

class ceStatic : public cBody
{
public:
    static constexpr int kModel = 23;

    // Tag "STATIC", no model body.
    ceStatic();

    void UpdateProperty(cProperty& property) override;
    // Model replaces whatever model the prop showed.
    void CommitProperty(cProperty& property) override;
    // Creates the model body with the lighted material.
    void Init() override;
    cBody* Spawn(const cString& spawnName) override;

    cAnimatedObject* GetModelBody() const { return modelBody; }

private:
    void SetModel(const cString& name);

    cAnimatedObject* modelBody = nullptr;
};
