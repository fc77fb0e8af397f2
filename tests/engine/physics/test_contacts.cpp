/*
 * Checks what TestContact reports for pairs of spheres, points, planes, lines and the plain base
 * entity: whether they hit, which of the two becomes the record's a, and the depth, normal and
 * point. A matrix first covers every ordered pair, with the captured log showing which pairs are
 * not handled; tables of worked cases then check the geometry. Shapes must be brought up to date
 * before they are tested: the Place helpers end with an Update of step 0, and a plane needs
 * UpdateTransform before its matrix counts. The last test leaves contacts aside and pins when a
 * line refreshes its boxes.
 */
#include <string>
#include <vector>

#include "engine/physics/cContact.h"
#include "source/base/FloatMath.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace
{
class cContactTest : public cPhysicsTest
{
};

// Two of every shape, placed so that every pair a test handles overlaps.
struct cShapeSet
{
    // The offset shifts everything but the plane and the base entity along x, so two sets overlap
    // without coinciding. The plane stays at z 0, and the line runs through it from z 5 to z -5,
    // leaning slightly in y. At offsets 0 and 0.25 a line passes at most 0.75 from the other set's
    // sphere centre, within its radius of 1.
    cShapeSet(float offset)
    {
        PlaceSphere(sphere, cVector{offset, 0.0f, 0.0f}, 1.0f);
        point.SetPosition(cVector{0.5f + offset, 0.0f, 0.0f});
        point.Update(0.0f, 0.0f);
        plane.Update(0.0f, 0.0f);
        plane.UpdateTransform(cMatrix(), false);
        PlaceLine(line, cVector{0.5f + offset, 0.0f, 5.0f}, cVector{0.5f + offset, 0.1f, -5.0f});
    }

    // The order here must match the enum, the names and the rows and columns of the matrix in the
    // test below; a new shape has to be added to all of them. The index is not checked and must
    // lie in 0 to 4.
    cPhysicsEntity* Get(int index)
    {
        cPhysicsEntity* shapes[] = {&sphere, &point, &plane, &line, &none};
        return shapes[index];
    }

    cpSphere sphere;
    cpPoint point;
    cpPlane plane;
    cpLine line;
    cPhysicsEntity none;
};

TEST_F(cContactTest, OutcomeMatrixOverOrderedPairsOfShapes)
{
    cShapeSet first(0.0f);
    cShapeSet second(0.25f);
    log.Clear();  // the base entity's bounds were logged while placing

    enum
    {
        S,
        P,
        Pl,
        L,
        N
    };
    struct cOutcome
    {
        bool hit;
        int aShape;  // shape index of the record's a: who ran the test
        int warnings;
    };
    const char* names[] = {"Sphere", "Point", "Plane", "Line", "None"};
    // Rows: the entity asked first; columns: the other. a = -1: the miss keeps no roles worth checking.
    const cOutcome matrix[5][5] = {
        /* Sphere */ {{true, S, 0}, {true, S, 0}, {false, -1, 1}, {true, L, 0}, {false, -1, 1}},
        /* Point  */ {{true, S, 0}, {false, -1, 1}, {false, Pl, 0}, {false, L, 0}, {false, -1, 1}},
        /* Plane  */ {{false, -1, 1}, {false, Pl, 0}, {false, Pl, 0}, {true, Pl, 0}, {false, -1, 1}},
        /* Line   */ {{true, L, 0}, {false, L, 0}, {true, Pl, 0}, {false, L, 0}, {false, -1, 1}},
        /* None   */ {{false, -1, 1}, {false, -1, 1}, {false, -1, 1}, {false, -1, 1}, {false, -1, 1}},
    };
    // The row comes from one set and the column from the other, so the diagonal tests two
    // different entities of one shape, not an entity against itself.
    for (int row = 0; row < 5; ++row)
    {
        for (int column = 0; column < 5; ++column)
        {
            cPhysicsEntity* tested = first.Get(row);
            cPhysicsEntity* other = second.Get(column);
            const cOutcome& expected = matrix[row][column];
            std::string pair = std::string(names[row]) + " -> " + names[column];
            log.Clear();
            cContact contact;
            contact.hit = !expected.hit;  // the test must overwrite it
            bool hit = tested->TestContact(contact, other, true);
            EXPECT_EQ(hit, expected.hit) << pair;
            EXPECT_EQ(contact.hit, expected.hit) << pair;
            EXPECT_EQ(CountWarnings("TestContact not implemented"), expected.warnings) << pair;
            // The total is compared too, so a log line with any other text also fails the pair.
            EXPECT_EQ(int(log.Lines().size()), expected.warnings) << pair;
            // A miss may still have roles to check: Point -> Plane does not hit, yet the plane
            // must stand as a.
            if (expected.aShape >= 0)
            {
                ASSERT_NE(contact.a, nullptr) << pair;
                EXPECT_STREQ(contact.a->GetShapeName().GetText(), names[expected.aShape]) << pair;
                // The roles are the two entities, exchanged when the other side ran the test.
                bool asked = contact.a == tested && contact.b == other;
                bool swapped = contact.a == other && contact.b == tested;
                // The name alone cannot tell two spheres apart, so the pointers are compared as
                // well. For Sphere -> Line the line is a and the sphere that was asked is b.
                EXPECT_TRUE(asked || swapped) << pair;
            }
        }
    }
    std::vector<cLoggedLine> lines;
    log.Clear();
    cContact contact;
    // Sphere against plane is one of the pairs the matrix expects to warn; here the whole log line
    // is checked, not just its text.
    first.sphere.TestContact(contact, &second.plane, true);
    lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "PhysicsEntity");
    EXPECT_EQ(lines[0].tag, "");
    EXPECT_EQ(lines[0].level, 3);
}

