// A ring that grows with each beat over a background that flashes on the beat. `flash` and
// `ring_size` are the production's tracks "flash" and "ring:size".
void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = (fragCoord - 0.5 * iResolution.xy) / iResolution.y;
  float radius = ring_size * (0.6 + 0.4 * fract(iBeat));
  float ring = smoothstep(0.015, 0.0, abs(length(uv) - radius));
  vec3 colour = mix(vec3(0.04, 0.04, 0.08), vec3(1.0, 0.55, 0.2), flash);
  fragColor = vec4(colour + ring * vec3(0.3, 0.7, 1.0), 1.0);
}
