#pragma once
// The GLSL ES 3.00 sources of every program the backend draws with. Only
// what WebGL2 also has: no geometry stages, no extensions.

namespace eng::gl::shaders {

// Attribute locations shared by the programs.
enum Location : unsigned {
    kPosition = 0,
    kNormal = 1,
    kColor = 2,
    kUv = 3,
    kModel0 = 4,  // four columns of the instance's model matrix: 4..7
};

// The sun, the ambient and the fog, shared by the programs below. The art
// is flat-shaded (a normal per face), so lighting at the vertices gives the
// picture lighting at the pixels would; fog is worked out at the vertices
// too and blended across each (small) triangle.
#define TW_SHADER_AIR                                                              \
    "uniform vec3 u_sunDir;\n"                                                     \
    "uniform vec3 u_sunColor;\n"                                                   \
    "uniform vec3 u_sky;\n"                                                        \
    "uniform vec3 u_ground;\n"                                                     \
    "uniform vec3 u_camPos;\n"                                                     \
    "uniform vec2 u_fog;\n"                                                        \
    "vec3 Light(vec3 n) {\n"                                                       \
    "    vec3 ambient = mix(u_ground, u_sky, n.y * 0.5 + 0.5);\n"                  \
    "    return ambient + u_sunColor * max(dot(n, -u_sunDir), 0.0);\n"             \
    "}\n"                                                                          \
    "float FogAmount(vec3 world) {\n"                                              \
    "    if (u_fog.y <= u_fog.x) return 0.0;\n"                                    \
    "    return smoothstep(u_fog.x, u_fog.y, length(world - u_camPos));\n"         \
    "}\n"

// A band of foam where land meets the water's surface: on the steep faces
// (banks, rocks, wading creatures) within a hand's breadth of the water
// line, which laps up and down with the waves. u_shore = (water line,
// band half-height, strength, time); strength 0 when no water is drawn.
#define TW_SHADER_SHORE                                                            \
    "uniform vec4 u_shore;\n"                                                      \
    "float Foam(vec3 world, float up) {\n"                                         \
    "    if (u_shore.z <= 0.0) return 0.0;\n"                                      \
    "    float lap = 0.035 * sin(u_shore.w * 1.7 + world.x * 1.3 + world.z * 0.9);\n" \
    "    float d = abs(world.y - u_shore.x - lap);\n"                              \
    "    float band = 1.0 - smoothstep(u_shore.y * 0.4, u_shore.y, d);\n"          \
    "    return band * (1.0 - smoothstep(0.55, 0.8, up)) * u_shore.z;\n"           \
    "}\n"

// Keeping the snake in sight. Props and clouds (u_clearKind 1 and 2)
// nearer to the eye than the head open a round window around the head's
// place on the screen: u_clear = (its pixel, the window's radius in pixels,
// how far from the eye things give way: a little past the head); radius 0
// leaves everything standing.
// Props open it by a fixed dither pattern, so they stay opaque and sorted
// with the rest; clouds by their alpha, and they also fade in with the
// distance from the eye (u_near) so none passes right in front of the lens.
// u_key (a > 0) paints a flat colour instead, for the tests' probe frames.
#define TW_SHADER_CLEAR                                                            \
    "uniform vec4 u_clear;\n"                                                      \
    "uniform float u_clearKind;\n"                                                 \
    "uniform vec2 u_near;\n"                                                       \
    "uniform vec4 u_key;\n"                                                        \
    "float Kept(float dist) {\n"                                                   \
    "    if (u_clearKind <= 0.0) return 1.0;\n"                                    \
    "    float keep = u_clearKind > 1.5 ? smoothstep(u_near.x, u_near.y, dist) : 1.0;\n" \
    "    if (u_clear.z > 0.0 && dist < u_clear.w) {\n"                             \
    "        float r = length(gl_FragCoord.xy - u_clear.xy) / u_clear.z;\n"       \
    "        keep *= smoothstep(0.55, 1.0, r);\n"                                  \
    "    }\n"                                                                      \
    "    return keep;\n"                                                           \
    "}\n"                                                                          \
    "bool CutAway(float keep) {\n"                                                 \
    "    if (u_clearKind <= 0.0 || u_clearKind > 1.5) return false;\n"             \
    "    const float bayer[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,\n" \
    "                                      3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);\n" \
    "    int i = (int(gl_FragCoord.y) & 3) * 4 + (int(gl_FragCoord.x) & 3);\n"    \
    "    return keep < (bayer[i] + 0.5) / 16.0;\n"                                 \
    "}\n"                                                                          \
    "float VeilAlpha(float keep) { return u_clearKind > 1.5 ? keep : 1.0; }\n"

// The instance's model matrix, four columns from kModel0 on.
#define TW_SHADER_INSTANCE                                                         \
    "layout(location = 0) in vec3 a_position;\n"                                   \
    "layout(location = 1) in vec3 a_normal;\n"                                     \
    "layout(location = 2) in vec4 a_color;\n"                                      \
    "layout(location = 4) in vec4 a_model0;\n"                                     \
    "layout(location = 5) in vec4 a_model1;\n"                                     \
    "layout(location = 6) in vec4 a_model2;\n"                                     \
    "layout(location = 7) in vec4 a_model3;\n"                                     \
    "uniform mat4 u_viewProj;\n"

// Lit, vertex-coloured, flat-shaded world meshes drawn instanced, lit and
// fogged per vertex.
inline constexpr const char* kWorldVertex = "#version 300 es\n" TW_SHADER_INSTANCE TW_SHADER_AIR R"(
out vec4 v_color;
out vec3 v_light;
out float v_fog;
out vec4 v_world;  // xyz: the position, w: how much the face looks up
out float v_dist;  // from the eye
// The see-through pass draws the snake pulled this far toward the eye, so
// only what stands well in front of it (not its own pieces) shows it.
uniform float u_pull;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    vec3 toEye = u_camPos - world.xyz;
    v_dist = length(toEye);
    if (u_pull > 0.0) world.xyz += toEye / max(v_dist, 1e-4) * min(u_pull, v_dist * 0.5);
    vec3 n = normalize(mat3(model) * a_normal);
    v_light = Light(n);
    v_fog = FogAmount(world.xyz);
    v_color = a_color;
    v_world = vec4(world.xyz, n.y);
    gl_Position = u_viewProj * world;
}
)";

