/*
 * Renders a frame in passes that share one set of GPU buffers. Init builds the programs and sets
 * ready_, without which Render stops after resetting its counters. DrawCamera fills queue_, copies
 * its matrices into instanceBuffer_ and walks the runs: Upload finds or makes a mesh's GPU copy,
 * and DrawInstances points the matrix attributes at the run's part of the buffer. Upload and
 * TextureFor stamp what they touch with frame_, which CollectGarbage later compares. SetSight
 * leaves its verdict in sightOn_ for DrawInstances, so a world program has to be set up before its
 * draws.
 */
#include "engine/render/gl/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/ScreenCapture.h"
#include "engine/render/gl/GLUtil.h"
#include "engine/render/gl/Shaders.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace eng::gl {
namespace {

// GPU copies unused for this many frames are freed.
constexpr uint64_t kForgetAfterFrames = 600;

// The interleaved layout of a mesh's vertex buffer. Upload gives GL the offsets of these fields,
// so a change here needs the matching change to its attribute pointers. Colours take one byte a
// channel, which makes a vertex 28 bytes instead of 40.
struct MeshVertex {
    float position[3];
    float normal[3];
    uint8_t color[4];
};

// Materials that carry these are drawn as water: the height of the swell,
// and the height of the still surface in the mesh, which puts the water
// line (for the shore's foam) where the copies stand.
ShaderParamId WavesId() {
    // The id is made on the first call and then kept, so asking for it once per run costs no
    // further lookup by name.
    static const ShaderParamId id = ShaderParamId::Of("_Waves");
    return id;
}
ShaderParamId WaterLevelId() {
    static const ShaderParamId id = ShaderParamId::Of("_WaterLevel");
    return id;
}
// The fallback of -1 marks a material without the parameter. A swell of 0 still counts as water,
// just flat.
bool IsWater(const Material& m) { return m.GetFloat(WavesId(), -1.0f) >= 0.0f; }

// How a material gives way to the camera's sight point: 0 not, 1 a prop
// (dithered away), 2 a cloud (faded, and faded near the eye too).
ShaderParamId ClearId() {
    static const ShaderParamId id = ShaderParamId::Of("_Clear");
    return id;
}
ShaderParamId SeeThroughId() {
    static const ShaderParamId id = ShaderParamId::Of("_SeeThrough");
    return id;
}
// The see-through look: washed toward a pale blue, half there, drawn where
// more than kPull units of something stand in front.
constexpr float kPull = 0.6f;
constexpr float kSeeThrough[4] = {0.80f, 0.92f, 1.0f, 0.6f};
// What stands this little behind the sight point can still cover its far
// side, so it gives way too.
constexpr float kBehindSight = 0.6f;
// Clouds fade in from kNearFade.x to kNearFade.y units from the eye.
constexpr float kNearFade[2] = {3.5f, 8.0f};

// Clamps first, so a colour of 1.4 becomes 255 instead of wrapping round in the byte. Rounds to
// nearest: 0.5 gives 127.5, stored as 128.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

// Drawn every frame: renderers are filed in their batches as they change,
// which keeps the order of the copies, and so every picture, as it was.
GLRenderer::GLRenderer() { RenderRegistry::Get().FileAtOnce(true); }

// The registry's filing mode is put back even when Init never succeeded, since the constructor had
// set it. The GLProgram members delete their programs after this body has run, so the GL context
// must stay current until the whole object is gone.
GLRenderer::~GLRenderer() {
    RenderRegistry::Get().FileAtOnce(false);
    if (!ready_) return;
    for (auto& [mesh, gpu] : meshes_) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    for (auto& [texture, gpu] : textures_) glDeleteTextures(1, &gpu.id);
    GLuint buffers[] = {instanceBuffer_, streamVbo_, uiVbo_, uiIbo_};
    glDeleteBuffers(4, buffers);
    GLuint arrays[] = {streamVao_, uiVao_};
    glDeleteVertexArrays(2, arrays);
    glDeleteTextures(1, &whiteTexture_);
}

// Builds the programs, then the stream buffers, the white texture and the UI's objects. The
// programs are joined by &&, so the first failure stops the rest and is the one logged. ready_ is
// set last, so Render and the destructor never work with a half-made set.
bool GLRenderer::Init() {
    using namespace shaders;
    // A matrix attribute takes four locations of four floats each, hence a_model0 to a_model3 at
    // consecutive places. World and water bind the same names to the same locations, which lets
    // one vertex array per mesh serve both programs.
    const bool built =
        world_.Build("world", kWorldVertex, kWorldFragment,
                     {{"a_position", kPosition}, {"a_normal", kNormal}, {"a_color", kColor}, {"a_model0", kModel0},
                      {"a_model1", kModel0 + 1}, {"a_model2", kModel0 + 2}, {"a_model3", kModel0 + 3}}) &&
        water_.Build("water", kWaterVertex, kWaterFragment,
                     {{"a_position", kPosition}, {"a_normal", kNormal}, {"a_color", kColor}, {"a_model0", kModel0},
                      {"a_model1", kModel0 + 1}, {"a_model2", kModel0 + 2}, {"a_model3", kModel0 + 3}}) &&
        unlit_.Build("unlit", kStreamVertex, kUnlitFragment,
                     {{"a_position", kPosition}, {"a_color", kColor}, {"a_uv", kUv}}) &&
        text3d_.Build("text3d", kStreamVertex, kText3DFragment,
                      {{"a_position", kPosition}, {"a_color", kColor}, {"a_uv", kUv}}) &&
        ui_.Build("ui", kUIVertex, kUIFragment, {{"a_position", kPosition}, {"a_color", kColor}, {"a_uv", kUv}}) &&
        preview_.Build("preview", kUIVertex, kPreviewFragment,
                       {{"a_position", kPosition}, {"a_color", kColor}, {"a_uv", kUv}});
    if (!built) {
        Log::Error("The renderer cannot start: a shader program failed (see above).");
        return false;
    }
    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &streamVbo_);
    // The vertex array records the pointers below together with the buffer bound at that moment,
    // so streamVbo_ must be bound before them. Drawing trails later needs only this array bound
    // again.
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kUv);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<const void*>(offsetof(ColorVertex, position)));
    glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<const void*>(offsetof(ColorVertex, color)));
    glVertexAttribPointer(kUv, 2, GL_FLOAT, GL_FALSE, sizeof(ColorVertex),
                          reinterpret_cast<const void*>(offsetof(ColorVertex, uv)));
    glBindVertexArray(0);

    // One opaque white texel stands in for a texture that is missing or unusable: it samples as 1
    // in every channel, so multiplying by it changes nothing.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps. With a single level the texture would count
    // as incomplete and sample as black, so the filter has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    InitUI();
    queue_.Reserve(4096, 1024);
    stream_.reserve(4096);
    ready_ = true;
    return true;
}

