// Interim: the built-in production as a description; reading and writing files follow.
#include "timeline/ProductionFile.h"

#include "timeline/ProductionTable.h"

ProductionDescription BuiltInProduction() {
  ProductionDescription production;
  production.Name = "NOCTURNE";
  production.Music = "data/nocturne.mp3";
  production.End = 221250;
  for (const SceneRow& row : SceneRegistry) production.Scenes.push_back({row.Alias, row.File});
  for (const TimelineRow& row : Timeline) {
    ProductionLayer layer;
    layer.Start = row.Start;
    layer.End = row.End;
    layer.Scene = row.SceneAlias;
    layer.Camera = row.CameraName;
    layer.Speed = row.Speed;
    layer.FrameOffset = row.FrameOffset;
    layer.Order = row.Order;
    layer.FadeIn = row.FadeIn ? row.FadeInLength : -1;
    layer.FadeOut = row.FadeOut ? row.FadeOutLength : -1;
    layer.Transparent = row.TransparentBackground;
    production.Layers.push_back(layer);
  }
  return production;
}

bool ReadProductionFile(const std::string& path, ProductionDescription&, std::string& error) {
  error = "production: " + path + ": not read yet";
  return false;
}

bool WriteProductionFile(const ProductionDescription&, const std::string& path, std::string& error) {
  error = "production: " + path + ": not written yet";
  return false;
}