TEST_F(cContactTest, SphereAgainstSphereAndPoint)
{
    // The tested sphere sits at the origin and the other body at q. Depth is ra + rb less the
    // distance, the normal points from a to b, and the point lies midway through the overlap. For
    // radii 2 and 1 at x 2 the surfaces are at 2 and 1, so the depth is 1 and the point x 1.5.
    struct cCase
    {
        const char* what;
        float ra;
        cVector q;
        float rb;  // 0: a point
        bool hit;
        float depth;
        cVector normal;
        cVector point;
    };
    // Exact touching counts as a hit of depth 0. Coincident centres give no direction, so the
    // normal is zero while the depth is the full 2 + 1 = 3.
    const cCase cases[] = {
        {"touching", 1.0f, {2.0f, 0.0f, 0.0f}, 1.0f, true, 0.0f, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"coincident", 2.0f, {0.0f, 0.0f, 0.0f}, 1.0f, true, 3.0f, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"r 2 vs r 1 at x 2", 2.0f, {2.0f, 0.0f, 0.0f}, 1.0f, true, 1.0f, {1.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}},
        {"apart", 1.0f, {0.0f, 2.01f, 0.0f}, 1.0f, false, 0.0f, {}, {}},
        {"diagonal", 1.0f, {0.0f, 1.2f, 1.6f}, 1.5f, true, 0.5f, {0.0f, 0.6f, 0.8f}, {0.0f, 0.45f, 0.6f}},
        {"point inside", 1.0f, {0.0f, 0.0f, -0.5f}, 0.0f, true, 0.5f, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -0.75f}},
        {"point on the surface", 1.0f, {1.0f, 0.0f, 0.0f}, 0.0f, true, 0.0f, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"point outside", 1.0f, {1.01f, 0.0f, 0.0f}, 0.0f, false, 0.0f, {}, {}},
    };
    for (const cCase& c : cases)
    {
        cpSphere a;
        PlaceSphere(a, cVector{}, c.ra);
        cpSphere ball;
        cpPoint point;
        cPhysicsEntity* b = &point;
        if (c.rb > 0.0f)
        {
            PlaceSphere(ball, c.q, c.rb);
            b = &ball;
        }
        point.SetPosition(c.q);
        cContact contact;
        ASSERT_EQ(a.TestContact(contact, b, true), c.hit) << c.what;
        // The roles are checked before looking at the hit, as they must be filled in on a miss
        // too.
        EXPECT_EQ(contact.a, &a) << c.what;
        EXPECT_EQ(contact.b, b) << c.what;
        if (c.hit)
        {
            EXPECT_NEAR(contact.depth, c.depth, 1e-6f) << c.what;
            ExpectVectorNear(contact.normal, c.normal);
            ExpectVectorNear(contact.point, c.point);
        }
    }
}

TEST_F(cContactTest, PlaneAgainstLineTreatsTheLineAsInfinite)
{
    cpPlane plane;
    cpLine line;
    plane.UpdateTransform(cMatrix(), false);
    cContact contact;

    // From z 10 to z 9 through a plane at z 0: hit at the origin although the segment ends at 9.
    PlaceLine(line, cVector{0.0f, 0.0f, 10.0f}, cVector{0.0f, 0.0f, 9.0f});
    ASSERT_TRUE(plane.TestContact(contact, &line, true));
    ExpectVectorNear(contact.point, cVector{});
    ExpectVectorNear(contact.normal, cVector{0.0f, 0.0f, -1.0f});
    EXPECT_EQ(contact.depth, 0.0f);

    // Parallel to the plane, and of zero length: no hit.
    PlaceLine(line, cVector{1.0f, 0.0f, 0.0f}, cVector{1.0f, 1.0f, 0.0f});
    // This line lies within the plane itself, at z 0, and still does not count as a hit.
    EXPECT_FALSE(plane.TestContact(contact, &line, true));
    PlaceLine(line, cVector{1.0f, 0.0f, 3.0f}, cVector{1.0f, 0.0f, 3.0f});
    EXPECT_FALSE(plane.TestContact(contact, &line, true));

    // Turned a quarter about x and moved to y 5: the normal is minus row 2, (0, 1, 0). The plane
    // reads its world matrix, so the turn counts only after the transform update.
    PlaceLine(line, cVector{1.0f, 0.0f, 0.0f}, cVector{1.0f, 1.0f, 0.0f});
    cMatrix turned;
    turned.RotateX(kPi / 2.0f);
    turned.SetTranslation(cVector{0.0f, 5.0f, 0.0f});
    plane.SetLocalMatrix(turned);
    EXPECT_FALSE(plane.TestContact(contact, &line, true));
    plane.UpdateTransform(cMatrix(), false);
    // The line spans y 0 to 1 and the plane now stands at y 5, so the hit is 4 beyond the
    // segment's end. Although the line is asked, the plane becomes a.
    ASSERT_TRUE(line.TestContact(contact, &plane, true));
    EXPECT_EQ(contact.a, &plane);
    EXPECT_EQ(contact.b, &line);
    ExpectVectorNear(contact.point, cVector{1.0f, 5.0f, 0.0f});
    ExpectVectorNear(contact.normal, cVector{0.0f, 1.0f, 0.0f});
}