// Returns the GPU copy of a mesh, refilled if the source has changed. The map is keyed by address,
// and a new mesh may come to lie where an old one was, so the content id is compared as well as
// the version. The entry stays in the map, and CollectGarbage may free it after enough idle
// frames.
GLRenderer::GpuMesh* GLRenderer::Upload(const Mesh& mesh) {
    GpuMesh& gpu = meshes_[&mesh];
    gpu.lastUsed = frame_;
    if (gpu.vao && gpu.contentId == mesh.contentId.Value() && gpu.version == mesh.version) return &gpu;
    // A mesh with disagreeing arrays keeps an entry with no indices, which DrawInstances skips.
    // Storing the content id here limits the warning to once for that content, though the mesh is
    // asked for each frame.
    if (!mesh.IsValid()) {
        if (gpu.contentId != mesh.contentId.Value())
            Log::Warning("The mesh '", mesh.name, "' is not drawn: its arrays do not agree.");
        gpu.contentId = mesh.contentId.Value();
        gpu.version = mesh.version;
        gpu.indexCount = 0;
        return &gpu;
    }
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ibo);
    }
    std::vector<MeshVertex> vertices(mesh.VertexCount());
    for (size_t i = 0; i < vertices.size(); ++i) {
        MeshVertex& v = vertices[i];
        const Vec3& p = mesh.positions[i];
        // Normals and colours are optional: without them a vertex points straight up and is white.
        const Vec3 n = mesh.normals.empty() ? Vec3(0, 1, 0) : mesh.normals[i];
        const Color c = mesh.colors.empty() ? Color(1, 1, 1, 1) : mesh.colors[i];
        v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
        v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
        v.color[0] = ToByte(c.x), v.color[1] = ToByte(c.y), v.color[2] = ToByte(c.z), v.color[3] = ToByte(c.w);
    }
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's own state, so this must come while
    // gpu.vao is bound. Bound earlier, it would land in whichever array was current.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    using namespace shaders;
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kNormal);
    glEnableVertexAttribArray(kColor);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
    // GL_TRUE makes GL scale the bytes back to 0..1, undoing ToByte: 128 reaches the shader as
    // about 0.502.
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(MeshVertex),
                          reinterpret_cast<const void*>(offsetof(MeshVertex, color)));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // A divisor of 1 moves to the next matrix once per copy instead of once per vertex. The
    // pointers themselves are left to DrawInstances, because they depend on where a run starts.
    for (unsigned column = 0; column < 4; ++column) {
        glEnableVertexAttribArray(kModel0 + column);
        glVertexAttribDivisor(kModel0 + column, 1);
    }
    glBindVertexArray(0);
    gpu.indexCount = GLsizei(mesh.indices.size());
    gpu.contentId = mesh.contentId.Value();
    gpu.version = mesh.version;
    return &gpu;
}