inline constexpr const char* kWorldFragment = "#version 300 es\n"
                                              "precision highp float;\n" TW_SHADER_SHORE TW_SHADER_CLEAR R"(
in vec4 v_color;
in vec3 v_light;
in float v_fog;
in vec4 v_world;
in float v_dist;
uniform vec4 u_tint;
uniform vec3 u_fogColor;
// The see-through pass: the snake's own colours washed toward this one, at
// this opacity (a > 0).
uniform vec4 u_xray;
out vec4 o_color;
void main() {
    if (u_key.a > 0.0) {
        o_color = vec4(u_key.rgb, 1.0);
        return;
    }
    float keep = Kept(v_dist);
    if (CutAway(keep)) discard;
    vec4 base = v_color * u_tint;
    vec3 c = mix(base.rgb * v_light, vec3(0.93, 0.97, 1.0), Foam(v_world.xyz, v_world.w) * 0.85);
    if (u_xray.a > 0.0) {
        o_color = vec4(mix(c, u_xray.rgb, 0.55), u_xray.a);
        return;
    }
    o_color = vec4(mix(c, u_fogColor, v_fog), base.a * VeilAlpha(keep));
}
)";

// The water's surface, one instanced draw for every water block in view.
// The waves are a function of the world position and the time, so the
// edges of neighbouring blocks move together and the surface stays whole;
// each face keeps its own tilt on top of the swell, so it stays low-poly.
// Lit at the vertices like the rest, with a sun glint (the sparkle) that
// brightens and whitens the crests turned toward the sun.
// u_waves = (height of the swell, time).
inline constexpr const char* kWaterVertex = "#version 300 es\n" TW_SHADER_INSTANCE TW_SHADER_AIR R"(
uniform vec2 u_waves;
out vec4 v_color;
out vec3 v_light;
out float v_fog;
out float v_glint;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    float t = u_waves.y;
    vec2 p = world.xz;
    // Three crossing swells; their slopes tilt the normal.
    float a1 = p.x * 0.90 + p.y * 0.35 + t * 1.30;
    float a2 = p.y * 1.15 - p.x * 0.25 - t * 1.05;
    float a3 = (p.x + p.y) * 2.10 + t * 2.40;
    float h = 0.50 * sin(a1) + 0.35 * sin(a2) + 0.15 * sin(a3);
    vec2 slope = 0.50 * cos(a1) * vec2(0.90, 0.35) + 0.35 * cos(a2) * vec2(-0.25, 1.15)
               + 0.15 * cos(a3) * vec2(2.10, 2.10);
    world.y += u_waves.x * h;
    vec3 face = normalize(mat3(model) * a_normal);
    vec3 n = normalize(face + vec3(-slope.x, 0.0, -slope.y) * u_waves.x * 2.5);
    v_light = Light(n);
    vec3 toEye = normalize(u_camPos - world.xyz);
    float glint = pow(max(dot(reflect(u_sunDir, n), toEye), 0.0), 24.0);
    v_glint = glint * 0.9 + smoothstep(0.6, 1.0, h) * 0.18;
    v_fog = FogAmount(world.xyz);
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";

