// A file effect: the picture before it is iChannel0; `amount` is a param of the production.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = fragCoord / iResolution.xy;
  uv.x += amount * 0.02 * sin(uv.y * 30.0 + iTime * 4.0);
  fragColor = texture(iChannel0, uv);
}
