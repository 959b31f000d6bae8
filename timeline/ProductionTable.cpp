// The production's scene registry and timeline, one row per line, in the order they are
// registered and added. Read by ProductionBuild and by the content tools.
#include "timeline/ProductionTable.h"

// Each row pairs a scene file with the Scene Alias that the Timeline rows below use in their
// SceneAlias column, so every alias a layer names must appear here exactly once. The array has a
// fixed size: adding an eighth row will not compile until ProductionSceneCount is raised, and a
// missing row would be left as null pointers. The Timeline's times follow its stated rule. For
// example, 937 is two sixteenths (7500 / 16 × 2 = 937.5, cut down to 937), and row 5 ends at 30000
// + 4687, which is ten sixteenths (4687.5, cut down).
const SceneRow SceneRegistry[ProductionSceneCount] = {
    // File                     Alias
    {"data/drei.vx8",          "INTROSCENE2"},  // loaded though no layer shows it
    {"data/intro.vx8",         "INTROSCENE"},
    {"data/scene.vx8",         "MAINSCENE"},
    {"data/russen.vx8",        "RUSSEN"},
    {"data/creds.vx8",         "CREDITS"},
    {"data/overlaymask.vx8",   "OVERLAYMASK"},
    {"data/explo.vx8",         "EXPLOSION"},
};

// Times are sixteenths of a 7500 ms pattern cut down to the whole millisecond; overlapping
// rows cross-fade.
const Layer Timeline[ProductionLayerCount] = {
    // Start   End  SceneAlias     CameraName  Speed Offset Order FadeIn/Len  FadeOut/Len Transparent  Row
    { 15000, 221250, "OVERLAYMASK", "Camera01", 1.0f,   0, 4,  true, 1875,  true, 3750, true },  // 1
    {     0,   9375, "INTROSCENE",  "Camera01", 1.0f,   0, 2,  true, 3750,  true, 1875, false},  // 2
    {  7500,  15937, "INTROSCENE",  "Camera03", 1.0f,   0, 3,  true, 1875,  true,  937, false},  // 3
    { 15000,  30000, "CREDITS",     "Camera01", 0.5f,   0, 2,  true,  937,  true,  937, false},  // 4
    { 30000,  34687, "MAINSCENE",   "Camera06", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 5
    { 33750,  38437, "MAINSCENE",   "Camera01", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 6
    { 37500,  42187, "MAINSCENE",   "Camera07", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 7
    { 41250,  45937, "MAINSCENE",   "Camera08", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 8
    { 45000,  49687, "MAINSCENE",   "Camera17", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 9
    { 48750,  53437, "MAINSCENE",   "Camera18", 1.0f,  33, 3,  true,  937,  true,  937, false},  // 10
    { 52500,  57187, "MAINSCENE",   "Camera19", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 11
    { 56250,  60000, "MAINSCENE",   "Camera20", 1.0f,  85, 3,  true,  937,  true,  937, false},  // 12
    { 60000,  64687, "MAINSCENE",   "Camera15", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 13
    { 63750,  68437, "MAINSCENE",   "Camera11", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 14
    { 67500,  75937, "MAINSCENE",   "Camera14", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 15
    { 75000,  83437, "MAINSCENE",   "Camera12", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 16
    { 82500,  87187, "MAINSCENE",   "Camera04", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 17
    { 86250,  90000, "MAINSCENE",   "Camera16", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 18
    { 90000,  98437, "MAINSCENE",   "Camera11", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 19
    { 97500, 105937, "MAINSCENE",   "Camera10", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 20
    {105000, 113437, "MAINSCENE",   "Camera09", 1.0f,   0, 2,  true,  937,  true,  937, false},  // 21
    {112500, 120937, "MAINSCENE",   "Camera21", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 22
    {120000, 128437, "MAINSCENE",   "Camera13", 1.0f, 100, 2, false,    0,  true,  937, false},  // 23
    {126562, 135937, "MAINSCENE",   "Camera22", 1.0f, 220, 3,  true,  937,  true,  937, false},  // 24
    {134062, 143437, "MAINSCENE",   "Camera23", 1.0f,   0, 3,  true,  937,  true,  937, false},  // 25
    {142500, 150000, "MAINSCENE",   "Camera26", 1.0f,  90, 2,  true,  937,  true,  937, false},  // 26
    {150000, 154687, "MAINSCENE",   "Camera24", 1.0f,   0, 3,  true,  937,  true, 1875, false},  // 27
    {153750, 158437, "MAINSCENE",   "Camera25", 1.0f, 112, 3,  true,  937,  true,  937, false},  // 28
    {157500, 162187, "MAINSCENE",   "Camera24", 1.0f, 225, 3,  true,  937,  true,  937, false},  // 29
    {161250, 165937, "MAINSCENE",   "Camera25", 1.0f, 337, 3,  true,  937,  true,  937, false},  // 30
    {165000, 169687, "MAINSCENE",   "Camera24", 1.0f,   0, 3,  true,  937,  true, 1875, false},  // 31
    {167812, 173437, "MAINSCENE",   "Camera25", 1.0f, 112, 3,  true,  937,  true,  937, false},  // 32
    {171562, 177187, "MAINSCENE",   "Camera24", 1.0f, 225, 3,  true,  937,  true,  937, false},  // 33
    {175312, 180000, "MAINSCENE",   "Camera25", 1.0f, 337, 3,  true,  937,  true,  937, false},  // 34
    {180000, 188437, "RUSSEN",      "Camera02", 0.5f,   0, 3,  true,  937,  true,  937, false},  // 35
    {187500, 195937, "RUSSEN",      "Camera03", 0.5f,   0, 2,  true,  937,  true,  937, false},  // 36
    {195000, 203437, "RUSSEN",      "Camera04", 0.5f,   0, 3,  true,  937,  true,  937, false},  // 37
    {202500, 210937, "RUSSEN",      "Camera03", 0.5f,  60, 2,  true,  937,  true,  937, false},  // 38
    {210000, 221250, "EXPLOSION",   "Camera01", 1.0f,   0, 3,  true,  937,  true, 3750, false},  // 39
    {210000, 221250, "INTROSCENE",  "Camera02", 1.0f,   0, 4,  true,  937,  true, 3750, true },  // 40
};