inline constexpr const char* kWaterFragment = R"(#version 300 es
precision highp float;
in vec4 v_color;
in vec3 v_light;
in float v_fog;
in float v_glint;
uniform vec4 u_tint;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    vec4 base = v_color * u_tint;
    float g = clamp(v_glint, 0.0, 1.0);
    vec3 c = mix(base.rgb * v_light, vec3(1.0, 0.99, 0.94), g);
    o_color = vec4(mix(c, u_fogColor, v_fog), mix(base.a, 1.0, g));
}
)";

// The same meshes lit and fogged per pixel: the reference the per-vertex
// programs are compared against (GLRenderer::SetShading).
inline constexpr const char* kWorldPerPixelVertex = "#version 300 es\n" TW_SHADER_INSTANCE R"(
out vec3 v_normal;
out vec4 v_color;
out vec3 v_world;
void main() {
    mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
    vec4 world = model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = mat3(model) * a_normal;
    v_color = a_color;
    gl_Position = u_viewProj * world;
}
)";

inline constexpr const char* kWorldPerPixelFragment = "#version 300 es\n"
                                                      "precision highp float;\n" TW_SHADER_AIR TW_SHADER_SHORE
                                                      TW_SHADER_CLEAR R"(
in vec3 v_normal;
in vec4 v_color;
in vec3 v_world;
uniform vec4 u_tint;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    if (u_key.a > 0.0) {
        o_color = vec4(u_key.rgb, 1.0);
        return;
    }
    float keep = Kept(length(v_world - u_camPos));
    if (CutAway(keep)) discard;
    vec4 base = v_color * u_tint;
    vec3 n = normalize(v_normal);
    vec3 c = mix(base.rgb * Light(n), vec3(0.93, 0.97, 1.0), Foam(v_world, n.y) * 0.85);
    o_color = vec4(mix(c, u_fogColor, FogAmount(v_world)), base.a * VeilAlpha(keep));
}
)";

// Unlit coloured geometry in the world (trails), fogged per vertex; drawn
// with the stream vertex program below.
inline constexpr const char* kUnlitFragment = R"(#version 300 es
precision highp float;
in vec4 v_color;
in float v_fog;
uniform vec4 u_tint;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    vec4 c = v_color * u_tint;
    o_color = vec4(mix(c.rgb, u_fogColor, v_fog), c.w);
}
)";

