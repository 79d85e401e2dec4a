/*
 * Checks how a camera maps world points to screen pixels and back, and which camera counts as the
 * main one. The mapping tests share a fixture whose camera is tilted and away from the origin, and
 * compare the camera's own functions with each other, going from point to pixel to ray. The
 * main-camera test follows one scene while cameras are tagged, disabled, removed and copied from a
 * template.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/scene/SceneGraph.h"

using namespace eng;

namespace {
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// GoogleTest builds a new fixture for each test, so camera settings changed in one do not reach
// the next. The members depend on their order: the scene makes the node, and the node makes the
// camera.
struct CameraFixture : ::testing::Test {
    SceneGraph scene;
    Node* node = scene.CreateNode("camera");
    Camera* camera = node->AddComponent<Camera>();
    const Vec2 screen{1080, 1920};
    void SetUp() override {
        // Looking down on the ground at 60 degrees, turned 30 degrees about y.
        node->SetPosition({3, 12, -7});
        node->SetRotation(math::Euler(60, 30, 0));
    }
};
}  // namespace

TEST_F(CameraFixture, TheCentrePixelLooksAlongTheCameraForward) {
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        CameraRay ray = camera->ScreenPointToRay(screen * 0.5f, screen);
        ExpectVec(ray.direction, node->Forward());
        // Rays start on the near plane, not at the camera's position.
        ExpectVec(ray.origin, node->Position() + node->Forward() * camera->nearClip);
    }
}

TEST_F(CameraFixture, RaysPassThroughThePointsThatProjectToTheirPixel) {
    const Vec3 points[] = {{0, 0, 0}, {5, 0, 4}, {-2, 1, 10}};
    for (bool ortho : {false, true}) {
        camera->orthographic = ortho;
        // The orthographic round uses the right half of the screen, so a viewport with an offset
        // is covered too.
        camera->viewport = ortho ? Rect{0.5f, 0, 0.5f, 1} : Rect{0, 0, 1, 1};
        for (const Vec3& p : points) {
            Vec3 s = camera->WorldToScreenPoint(p, screen);
            ASSERT_GT(s.z, 0) << "the point is in front";
            CameraRay ray = camera->ScreenPointToRay({s.x, s.y}, screen);
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // The point of the ray's line nearest to p, found by projecting p onto the direction.
            // This holds only for a direction of length 1, hence the check before it; if the
            // result equals p, the ray passes through p.
            const Vec3 along = ray.origin + ray.direction * glm::dot(p - ray.origin, ray.direction);
            ExpectVec(along, p, 1e-3f);
        }
    }
    // Up the screen is up in camera space; right is right.
    camera->orthographic = false;
    camera->viewport = {0, 0, 1, 1};
    CameraRay top = camera->ScreenPointToRay({540, 1900}, screen);
    CameraRay right = camera->ScreenPointToRay({1070, 960}, screen);
    EXPECT_GT(glm::dot(top.direction, node->Up()), 0.0f);
    EXPECT_GT(glm::dot(right.direction, node->Right()), 0.0f);
}

TEST_F(CameraFixture, ProjectionMatrixAgreesWithTheScreenMapping) {
    const Vec3 p{5, 0, 4};
    const float aspect = camera->Aspect(screen);
    Vec4 clip = camera->ProjectionMatrix(aspect) * camera->ViewMatrix() * Vec4(p, 1);
    // Dividing by w gives -1 to 1 across the screen, which the checks below stretch to pixels: 0
    // becomes 540 of 1080.
    Vec2 ndc = Vec2(clip) / clip.w;
    Vec3 s = camera->WorldToScreenPoint(p, screen);
    EXPECT_NEAR((ndc.x + 1) * 0.5f * screen.x, s.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1) * 0.5f * screen.y, s.y, 0.05f);
    EXPECT_GT(clip.z / clip.w, -1.0f);
    EXPECT_LT(clip.z / clip.w, 1.0f);
}

TEST(CameraMain, IsTheTaggedLiveCameraAndReadsAbsentOnceRemoved) {
    SceneGraph scene;
    EXPECT_EQ(Camera::Main(), nullptr);
    Node* untagged = scene.CreateNode("minimap");
    untagged->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr) << "only a camera tagged MainCamera is the main one";

    Node* first = scene.CreateNode("main");
    first->tag = Camera::kMainTag;
    Camera* main = first->AddComponent<Camera>();
    Node* second = scene.CreateNode("spare");
    second->tag = Camera::kMainTag;
    Camera* spare = second->AddComponent<Camera>();
    // Both tagged cameras qualify, and the one added first is returned.
    EXPECT_EQ(Camera::Main(), main);

    main->enabled = false;
    EXPECT_EQ(Camera::Main(), spare);
    main->enabled = true;
    // Removal has two steps: Main passes over the camera as soon as Remove is called, and the
    // reference is expected to be empty after EndOfFrame.
    Ref<Camera> ref = main;
    scene.Remove(first);
    EXPECT_EQ(Camera::Main(), spare) << "a camera being removed is not handed out";
    scene.EndOfFrame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(Camera::Main(), spare);
    scene.Remove(second);
    scene.EndOfFrame();
    EXPECT_EQ(Camera::Main(), nullptr);

    // A camera on a template never counts.
    Node* tpl = scene.CreateTemplate("cameraTemplate");
    tpl->tag = Camera::kMainTag;
    tpl->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr);
    // The copy takes over the template's tag as well as its camera, so it qualifies where the
    // template did not.
    Node* copy = scene.Instantiate(*tpl);
    EXPECT_EQ(Camera::Main(), copy->GetComponent<Camera>());
}
