#pragma once
// The OpenGL ES 3.0 backend: draws what the render registry lists, camera by
// camera, then the screen's canvases. Uses only what WebGL2 also has.
//
// Per camera: clear to its sky, opaque batches (one instanced draw per mesh
// and material, copies outside the view culled on the CPU by DrawQueue), then everything
// transparent back to front (water, clouds, fades; trails; 3D text). The UI
// goes last, over every camera.
//
// GPU copies of meshes and textures are made on first use and remade when
// their source changes (version) or is replaced (content id); copies not
// used for a while are freed. Per-frame buffers are reused, not reallocated.
#include <GLES3/gl3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/MathTypes.h"
#include "engine/render/DrawQueue.h"
#include "engine/render/TextLayout.h"
#include "engine/render/UIDrawList.h"
#include "engine/render/gl/GLProgram.h"

namespace eng {
class Camera;
class Material;
class Mesh;
class MeshRenderer;
struct Texture;
class TrailRenderer;
class TextMesh;
}  // namespace eng

namespace eng::gl {

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;  // mesh copies drawn
    int culled = 0;     // mesh copies left out as outside every view
    int triangles = 0;
    // Wall time spent inside the driver's draw and upload calls this frame;
    // a software driver does its vertex work there, on this thread.
    double driverMs = 0;
    void Clear() { *this = RenderStats{}; }
};

class GLRenderer {
public:
    GLRenderer();
    ~GLRenderer();
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Needs a current GL ES 3.0 context. False (logged) when a program
    // fails to build; Render then draws nothing.
    bool Init();
    bool IsReady() const { return ready_; }

    // Where the world's meshes are lit and fogged. Per vertex is what the
    // game draws with; per pixel is the reference it is checked against.
    enum class Shading { PerVertex, PerPixel };
    void SetShading(Shading shading);

    // At most `copies` of each mesh in the world's draws (0: every copy), for
    // a world hidden behind an opaque cover: each mesh still reaches the
    // driver (what a loading screen's draw is for) without the fill.
    void SetCopiesPerMesh(uint32_t copies) { copiesPerMesh_ = copies; }

    // One whole frame into the default framebuffer of `framebuffer` pixels.
    void Render(Vec2 framebuffer);
    const RenderStats& Stats() const { return stats_; }
    // Saves the frame just drawn (before the swap) as a PNG.
    bool Capture(const std::filesystem::path& file) const;

private:
    struct GpuMesh {
        uint64_t contentId = 0;
        uint32_t version = 0;
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
        uint64_t lastUsed = 0;
    };
    struct GpuTexture {
        uint64_t contentId = 0;
        uint32_t version = 0;
        GLuint id = 0;
        uint64_t lastUsed = 0;
    };
    struct ColorVertex {
        Vec3 position;
        Color color;
        Vec2 uv;
    };

    void DrawCamera(const Camera& camera, Vec2 framebuffer);
    void SetAirUniforms(const GLProgram& p, const Vec3& cameraPosition, const Color& sky);
    GpuMesh* Upload(const Mesh& mesh);
    GLuint TextureFor(const Texture* texture);
    void DrawInstances(GpuMesh& mesh, const GLProgram& program, const Material& material, uint32_t first,
                       uint32_t count);
    const GLProgram& WorldProgram();
    void SetShore(const GLProgram& p, const float* waterLine, float time);
    void DrawWater(GpuMesh& mesh, const Material& material, uint32_t first, uint32_t count, const Mat4& viewProj,
                   const Vec3& eye, const Color& sky, float time);
    void DrawTrails(const Vec3& cameraPosition, const Mat4& viewProj, const Color& sky);
    void DrawTextMeshes(const Mat4& viewProj, const Vec3& cameraPosition, const Color& sky, const Vec3& right,
                        const Vec3& up);
    void DrawColorVertices(GLenum mode, size_t first, size_t count);
    void InitUI();
    void DrawUI(Vec2 framebuffer);
    void CollectGarbage();

    bool ready_ = false;
    GLProgram world_, water_, unlit_, text3d_, ui_, preview_;
    GLProgram worldPerPixel_;  // built when first asked for
    bool perPixelFailed_ = false;
    Shading shading_ = Shading::PerVertex;
    uint32_t copiesPerMesh_ = 0;
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    GLuint streamVao_ = 0, streamVbo_ = 0;
    size_t streamCapacity_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    size_t uiVertexCapacity_ = 0, uiIndexCapacity_ = 0;
    GLuint whiteTexture_ = 0;

    std::unordered_map<const Mesh*, GpuMesh> meshes_;
    std::unordered_map<const Texture*, GpuTexture> textures_;
    DrawQueue queue_;
    std::vector<ColorVertex> stream_;
    std::unique_ptr<UIDrawList> ui_list_;
    std::vector<const Camera*> cameras_;
    std::vector<GlyphQuad> glyphs_;
    uint64_t frame_ = 0;
    Vec2 lastFramebuffer_{0, 0};
    RenderStats stats_;
};

}  // namespace eng::gl
