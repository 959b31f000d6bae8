// Compositing: the GL side of putting a frame together on the window. The Script
// (production/) decides which render targets show and in what order; these draw
// them onto the window's back buffer. Nothing here allocates.
#pragma once

class RenderTarget;

// Starts a frame in the window's (current) context: the whole window cleared to opaque
// black, one unit per pixel with y growing downward from the top edge.
void BeginComposite(int windowWidth, int windowHeight);

// Blends the target's picture over what is already in the window, scaled by `alpha`
// (clamped to 0..1). The picture keeps its pixel size, against the left edge, centred
// vertically: the production's 1024 x 512 targets cover rows 128 to 640 of a 1024 x 768 window.
void CompositeLayer(RenderTarget& target, int windowHeight, float alpha);
