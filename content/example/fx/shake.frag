// A file effect: the picture before it is iChannel0. It jolts the picture sideways and
// splits its colours on every snare: `shake` is the snare track, `amount` a param of the
// production (the most it moves, in fractions of the width).
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = fragCoord / iResolution.xy;
  float jolt = amount * shake * sin(uv.y * 40.0 + iTime * 30.0);
  vec4 centre = texture(iChannel0, uv + vec2(jolt, 0.0));
  float red = texture(iChannel0, uv + vec2(jolt + amount * shake, 0.0)).r;
  float blue = texture(iChannel0, uv + vec2(jolt - amount * shake, 0.0)).b;
  fragColor = vec4(red, centre.g, blue, centre.a);
}
