// Rings that pulse with the music: the distance from the centre picks a spectrum bin
// (iChannel0 is {"music": "spectrum"}: row 0 the spectrum, row 1 the waveform).
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 p = (fragCoord - 0.5 * iResolution.xy) / iResolution.y;
  float r = length(p);
  float level = texture(iChannel0, vec2(clamp(r * 0.6, 0.0, 1.0), 0.25)).r;
  float rings = 0.5 + 0.5 * sin(40.0 * r - 6.0 * iTime);
  vec3 colour = mix(vec3(0.05, 0.1, 0.3), vec3(1.0, 0.5, 0.2), level) * rings;
  fragColor = vec4(colour + level * level * vec3(0.6, 0.7, 1.0), 1.0);
}
