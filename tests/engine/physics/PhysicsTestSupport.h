#pragma once
// Shared pieces of the physics tests: a fixture with an interpreter (groups need
// one), a log capture and the heap check, and small builders for shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/cInterpreter.h"
#include "engine/physics/cpLine.h"
#include "engine/physics/cpPlane.h"
#include "engine/physics/cpPoint.h"
#include "engine/physics/cpSphere.h"
#include "tests/support/cHeapLeakCheck.h"
#include "tests/support/cLogCapture.h"

class cPhysicsTest : public cHeapCheckedTest
{
protected:
    ~cPhysicsTest() override { delete interpreter; }
    void SetUp() override { log.Clear(); }

    int CountWarnings(const char* text)
    {
        int count = 0;
        for (const cLoggedLine& line : log.Lines())
        {
            if (line.text == text)
            {
                count++;
            }
        }
        return count;
    }

    cLogCapture log;
    cInterpreter* interpreter = QNEW cInterpreter();
};

// A sphere with its bounds computed (Update with step 0 moves nothing).
inline void PlaceSphere(cpSphere& sphere, const cVector& at, float radius, float mass = 1.0f)
{
    sphere.SetRadius(radius);
    sphere.SetMass(mass);
    sphere.SetPosition(at);
    sphere.Update(0.0f, 0.0f);
}

inline void PlaceLine(cpLine& line, const cVector& from, const cVector& to)
{
    line.SetPosition(from);
    line.SetEnd(to);
    line.Update(0.0f, 0.0f);
}

inline void ExpectVectorNear(const cVector& actual, const cVector& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline bool IsFinite(const cVector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
