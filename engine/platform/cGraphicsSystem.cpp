/*
 * Keeps one process-wide factory in a function-local static, which SetFactory replaces and Create
 * calls, falling back to OpenGL while it is empty.
 */
#include "engine/platform/cGraphicsSystem.h"

#include "engine/platform/cGLGraphicsSystem.h"

namespace
{

std::function<cGraphicsSystem*()>& Factory()
{
    static std::function<cGraphicsSystem*()> factory;
    return factory;
}

}  // namespace

cGraphicsSystem* cGraphicsSystem::Create()
{
    if (Factory())
    {
        return Factory()();
    }
    return cGLGraphicsSystem::Create();
}

void cGraphicsSystem::SetFactory(std::function<cGraphicsSystem*()> factory)
{
    Factory() = std::move(factory);
}
