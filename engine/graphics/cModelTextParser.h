#pragma once
// The text model form ".q3dt", written by the outside exporter: CR LF lines of keywords
// ("*MESH", "*VERTICES", ...) and number rows, in the exporter's conventions, which are
// converted on reading: positions and normals (x, y, z) become (-x, y, z), triangles (a, b, c)
// become (a, c, b), texture coordinates (u, v) become (u, 1 - v), angles in degrees (x, y, z)
// become (x, -y, -z) in radians, colours r g b a become ARGB (0 meaning white). A line that is
// empty or does not start with "*" is a number row of the open block; blank lines are skipped.
// Pass 1 makes the parts, meshes, vertices and subsets (one per triangle cluster, named and
// textured after its cluster's texture); pass 2 links parents, deformers and weights.
// Input the format cannot hold (short rows, rows past a count, numbers out of range, more than
// 31 clusters, a part below itself) is logged with its line number and skipped; the model
// then loads as far as it goes, and HasErrors tells the loader to keep the text.
#include "engine/graphics/VertexFormat.h"
#include "source/base/cArray.h"
#include "source/base/cString.h"

#include <cstdint>

class cAnimatedObject;
class cBone;
class cCommand;
class cSkin;

class cModelTextParser
{
public:
    static constexpr int kClusters = 32;  // cluster 0 holds the triangles no cluster claims

    cModelTextParser(cAnimatedObject& object, cArray<cBone*>& parts, const cString& modelName, const char* text,
                     int size);
    ~cModelTextParser();
    cModelTextParser(const cModelTextParser&) = delete;
    cModelTextParser& operator=(const cModelTextParser&) = delete;

    // Both passes; every part ends up attached (to the object when no line attached it).
    void Parse();
    bool HasErrors() const { return errorCount > 0; }

private:
    enum class eBlock
    {
        None,
        Vertices,
        Triangles,
        Normals,
        Colors,
        Uvs,
        Cluster,
        Deformers,
        Weights,
    };
    struct cTriangle
    {
        int32_t index[3];
        int32_t cluster;
        bool given;  // a row came for it
    };

    // Calls (this->*handle)(command, isRow) for every line but blank ones.
    void ForEachLine(void (cModelTextParser::*handle)(const cCommand&, bool));
    void Pass1(const cCommand& line, bool isRow);
    void Pass2(const cCommand& line, bool isRow);
    void Row1(const cCommand& line);
    void Row2(const cCommand& line);
    void StartPart(const cCommand& line, bool withMesh);
    void FinishMesh();
    void WriteSubsets();
    void Parent(const cCommand& line);
    void AttachLeftovers();

    // Numbers of a row (all its words) or a keyword line (its arguments).
    static int RowCount(const cCommand& line);
    static float RowNumber(const cCommand& line, int index);
    bool NeedNumbers(const cCommand& line, bool isRow, int count);
    bool NeedMesh(const cCommand& line);
    // The row number of a counted block, or -1 (logged) past its count.
    int NextRow(int count);
    static bool ToIndex(float value, int64_t& index);
    void Error(const cString& text);

    cAnimatedObject& object;
    cArray<cBone*>& parts;
    cString modelName;
    const char* text;
    int size;
    int lineNumber = 0;
    int errorCount = 0;

    cBone* part = nullptr;
    cSkin* mesh = nullptr;
    eBlock block = eBlock::None;
    int rowNumber = 0;
    int blockCluster = 0;
    int partIndex = -1;  // pass 2 meets the parts in the order pass 1 made them

    // The mesh being read in pass 1.
    cArray<cNormalColorUvVertex> vertices;
    int vertexRows = 0;
    bool verticesGiven = false;
    cArray<cTriangle> triangles;
    int clusterCount = 0;
    int currentCluster = 0;  // -1 after a refused cluster
    cString clusterTextures[kClusters];
};