// World-space vertices streamed each frame (trails, and text in the world
// with glyphs from the signed-distance atlas).
inline constexpr const char* kStreamVertex = "#version 300 es\n" TW_SHADER_AIR R"(
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_viewProj;
out vec4 v_color;
out vec2 v_uv;
out float v_fog;
void main() {
    v_fog = FogAmount(a_position);
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// Text in the world, with a dark outline so it reads over any ground. A
// fading text (a pickup's popup) stays nearly solid through most of its
// fade and goes in its last moments, and its outline outlasts its fill, so
// it never turns a pale ghost over snow or sand.
inline constexpr const char* kText3DFragment = R"(#version 300 es
precision highp float;
in vec4 v_color;
in vec2 v_uv;
in float v_fog;
uniform sampler2D u_tex;
uniform float u_edge;
uniform vec3 u_fogColor;
out vec4 o_color;
void main() {
    float d = texture(u_tex, v_uv).a;
    float w = max(fwidth(d), 1e-4) * 0.75;
    float gone = 1.0 - clamp(v_color.a, 0.0, 1.0);
    float solid = 1.0 - gone * gone * gone;
    float fill = smoothstep(u_edge - w, u_edge + w, d);
    float outline = smoothstep(u_edge - 0.32, u_edge - 0.1, d) * 0.92;
    float f = fill * solid, o = outline * (1.0 - fill) * sqrt(solid);
    float a = f + o;
    if (a <= 0.0) discard;
    vec3 rgb = (v_color.rgb * f + vec3(0.04, 0.05, 0.09) * o) / a;
    o_color = vec4(mix(rgb, u_fogColor, v_fog), a);
}
)";

// The screen's UI: solid blocks, sprites and signed-distance text, one
// program switched by u_kind (0 solid, 1 sprite, 2 text).
inline constexpr const char* kUIVertex = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform vec2 u_screen;
out vec4 v_color;
out vec2 v_uv;
void main() {
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUIFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_tex;
uniform int u_kind;
uniform float u_edge;
out vec4 o_color;
void main() {
    if (u_kind == 0) {
        o_color = v_color;
    } else if (u_kind == 1) {
        o_color = texture(u_tex, v_uv) * v_color;
    } else {
        // Light text gets a dark halo so it reads over a bright world.
        float d = texture(u_tex, v_uv).a;
        float w = max(fwidth(d), 1e-4) * 0.75;
        float fill = smoothstep(u_edge - w, u_edge + w, d);
        float light = smoothstep(0.45, 0.75, dot(v_color.rgb, vec3(0.299, 0.587, 0.114)));
        float halo = smoothstep(u_edge - 0.26, u_edge - 0.06, d) * light * 0.85;
        float a = fill + halo * (1.0 - fill);
        vec3 rgb = a > 0.0 ? (v_color.rgb * fill + vec3(0.04, 0.06, 0.10) * halo * (1.0 - fill)) / a : v_color.rgb;
        o_color = vec4(rgb, v_color.a * a);
    }
}
)";

// A UI picture with a material: the level preview, which blends the
// current picture into the next one and can fade it to grey.
inline constexpr const char* kPreviewFragment = R"(#version 300 es
precision mediump float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_current;
uniform sampler2D u_next;
uniform float u_transition;
uniform float u_gray;
out vec4 o_color;
void main() {
    vec4 c = mix(texture(u_current, v_uv), texture(u_next, v_uv), clamp(u_transition, 0.0, 1.0));
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    // The slider brings the colour in: 0 grey, 1 the picture's own colours.
    c.rgb = mix(vec3(g), c.rgb, clamp(u_gray, 0.0, 1.0));
    o_color = c * v_color;
}
)";

#undef TW_SHADER_AIR
#undef TW_SHADER_SHORE
#undef TW_SHADER_CLEAR
#undef TW_SHADER_INSTANCE

}  // namespace eng::gl::shaders