// Returns a GL texture for the source, uploading on first use or after a change. A null texture,
// or one without usable pixels, yields the white texel and adds no entry to the map.
GLuint GLRenderer::TextureFor(const Texture* texture) {
    if (!texture || !texture->HasPixels() || !texture->IsValid()) return whiteTexture_;
    GpuTexture& gpu = textures_[texture];
    gpu.lastUsed = frame_;
    if (gpu.id && gpu.contentId == texture->contentId.Value() && gpu.version == texture->version) return gpu.id;
    if (!gpu.id) glGenTextures(1, &gpu.id);
    glBindTexture(GL_TEXTURE_2D, gpu.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width, texture->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texture->pixels.data());
    // Only level 0 is uploaded, so the minifying filter must be one that needs no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gpu.contentId = texture->contentId.Value();
    gpu.version = texture->version;
    return gpu.id;
}

void GLRenderer::SetShading(Shading shading) { shading_ = shading; }

// The per-pixel program is built on the first request. perPixelFailed_ remembers a failure, so the
// shaders are not compiled and the error not logged again every frame; the per-vertex program is
// used in its place.
const GLProgram& GLRenderer::WorldProgram() {
    if (shading_ == Shading::PerVertex) return world_;
    if (!worldPerPixel_.IsValid() && !perPixelFailed_) {
        using namespace shaders;
        perPixelFailed_ = !worldPerPixel_.Build(
            "world per pixel", kWorldPerPixelVertex, kWorldPerPixelFragment,
            {{"a_position", kPosition}, {"a_normal", kNormal}, {"a_color", kColor}, {"a_model0", kModel0},
             {"a_model1", kModel0 + 1}, {"a_model2", kModel0 + 2}, {"a_model3", kModel0 + 3}});
    }
    return worldPerPixel_.IsValid() ? worldPerPixel_ : world_;
}

void GLRenderer::SetAirUniforms(const GLProgram& p, const Vec3& cameraPosition, const Color& sky) {
    const Lighting& l = Lighting::Current();
    const float len = glm::length(l.sunDirection);
    // A zero sun direction cannot be normalised, as dividing by its length would give NaN;
    // straight down is used instead.
    SetVec3(p.Uniform("u_sunDir"), len > 0 ? l.sunDirection / len : Vec3(0, -1, 0));
    SetVec3(p.Uniform("u_sunColor"), Vec3(l.sunColor));
    SetVec3(p.Uniform("u_sky"), Vec3(l.skyAmbient));
    SetVec3(p.Uniform("u_ground"), Vec3(l.groundAmbient));
    SetVec3(p.Uniform("u_camPos"), cameraPosition);
    // A fog colour with zero alpha counts as not set, and the fog takes the camera's background
    // colour, so far things fade into the sky behind them.
    SetVec3(p.Uniform("u_fogColor"), Vec3(l.fogColor.w > 0 ? l.fogColor : sky));
    glUniform2f(p.Uniform("u_fog"), l.fogStart, l.fogEnd);
}

