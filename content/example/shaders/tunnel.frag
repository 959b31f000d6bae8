// A tunnel of rings that the music lights. iChannel0 is the music's spectrum: each ring
// takes the level of one band, the bass near the eye and the treble far down. `flash`
// (the kick track) brightens the walls on every kick; `drop` turns the colours at the drop.
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 p = (2.0 * fragCoord - iResolution.xy) / iResolution.y;
  float r = max(length(p), 0.02);
  float angle = atan(p.y, p.x);

  // Depth down the tunnel, flowing towards the eye; four ribs around it that turn slowly.
  float depth = 0.6 / r + iTime * 1.2;
  float rib = 0.5 + 0.5 * cos(4.0 * angle + 0.3 * iTime + depth * 0.7);
  float ring = smoothstep(0.35, 0.0, abs(fract(depth) - 0.5) - 0.1);

  // One band of the lower half of the spectrum per ring, the bass nearest.
  float band = clamp(0.04 + 0.45 * (1.0 - r), 0.0, 0.5);
  float level = texture(iChannel0, vec2(band, 0.25)).r;
  level *= level;  // quiet bands stay dark, loud ones light up

  vec3 before = mix(vec3(0.06, 0.12, 0.28), vec3(0.15, 0.55, 0.85), level);
  vec3 after = mix(vec3(0.20, 0.03, 0.08), vec3(0.85, 0.45, 0.10), level);
  vec3 colour = mix(before, after, drop) * (0.3 + 0.6 * ring * rib);
  colour += flash * 0.35 * ring * vec3(1.0, 0.9, 0.8);

  // Darker towards the far end, so the rings seem to recede.
  fragColor = vec4(colour * smoothstep(0.0, 0.6, r), 1.0);
}
