// A raymarched form for the drop: a twisted torus around a core that swells on every kick
// (`flash`), lit from above, over the hidden tunnel layer (iChannel0) it reflects. Drawn at
// a fraction of the target's size (the layer's `scale`): raymarching is the costly part.
float Torus(vec3 p, vec2 size) { return length(vec2(length(p.xz) - size.x, p.y)) - size.y; }

mat2 Turn(float a) { float c = cos(a), s = sin(a); return mat2(c, -s, s, c); }

float Form(vec3 p) {
  p.xz *= Turn(0.4 * iTime);
  p.xy *= Turn(0.25 * iTime + 0.3 * sin(p.y));
  float ring = Torus(p, vec2(1.25, 0.28 + 0.04 * sin(8.0 * atan(p.z, p.x) + 3.0 * iTime)));
  float core = length(p) - (0.55 + 0.25 * flash);
  return min(ring, core);
}

vec3 Normal(vec3 p) {
  vec2 e = vec2(0.002, 0.0);
  return normalize(vec3(Form(p + e.xyy) - Form(p - e.xyy), Form(p + e.yxy) - Form(p - e.yxy),
                        Form(p + e.yyx) - Form(p - e.yyx)));
}

void mainImage(out vec4 fragColor, in vec2 fragCoord) {
  vec2 uv = fragCoord / iResolution.xy;
  vec2 p = (2.0 * fragCoord - iResolution.xy) / iResolution.y;
  vec3 eye = vec3(0.0, 0.0, 4.2);
  vec3 ray = normalize(vec3(p, -2.2));

  vec3 background = texture(iChannel0, uv).rgb * 0.8;
  vec3 colour = background;
  float travelled = 0.0;
  for (int i = 0; i < 40; ++i) {
    float d = Form(eye + ray * travelled);
    if (d < 0.002 || travelled > 8.0) break;
    travelled += d;
  }
  if (travelled < 8.0) {
    vec3 hit = eye + ray * travelled;
    vec3 n = Normal(hit);
    vec3 light = normalize(vec3(0.6, 0.8, 0.5));
    float diffuse = max(dot(n, light), 0.0);
    float rim = pow(1.0 - max(dot(n, -ray), 0.0), 3.0);
    vec3 base = mix(vec3(0.9, 0.3, 0.2), vec3(1.0, 0.75, 0.3), drop);
    // The tunnel, seen in the surface, sliding with the normal.
    vec3 reflected = texture(iChannel0, uv + 0.15 * n.xy).rgb;
    colour = base * (0.15 + 0.85 * diffuse) + 0.6 * reflected * rim + flash * vec3(0.5, 0.4, 0.3);
  }
  fragColor = vec4(colour, 1.0);
}
