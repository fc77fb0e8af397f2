#include "engine/core/cQorrin.h"

cQorrin* cQorrin::instance = nullptr;

cQorrin::cQorrin()
{
    instance = this;
}

cQorrin::~cQorrin()
{
    if (instance == this)
    {
        instance = nullptr;
    }
}

void cQorrin::SendToEditor(const cString&, const void*, int) {}
