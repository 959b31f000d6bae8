// The example production's model, written the way a 3D editor exports one: a
// glTF 2.0 file (orrery.gltf with its buffer orrery.bin) that the build brings
// in through vx8-import like any artist's model. Called by make-content --example.
//
// The orrery: a glowing core in three turning rings, eight moons on a wheel,
// a point light, and a camera that drifts around it. Its camera is made for a
// 2:1 picture, the render targets' shape, so the import keeps its framing
// without a warning. Everything loops after ExampleModelLoopSeconds.
#pragma once

#include <string>

// One turn of the slowest ring, and one whole camera drift: 8 bars at 128 bpm.
constexpr double ExampleModelLoopSeconds = 15.0;
// The camera node's name, which the production's layers name.
constexpr const char* ExampleModelCamera = "Orbit";

// Writes `folder`/orrery.gltf and `folder`/orrery.bin (through temporary files,
// so a failure leaves no half-written model). On failure returns false and sets
// `error` to a message naming the file.
bool WriteExampleModel(const std::string& folder, std::string& error);
