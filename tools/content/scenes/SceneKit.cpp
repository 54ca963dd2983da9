// SceneKit: numbers, meshes, camera tracks and texture painting for the scene generators.
#include "SceneKit.h"

#include <algorithm>

namespace scenes {

uint16_t Mesh::Patch(Vec3 corner, Vec3 e1, Vec3 e2, int nu, int nv, bool outlined)
{
    const uint16_t first = uint16_t(VertexCount());
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) Vertex(corner + e1 * (float(i) / float(nu)) + e2 * (float(j) / float(nv)));
    Grid(first, nu, nv, outlined);
    return first;
}

void Mesh::Grid(uint16_t first, int columns, int rows, bool outlined)
{
    // Taken before the loop adds any, so the faces below point at this grid's own coordinates even
    // when the object already has some.
    const uint16_t firstTex = uint16_t(writer.scene.objects[object].texCoords.size());
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) Tex(float(i) / float(columns), float(j) / float(rows));
    const int w = columns + 1;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // With 2 columns w is 3; the quad at j = 0, i = 1 has k = 1 and uses vertices 1, 2, 5,
            // 4 counted from first.
            const int k = j * w + i;
            const uint16_t v[4] = {uint16_t(first + k), uint16_t(first + k + 1), uint16_t(first + k + w + 1),
                                   uint16_t(first + k + w)};
            const uint16_t t[4] = {uint16_t(firstTex + k), uint16_t(firstTex + k + 1), uint16_t(firstTex + k + w + 1),
                                   uint16_t(firstTex + k + w)};
            Quad(v, t, outlined);
        }
}

void Mesh::Specks(const std::vector<Vec3>& corners)
{
    const uint16_t first = uint16_t(VertexCount());
    for (const Vec3& p : corners) Vertex(p);
    // One texture coordinate serves all the corners.
    const uint16_t t = Tex(0, 0);
    // Leftover points become vertices without a face: 7 corners give faces at n = 0 and 3, and the
    // seventh stays unused.
    for (size_t n = 0; n + 2 < corners.size(); n += 3)
        Triangle(uint16_t(first + n), uint16_t(first + n + 1), uint16_t(first + n + 2), t, t, t);
}

std::vector<Vec3> Mesh::Shape() const
{
    std::vector<Vec3> shape;
    for (const auto& v : writer.scene.objects[object].vertices) shape.push_back(v.local);
    return shape;
}

Camera CameraFor(const Pose& pose)
{
    // When eye and target coincide, Normalize falls back to (0, 0, 1), which gives zero angles.
    const Vec3 f = Normalize(pose.target - pose.eye);
    // The view matrix's last row is the viewing direction: (-cos p sin q, sin p, cos p cos q).
    const float p = std::asin(std::max(-1.0f, std::min(1.0f, f.y)));
    const float q = std::atan2(-f.x, f.z);
    const float sp = std::sin(p), cp = std::cos(p), sq = std::sin(q), cq = std::cos(q);
    // The rows are the camera's axes in world space. row0 has no y part, which keeps the horizon
    // level. Dotting them with the eye gives the position in camera axes.
    const Vec3 row0 = {cq, 0, sq}, row1 = {sp * sq, cp, -sp * cq}, row2 = {-cp * sq, sp, cp * cq};
    Camera camera = {};
    camera.position = {Dot(row0, pose.eye), Dot(row1, pose.eye), Dot(row2, pose.eye)};
    camera.angles = {p, q, 0};
    return camera;
}

void AddCameraTrack(SceneWriter& writer, uint32_t lastTime, uint32_t step, const std::function<Pose(float)>& pose)
{
    // Rounds up to whole steps, then adds four keys. For lastTime 1000 and step 250 that is 4 + 4
    // = 8 keys, the third-last at 1250. step must not be 0.
    const uint32_t count = (lastTime + step - 1) / step + 4;
    float previousYaw = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The signed cast makes key 0 ask for pose(-step), so pose must accept a time before 0.
        Camera camera = CameraFor(pose(float(int32_t(i) - 1) * float(step)));
        // atan2 jumps at half a turn: after a yaw of 3.1, a raw -3.1 becomes about 3.18, so
        // interpolation takes the short way.
        if (i > 0) {
            while (camera.angles.y - previousYaw > kPi) camera.angles.y -= 2 * kPi;
            while (camera.angles.y - previousYaw < -kPi) camera.angles.y += 2 * kPi;
        }
        // Keeps the unwrapped yaw, so several turns in one direction keep adding up.
        previousYaw = camera.angles.y;
        // A whole turn added to the yaw is the same rotation: the position needs no change.
        writer.AddCameraKey(i * step, camera.position, camera.angles);
    }
}

void Paint(Image& image, int width, int height, const std::function<Rgb(float, float)>& shade)
{
    Canvas canvas(width, height);
    // Samples pixel centres: at width 4, x runs from 0.125 to 0.875 and never reaches 0 or 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            canvas.At(x, y) = shade((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
    canvas.ToImage(image);
}

}  // namespace scenes