// A null waterLine means no water is in view. The zeros must still be written, because a program
// keeps its uniform values between draws and would go on using the last water line.
void GLRenderer::SetShore(const GLProgram& p, const float* waterLine, float time) {
    if (!waterLine) {
        glUniform4f(p.Uniform("u_shore"), 0, 0, 0, 0);
        return;
    }
    glUniform4f(p.Uniform("u_shore"), *waterLine, 0.07f, 1.0f, time);
}

// Leaves water_ as the current program. The caller has to select the world program again before
// its next world draw, which DrawCamera tracks with worldInUse.
void GLRenderer::DrawWater(GpuMesh& mesh, const Material& material, uint32_t first, uint32_t count,
                           const Mat4& viewProj, const Vec3& eye, const Color& sky, float time) {
    glUseProgram(water_.Id());
    glUniformMatrix4fv(water_.Uniform("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
    SetAirUniforms(water_, eye, sky);
    glUniform2f(water_.Uniform("u_waves"), material.GetFloat(WavesId(), 0.0f), time);
    DrawInstances(mesh, water_, material, first, count);
}

// Draws `count` copies whose matrices start at index `first` in instanceBuffer_. The program must
// already be in use, since the uniforms set here go to the current one.
void GLRenderer::DrawInstances(GpuMesh& mesh, const GLProgram& program, const Material& material, uint32_t first,
                               uint32_t count) {
    if (!count || !mesh.indexCount) return;
    using namespace shaders;
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // The instanced draw call has no argument for a first instance, so the pointers are moved to
    // the run's first matrix instead. With 64-byte matrices, first = 3 and column 2 give an offset
    // of 3 * 64 + 2 * 16 = 224 bytes.
    for (unsigned column = 0; column < 4; ++column)
        glVertexAttribPointer(kModel0 + column, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                              reinterpret_cast<const void*>(first * sizeof(Mat4) + column * sizeof(Vec4)));
    SetColor(program.Uniform("u_tint"), material.color);
    // Without a valid sight point the kind is forced to 0, so nothing gives way whatever its
    // material asks for.
    glUniform1f(program.Uniform("u_clearKind"), sightOn_ ? material.GetFloat(ClearId(), 0.0f) : 0.0f);
    {
        DriverTimer t(stats_.driverMs);
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(count));
    }
    stats_.drawCalls++;
    stats_.instances += int(count);
    stats_.triangles += int(count) * mesh.indexCount / 3;
}

void GLRenderer::Render(Vec2 framebuffer) {
    stats_.Clear();
    ++frame_;
    lastFramebuffer_ = framebuffer;
    if (!ready_) return;
    // glClear obeys the scissor box and the depth mask, so both are reset before the clear. It
    // covers the whole framebuffer, leaving black wherever no camera draws.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(framebuffer.x), GLsizei(framebuffer.y));
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    CamerasInDrawOrder(cameras_);
    for (const Camera* camera : cameras_) DrawCamera(*camera, framebuffer);

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(framebuffer.x), GLsizei(framebuffer.y));
    if (!probe_.mesh) DrawUI(framebuffer);
    // Sweeps on every 120th frame, so a copy can outlive its limit a little. Last used in frame
    // 1000, it is kept at 1560 (560 idle frames) and freed at 1680 (680).
    if (frame_ % 120 == 0) CollectGarbage();
}

