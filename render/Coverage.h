// What a render target's alpha means. The compositor blends each target onto the window
// by its alpha, so drawing keeps that alpha as coverage: in a layer with an opaque
// background it stays 1 (RenderScene stops writing alpha after the clear), so the layer
// covers what lies beneath in proportion to its fade alone; in a layer with a transparent
// background it is 1 under opaque surfaces, accumulates "over" under blended ones and
// stays 0 where nothing was drawn. Colours are drawn exactly as without it.
// Used by the material steps of MeshDrawing.cpp and Billboards.cpp.
#pragma once

namespace coverage {

// Blending of a blended surface: colour as source alpha over the destination; alpha
// as as + ad x (1 - as), so a half-transparent surface over an opaque one leaves 1,
// not the product 0.75 that blending alpha like colour would leave.
void BlendOver();

// Texturing of a textured surface. A blended surface modulates colour and alpha by its
// texels. An opaque one modulates colour alone and takes its alpha from the lit or
// plain colour, which is 1: texel alpha in a picture without the alpha flag is not
// transparency and must not make the surface see-through in the compositor.
void TextureAlpha(bool blended);

}  // namespace coverage
