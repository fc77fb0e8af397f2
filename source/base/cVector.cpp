#include "source/base/cVector.h"

#include "source/base/FloatMath.h"

float cVector::Length() const
{
    return Sqrt(x * x + y * y + z * z);
}

void cVector::Normalize()
{
    // Testing the length rather than the components also keeps vectors so
    // short that their squared length underflows to 0 from becoming NaN.
    const float length = Length();
    if (length == 0.0f)
    {
        return;
    }
    x /= length;
    y /= length;
    z /= length;
}

bool cVector::IsZero() const
{
    return x == 0.0f && y == 0.0f && z == 0.0f;
}

cVector Normalized(const cVector& v)
{
    cVector result = v;
    result.Normalize();
    return result;
}