TEST_F(cContactTest, LineAgainstSphereMeasuresFromTheNearestPointOfTheSegment)
{
    // The normal runs from the nearest point of the segment to the sphere's centre. In every hit
    // that distance is 0.5, and the expected point lies 0.75 along the normal, halfway between 0.5
    // and the radius 1. Past the end and off the axis, the nearest point is (10, 0, 0), the normal
    // (0.6, 0.8, 0) and the point (10.45, 0.6, 0). A segment of zero length behaves as a single
    // point.
    struct cCase
    {
        const char* what;
        cVector start;
        cVector end;
        cVector centre;
        bool hit;
        cVector normal;
        cVector point;
    };
    const cVector origin{};
    const cVector tenX{10.0f, 0.0f, 0.0f};
    const cCase cases[] = {
        {"before the start", origin, tenX, {-0.5f, 0.0f, 0.0f}, true, {-1.0f, 0.0f, 0.0f}, {-0.75f, 0.0f, 0.0f}},
        {"far before the start", origin, tenX, {-1.5f, 0.0f, 0.0f}, false, {}, {}},
        {"past the end", origin, tenX, {10.5f, 0.0f, 0.0f}, true, {1.0f, 0.0f, 0.0f}, {10.75f, 0.0f, 0.0f}},
        {"past the end, off the axis", origin, tenX, {10.3f, 0.4f, 0.0f}, true, {0.6f, 0.8f, 0.0f}, {10.45f, 0.6f, 0.0f}},
        {"middle", origin, tenX, {4.0f, 0.5f, 0.0f}, true, {0.0f, 1.0f, 0.0f}, {4.0f, 0.75f, 0.0f}},
        {"middle, out of reach", origin, tenX, {4.0f, 1.5f, 0.0f}, false, {}, {}},
        {"zero length", {3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, 0.0f}, {3.0f, 0.0f, -0.5f}, true, {0.0f, 0.0f, -1.0f},
         {3.0f, 0.0f, -0.75f}},
    };
    for (const cCase& c : cases)
    {
        cpLine line;
        PlaceLine(line, c.start, c.end);
        cpSphere sphere;
        PlaceSphere(sphere, c.centre, 1.0f);
        cContact contact;
        // Asked from either side, the line runs the test.
        ASSERT_EQ(sphere.TestContact(contact, &line, true), c.hit) << c.what;
        if (c.hit)
        {
            EXPECT_EQ(contact.a, &line) << c.what;
            EXPECT_EQ(contact.b, &sphere) << c.what;
            ExpectVectorNear(contact.normal, c.normal);
            ExpectVectorNear(contact.point, c.point);
        }
    }
}

TEST_F(cContactTest, LineBoxesFollowTheEndsOnlyAfterSetEnd)
{
    cpLine line;
    PlaceLine(line, cVector{4.0f, -1.0f, 2.0f}, cVector{1.0f, 3.0f, 2.0f});
    // The ends differ by (-3, 4, 0), so the radius is the full length of 5, not half of it.
    EXPECT_FLOAT_EQ(line.GetBoundingRadius(), 5.0f);
    ExpectVectorNear(line.GetWorldBox().min, cVector{1.0f, -1.0f, 2.0f});
    ExpectVectorNear(line.GetWorldBox().max, cVector{4.0f, 3.0f, 2.0f});
    // The local box holds the same coordinates as the world box; it is not measured from the start
    // of the line.
    ExpectVectorNear(line.GetLocalBox().max, cVector{4.0f, 3.0f, 2.0f});

    line.SetPosition(cVector{10.0f, 10.0f, 10.0f});
    line.Update(0.01f, 0.0f);
    // The start has moved to (10, 10, 10) and an update has run, yet the box is still the old one.
    // Whoever moves the start must call SetEnd as well to refresh it.
    ExpectVectorNear(line.GetWorldBox().max, cVector{4.0f, 3.0f, 2.0f});
    line.SetEnd(cVector{12.0f, 10.0f, 10.0f});
    line.Update(0.01f, 0.0f);
    ExpectVectorNear(line.GetWorldBox().min, cVector{10.0f, 10.0f, 10.0f});
    ExpectVectorNear(line.GetWorldBox().max, cVector{12.0f, 10.0f, 10.0f});
    EXPECT_FALSE(line.IsMovable());
}
}
