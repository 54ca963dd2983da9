// Scene animation: shape keys, the B-spline camera track and the six-multiplication rotation.
#include "engine3d/Float4.h"
#include "engine3d/Scene.h"
#include "numeric/Trig.h"

using engine3d::Float4;

void Scene::Animate(Camera& camera, uint32_t time)
{
    MorphObjects(time);
    MoveCamera(camera, time);
    ApplyRotation();
}

namespace {

void CopyShape(SceneObject& object, const MorphKey& key)
{
    for (size_t i = 0; i < object.vertices.size(); ++i) {
        object.vertices[i].local = key.vertices[i].local;
        object.vertices[i].crossTerm = key.vertices[i].crossTerm;
    }
}

}  // namespace

void Scene::MorphObjects(uint32_t t)
{
    for (SceneObject& object : objects) {
        const std::vector<MorphKey>& keys = object.morphKeys;
        if (keys.empty()) continue;
        size_t k = 0;
        while (k < keys.size() && keys[k].time < t)  // first key with time >= t
            ++k;
        if (k == 0 || k == keys.size()) {
            CopyShape(object, keys[k == 0 ? 0 : keys.size() - 1]);
            continue;
        }
        const MorphKey& prev = keys[k - 1];
        const MorphKey& next = keys[k];
        const float before = static_cast<float>(next.time - t);  // weight of prev
        const float after = static_cast<float>(t - prev.time);   // weight of next
        const float span = static_cast<float>(next.time - prev.time);
        for (size_t i = 0; i < object.vertices.size(); ++i) {
            const Vec3& p = prev.vertices[i].local;
            const Vec3& n = next.vertices[i].local;
            Vec3& v = object.vertices[i].local;
            v.x = (before * p.x + after * n.x) / span;
            v.y = (before * p.y + after * n.y) / span;
            v.z = (before * p.z + after * n.z) / span;
            object.vertices[i].crossTerm = CrossTerm(v);
        }
    }
}

namespace {

void HoldKey(Camera& camera, const CameraKey& key)
{
    camera.position = key.camera.position;
    camera.angles = key.camera.angles;
}

Vec3 Blend(const float b[4], const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3)
{
    const float sixth = 0.16666667f;
    return {(b[0] * p0.x + b[1] * p1.x + b[2] * p2.x + b[3] * p3.x) * sixth,
            (b[0] * p0.y + b[1] * p1.y + b[2] * p2.y + b[3] * p3.y) * sixth,
            (b[0] * p0.z + b[1] * p1.z + b[2] * p2.z + b[3] * p3.z) * sixth};
}

}  // namespace

void Scene::MoveCamera(Camera& camera, uint32_t t) const
{
    const size_t count = cameraKeys.size();
    if (count == 0) return;
    size_t k = 0;
    while (k < count && cameraKeys[k].time <= t)  // first key strictly later than t
        ++k;
    if (k == 0 || k == count) {
        HoldKey(camera, cameraKeys[k == 0 ? 0 : count - 1]);
        return;
    }
    // The segment from P to K is drawn from P, K and the two keys after K. Near the end of the
    // track the missing control points repeat the last key, so the path stays continuous and
    // arrives exactly on the last key at its time.
    const CameraKey& p = cameraKeys[k - 1];
    const CameraKey& key = cameraKeys[k];
    const CameraKey& k1 = cameraKeys[k + 1 < count ? k + 1 : count - 1];
    const CameraKey& k2 = cameraKeys[k + 2 < count ? k + 2 : count - 1];
    const float u = static_cast<float>(t - p.time) / static_cast<float>(static_cast<int32_t>(key.time - p.time));
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float b[4] = {1.0f - 3.0f * u + 3.0f * u2 - u3,  // (1 - u)^3
                        3.0f * u3 - 6.0f * u2 + 4.0f, -3.0f * u3 + 3.0f * u2 + 3.0f * u + 1.0f, u3};
    camera.position = Blend(b, p.camera.position, key.camera.position, k1.camera.position, k2.camera.position);
    camera.angles = Blend(b, p.camera.angles, key.camera.angles, k1.camera.angles, k2.camera.angles);
}

void Scene::ApplyRotation()
{
    for (SceneObject& object : objects) {
        const float sa = numeric::Sin(object.rotation.x), ca = numeric::Cos(object.rotation.x);
        const float sb = numeric::Sin(object.rotation.y), cb = numeric::Cos(object.rotation.y);
        const float sc = numeric::Sin(object.rotation.z), cc = numeric::Cos(object.rotation.z);
        // R = Rz(c) * Ry(b) * Rx(a)
        const float r00 = cb * cc, r01 = sa * sb * cc - ca * sc, r02 = ca * sb * cc + sa * sc;
        const float r10 = cb * sc, r11 = sa * sb * sc + ca * cc, r12 = ca * sb * sc - sa * cc;
        const float r20 = -sb, r21 = sa * cb, r22 = ca * cb;
        // (r01 + x)(r00 + y) = r01 r00 + r01 y + r00 x + x y: the cross term and the constant cancel
        // the extra products, leaving r00 x + r01 y.
        const float kx = object.position.x - r01 * r00;
        const float ky = object.position.y - r11 * r10;
        const float kz = object.position.z - r21 * r20;
        const auto rotate = [&](auto x, auto y, auto z, auto cross, auto m, auto& wx, auto& wy, auto& wz) {
            wx = (m(r01) + x) * (m(r00) + y) + m(r02) * z + cross + m(kx);
            wy = (m(r11) + x) * (m(r10) + y) + m(r12) * z + cross + m(ky);
            wz = (m(r21) + x) * (m(r20) + y) + m(r22) * z + cross + m(kz);
        };
        Vertex* v = object.vertices.data();
        const size_t n = object.vertices.size();
        size_t i = 0;
        // Four vertices at a time, one in each lane: every lane the same operations as one vertex alone.
        for (; i + 4 <= n; i += 4) {
            Float4 x = Float4::Load(&v[i].local.x), y = Float4::Load(&v[i + 1].local.x);  // x, y, z, cross term
            Float4 z = Float4::Load(&v[i + 2].local.x), cross = Float4::Load(&v[i + 3].local.x);
            Float4::Transpose(x, y, z, cross);
            Float4 wx, wy, wz, unused;
            rotate(x, y, z, cross, Float4::All, wx, wy, wz);
            Float4::Transpose(wx, wy, wz, unused);
            wx.Store3(&v[i].world.x);
            wy.Store3(&v[i + 1].world.x);
            wz.Store3(&v[i + 2].world.x);
            unused.Store3(&v[i + 3].world.x);
        }
        const auto one = [](float a) { return a; };
        for (; i < n; ++i)
            rotate(v[i].local.x, v[i].local.y, v[i].local.z, v[i].crossTerm, one, v[i].world.x, v[i].world.y,
                   v[i].world.z);
    }
}