void GLRenderer::DrawCamera(const Camera& camera, Vec2 framebuffer) {
    const Rect px = camera.PixelRect(framebuffer);
    const GLint x = GLint(std::floor(px.x)), y = GLint(std::floor(px.y));
    // The rectangle is widened to whole pixels, so a fractional edge leaves no gap. With x = 10.4
    // and a width of 20.2 it runs from 10 to ceil(30.6) = 31, which makes w = 21.
    const GLsizei w = GLsizei(std::ceil(px.x + px.width)) - x, h = GLsizei(std::ceil(px.y + px.height)) - y;
    if (w <= 0 || h <= 0) return;
    // The viewport does not limit glClear but the scissor box does. It keeps this camera's clear
    // from wiping what other cameras drew outside its rectangle.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glViewport(x, y, w, h);
    const Color sky = camera.backgroundColor;
    glClearColor(sky.x, sky.y, sky.z, 1);
    glDepthMask(GL_TRUE);
    {
        DriverTimer t(stats_.driverMs);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    queue_.Build(camera, float(w) / float(h));
    const Mat4& viewProj = queue_.ViewProj();
    const Vec3 eye = queue_.Eye();
    stats_.culled += queue_.Stats().culled;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the world is left-handed: front faces run clockwise
    glDisable(GL_BLEND);

    // Every visible copy's matrix goes into one buffer, the opaque runs
    // first, then the transparent ones far to near.
    const std::vector<Mat4>& instances = queue_.Instances();
    // glBufferSubData cannot enlarge a buffer, so room for all the matrices is made first. The
    // upload precedes the loop because each run reads its own part of this one buffer.
    Grow(GL_ARRAY_BUFFER, instanceBuffer_, instanceCapacity_, instances.size() * sizeof(Mat4));
    if (!instances.empty()) {
        DriverTimer t(stats_.driverMs);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(instances.size() * sizeof(Mat4)), instances.data());
    }

    // The water moves on real time, so it still laps while the game is
    // frozen (the countdown, game over, pause); still without a clock.
    const FrameClock* clock = FrameClock::Current();
    const float time = clock ? clock->unscaledTime : 0.0f;
    const std::vector<DrawRun>& runs = queue_.Runs();
    float waterLine = 0;
    bool waterInView = false;
    // The search starts at the first transparent run, as water is drawn among those, and stops at
    // the first water found. Its line is the height of that run's first copy plus the material's
    // level: a copy at y = -0.5 with a level of 0.2 gives -0.3.
    for (size_t i = queue_.OpaqueRuns(); i < runs.size() && !waterInView; ++i)
        if (IsWater(*runs[i].material)) {
            waterInView = true;
            waterLine = instances[runs[i].first][3].y + runs[i].material->GetFloat(WaterLevelId(), 0.0f);
        }

    const GLProgram& world = WorldProgram();
    // Uniforms belong to a program, so each one that draws the world needs its own full set.
    // SetSight also renews sightOn_, which the draws that follow read.
    auto useProgram = [&](const GLProgram& p) {
        glUseProgram(p.Id());
        glUniformMatrix4fv(p.Uniform("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
        SetAirUniforms(p, eye, sky);
        SetShore(p, waterInView ? &waterLine : nullptr, time);
        SetSight(p, camera, viewProj, eye, x, y, w, h);
    };
    auto useWorld = [&] { useProgram(world); };
    useWorld();
    bool worldInUse = true;
    for (size_t i = 0; i < runs.size(); ++i) {
        // Switches to blending where the transparent runs begin. The test stands before the
        // `continue` lines, so skipping that run cannot skip the switch. Transparent surfaces are
        // still depth-tested but write no depth, so they do not hide one another.
        if (i == queue_.OpaqueRuns()) {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1
            // gives 0.5 + 1 * 0.5 = 1. With the colour factors it would give 0.25 + 0.5 = 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        const DrawRun& run = runs[i];
        if (probe_.hideClearable && run.material->GetFloat(ClearId(), 0.0f) > 0.0f) continue;
        GpuMesh* gpu = Upload(*run.mesh);
        // A cap of 0 means no limit. A run of 40 copies under a cap of 1 draws just its first, and
        // a run shorter than the cap is unchanged.
        const uint32_t count = copiesPerMesh_ ? std::min(run.count, copiesPerMesh_) : run.count;
        if (IsWater(*run.material)) {
            DrawWater(*gpu, *run.material, run.first, count, viewProj, eye, sky, time);
            worldInUse = false;
            continue;
        }
        if (!worldInUse) useWorld(), worldInUse = true;
        // Set for each run, because the value stays in the program: the last component is 1 for
        // the probed mesh and must return to 0 for the next one.
        glUniform4f(world.Uniform("u_key"), kProbeKey[0] / 255.0f, kProbeKey[1] / 255.0f, kProbeKey[2] / 255.0f,
                    probe_.mesh && run.mesh == probe_.mesh ? 1.0f : 0.0f);
        DrawInstances(*gpu, world, *run.material, run.first, count);
    }
    // Repeated here because the switch inside the loop never happens when every run is opaque, or
    // when there are none. The passes below rely on this state.
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (sightOn_ && !probe_.mesh) {
        // Per vertex whatever the shading: only that program can pull the snake forward.
        useProgram(world_);
        glUniform4f(world_.Uniform("u_key"), 0, 0, 0, 0);
        DrawSeeThrough(world_, runs);
    }
    glBindVertexArray(0);
    // Ribbons have no fixed winding towards the eye, so culling would drop some of their
    // triangles.
    glDisable(GL_CULL_FACE);
    DrawTrails(eye, viewProj, sky);
    DrawTextMeshes(viewProj, eye, sky, camera.GetNode()->Right(), camera.GetNode()->Up());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

// Works out, in window pixels, the circle around the camera's sight point in which things give
// way. Each call first resets the sight uniforms and sightOn_, so an early return leaves the
// effect off.
void GLRenderer::SetSight(const GLProgram& p, const Camera& camera, const Mat4& viewProj, const Vec3& eye, GLint x,
                          GLint y, GLsizei w, GLsizei h) {
    sightOn_ = false;
    glUniform2f(p.Uniform("u_near"), kNearFade[0], kNearFade[1]);
    glUniform1f(p.Uniform("u_pull"), 0.0f);
    glUniform4f(p.Uniform("u_xray"), 0, 0, 0, 0);
    const Vec4 clip = viewProj * Vec4(camera.sightPoint, 1.0f);
    const float distance = glm::length(camera.sightPoint - eye);
    // A w near zero or below means the point lies at or behind a perspective eye, where the
    // division below would give a meaningless place.
    if (camera.sightRadius <= 0 || clip.w <= 1e-4f || distance <= 1e-4f) {
        glUniform4f(p.Uniform("u_clear"), 0, 0, 0, 0);
        return;
    }
    const Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
    // Half the height the camera sees at the sight point's distance. It turns world units into
    // pixels: with an orthographic size of 5, a radius of 1 and h = 1000, the circle's radius is 1
    // / 5 * 1000 * 0.5 = 100 pixels.
    const float halfHeight = camera.orthographic ? camera.orthographicSize
                                                 : distance * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const float radius = camera.sightRadius / std::max(halfHeight, 1e-4f) * float(h) * 0.5f;
    // Maps -1..1 to the viewport and adds its corner, since window coordinates count from the
    // framebuffer's corner. With x = 100 and w = 800, ndc.x = 0 gives 500. The last value is the
    // depth limit: a sight point 10 units away gives 10.6.
    glUniform4f(p.Uniform("u_clear"), float(x) + (ndc.x * 0.5f + 0.5f) * float(w),
                float(y) + (ndc.y * 0.5f + 0.5f) * float(h), radius, distance + kBehindSight);
    sightOn_ = true;
}

// Draws the runs marked see-through once more, over the finished world, where they are hidden. It
// expects `p` in use with blending on and depth writes off, and puts the depth test and its
// uniforms back for the trails and text that follow.
void GLRenderer::DrawSeeThrough(const GLProgram& p, const std::vector<DrawRun>& runs) {
    // Only where something stands well in front of the snake: the depth
    // test passes where the stored depth is nearer than the pulled surface.
    glDepthFunc(GL_GREATER);
    glUniform1f(p.Uniform("u_pull"), kPull);
    glUniform4f(p.Uniform("u_xray"), kSeeThrough[0], kSeeThrough[1], kSeeThrough[2], kSeeThrough[3]);
    const bool was = sightOn_;
    sightOn_ = false;  // the snake itself never gives way
    for (const DrawRun& run : runs)
        if (run.material->GetFloat(SeeThroughId(), 0.0f) > 0.0f) DrawInstances(*Upload(*run.mesh), p, *run.material,
                                                                                 run.first, run.count);
    sightOn_ = was;
    glUniform1f(p.Uniform("u_pull"), 0.0f);
    glUniform4f(p.Uniform("u_xray"), 0, 0, 0, 0);
    glDepthFunc(GL_LEQUAL);
}

// Expects the vertex array and program to be bound already. Separate triangles use three vertices
// each, so 6 make 2; in the other modes each vertex after the second adds one, so 4 also make 2.
void GLRenderer::DrawColorVertices(GLenum mode, size_t first, size_t count) {
    if (!count) return;
    DriverTimer t(stats_.driverMs);
    glDrawArrays(mode, GLint(first), GLsizei(count));
    stats_.drawCalls++;
    stats_.triangles += mode == GL_TRIANGLES ? int(count / 3) : int(count) - 2;
}

// Turns each trail of two or more points into quads of two triangles, so 5 points give 4 * 6 = 24
// vertices. Vertices are in world space and carry the material's tint, which lets all trails share
// one draw call.
void GLRenderer::DrawTrails(const Vec3& eye, const Mat4& viewProj, const Color& sky) {
    // A camera-facing ribbon through the points, newest widest, as triangles
    // so every trail goes into the one stream buffer.
    stream_.clear();
    const auto& trails = RenderRegistry::Get().Trails();
    for (size_t t = 0; t < trails.Size(); ++t) {
        const TrailRenderer& trail = *trails.At(t);
        const int n = trail.PositionCount();
        if (!trail.IsActiveAndEnabled() || n < 2) continue;
        const Color tint = trail.material ? trail.material->color : Color(1, 1, 1, 1);
        Vec3 prevLeft{0}, prevRight{0};
        Color prevColor{0};
        for (int i = 0; i < n; ++i) {
            const Vec3 p = trail.GetPosition(i);
            const Vec3 next = trail.GetPosition(std::min(i + 1, n - 1));
            const Vec3 prev = trail.GetPosition(std::max(i - 1, 0));
            // The direction runs between the two neighbours, which smooths the bends; at either
            // end the point itself replaces the missing one. Points that coincide give no
            // direction, so a fixed one is used.
            Vec3 along = next - prev;
            if (glm::dot(along, along) < 1e-12f) along = Vec3(0, 0, 1);
            Vec3 side = glm::cross(along, trail.flat ? Vec3(0, 1, 0) : eye - p);
            const float len = glm::length(side);
            // The cross product vanishes when the trail runs straight towards the eye, or straight
            // up for a flat one. A fixed side avoids dividing by zero.
            side = len > 1e-6f ? side / len : Vec3(1, 0, 0);
            const float f = float(i) / float(n - 1);  // 0 oldest .. 1 newest
            // Runs from endWidth at the oldest point to startWidth at the newest. With 5 points, i
            // = 1 gives f = 0.25, so widths of 0 and 1 make 0.25. The check for two points above
            // keeps n - 1 from being 0.
            const float width = math::LerpUnclamped(trail.endWidth, trail.startWidth, f);
            const Color c = trail.ColorAt(f) * tint;
            const Vec3 left = p - side * (width * 0.5f), right = p + side * (width * 0.5f);
            if (i > 0) {
                stream_.push_back({prevLeft, prevColor, {0, 0}});
                stream_.push_back({prevRight, prevColor, {0, 0}});
                stream_.push_back({right, c, {0, 0}});
                stream_.push_back({prevLeft, prevColor, {0, 0}});
                stream_.push_back({right, c, {0, 0}});
                stream_.push_back({left, c, {0, 0}});
            }
            prevLeft = left, prevRight = right, prevColor = c;
        }
    }
    if (stream_.empty()) return;
    glBindVertexArray(streamVao_);
    Grow(GL_ARRAY_BUFFER, streamVbo_, streamCapacity_, stream_.size() * sizeof(ColorVertex));
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(stream_.size() * sizeof(ColorVertex)), stream_.data());
    glUseProgram(unlit_.Id());
    glUniformMatrix4fv(unlit_.Uniform("u_viewProj"), 1, GL_FALSE, &viewProj[0][0]);
    SetColor(unlit_.Uniform("u_tint"), Color(1, 1, 1, 1));
    SetAirUniforms(unlit_, eye, sky);
    DrawColorVertices(GL_TRIANGLES, 0, stream_.size());
    glBindVertexArray(0);
}

// Uses the size given to the last Render call, so that call must come first; until then the size
// is 0 by 0.
bool GLRenderer::Capture(const std::filesystem::path& file) const {
    return CaptureFramebuffer(file, int(lastFramebuffer_.x), int(lastFramebuffer_.y));
}

// Frees GPU copies that have gone unused for too long. The source pointers serve only as keys and
// are not followed here, so a mesh or texture may already be destroyed. If one is needed again,
// Upload or TextureFor makes a new copy.
void GLRenderer::CollectGarbage() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (frame_ - it->second.lastUsed > kForgetAfterFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // steps forward itself only when it keeps an entry.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame_ - it->second.lastUsed > kForgetAfterFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng::gl
