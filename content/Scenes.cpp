// The recipe table: which builder makes which scene file, in the scene
// registry's order. The file names match timeline/ProductionTable's paths.
#include "content/Scenes.h"

const SceneRecipe SceneRecipes[SceneRecipeCount] = {
    {"INTROSCENE2", "drei.vx8", MakeDreiScene},
    {"INTROSCENE", "intro.vx8", MakeIntroScene},
    {"MAINSCENE", "scene.vx8", MakeMainScene},
    {"RUSSEN", "russen.vx8", MakeRussenScene},
    {"CREDITS", "creds.vx8", MakeCreditsScene},
    {"OVERLAYMASK", "overlaymask.vx8", MakeOverlayScene},
    {"EXPLOSION", "explo.vx8", MakeExplosionScene},
};
