// The production's seven scenes, each made in code by its own file
// (SceneIntro.cpp, SceneMain.cpp, ...), and the table that pairs each with
// the file the scene registry loads. Called by make-content and the content tests.
#pragma once

#include <memory>
#include <string>

#include "scene/Scene.h"

// Each builder returns the finished scene, or null with `error` set when an
// input it reads (a font) is missing.
std::unique_ptr<Scene> MakeDreiScene(std::string& error);       // INTROSCENE2, data/drei.vx8
std::unique_ptr<Scene> MakeIntroScene(std::string& error);      // INTROSCENE, data/intro.vx8
std::unique_ptr<Scene> MakeMainScene(std::string& error);       // MAINSCENE, data/scene.vx8
std::unique_ptr<Scene> MakeRussenScene(std::string& error);     // RUSSEN, data/russen.vx8
std::unique_ptr<Scene> MakeCreditsScene(std::string& error);    // CREDITS, data/creds.vx8
std::unique_ptr<Scene> MakeOverlayScene(std::string& error);    // OVERLAYMASK, data/overlaymask.vx8
std::unique_ptr<Scene> MakeExplosionScene(std::string& error);  // EXPLOSION, data/explo.vx8

struct SceneRecipe {
  const char* Alias;     // the Scene Alias the timeline uses
  const char* FileName;  // file name inside the data folder
  std::unique_ptr<Scene> (*Make)(std::string& error);
};

constexpr int SceneRecipeCount = 7;
// In the scene registry's order.
extern const SceneRecipe SceneRecipes[SceneRecipeCount];

// The loop length of the overlay: one 7500 ms pattern, so its animation repeats
// in step with the music over the whole production.
constexpr int32_t OverlayEndFrame = 39999;
