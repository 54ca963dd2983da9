// ClipScene: per face, drop it, draw it whole, or cut it at the target's border into triangles.
#include "engine3d/ClipScene.h"

#include <cmath>

#include "engine3d/Scene.h"
#include "imaging/Image.h"

namespace {

// Each edge of a polygon adds at most two corners per pass: 3 -> 6 -> 12. A real triangle
// stays within 5 and 7; the room covers corners that rounding or non-finite values misplace.
constexpr int MaxCorners = 12;

struct Polygon {
    ClipCorner corners[MaxCorners];
    int count = 0;

    void Add(const ClipCorner& c)
    {
        if (count < MaxCorners) corners[count++] = c;
    }
};

enum class Side { Inside, Low, High };

// Where a coordinate lies against the borders 0 and hi (a NaN counts as beyond hi).
Side SideOf(float a, float hi)
{
    if (a >= 0.0f && a <= hi) return Side::Inside;
    return a < 0.0f ? Side::Low : Side::High;
}

// True when every corner lies beyond the same border of one axis: clipping against that axis
// leaves nothing.
template <float ClipCorner::*Axis>
bool AllBeyondOneBorder(const Polygon& p, float hi)
{
    const Side first = SideOf(p.corners[0].*Axis, hi);
    if (first == Side::Inside) return false;
    for (int i = 1; i < p.count; ++i)
        if (SideOf(p.corners[i].*Axis, hi) != first) return false;
    return true;
}

// Clips against both borders lo = 0 and hi of one axis; `axis` picks sy (rows) or sx (columns).
template <float ClipCorner::*Axis, float ClipCorner::*Other>
void ClipAxis(const Polygon& in, Polygon& out, float hi)
{
    auto side = [hi](const ClipCorner& c) { return SideOf(c.*Axis, hi); };
    auto cross = [](const ClipCorner& p, const ClipCorner& q, float b) {
        const float t = (b - p.*Axis) / (q.*Axis - p.*Axis);
        ClipCorner c;
        c.*Axis = b;
        c.*Other = p.*Other + t * (q.*Other - p.*Other);
        c.u = p.u + t * (q.u - p.u);
        c.v = p.v + t * (q.v - p.v);
        c.z = p.z + t * (q.z - p.z);
        return c;
    };
    auto border = [hi](Side s) { return s == Side::Low ? 0.0f : hi; };

    out.count = 0;
    for (int i = 0; i < in.count; ++i) {
        const ClipCorner& p = in.corners[i];
        const ClipCorner& q = in.corners[i + 1 < in.count ? i + 1 : 0];
        const Side sp = side(p), sq = side(q);
        if (sp == Side::Inside) {
            out.Add(p);
            if (sq != Side::Inside) out.Add(cross(p, q, border(sq)));
        } else if (sq == Side::Inside) {
            out.Add(cross(p, q, border(sp)));
        } else if (sp != sq) {
            out.Add(cross(p, q, border(sp)));
            out.Add(cross(p, q, border(sq)));
        }
    }
}

bool OnTarget(const Vec2& s, float xmax, float ymax)
{
    return s.x >= 0.0f && s.x <= xmax && s.y >= 0.0f && s.y <= ymax;
}

// Screen positions are finite (texture coordinates and depth may not be: the fill copes).
bool Finite(const Polygon& p)
{
    for (int i = 0; i < p.count; ++i)
        if (!std::isfinite(p.corners[i].sx) || !std::isfinite(p.corners[i].sy)) return false;
    return true;
}

}  // namespace

void ClipScene(Scene& scene, const Image& target)
{
    scene.clippedCount = 0;
    const float xmax = static_cast<float>(target.width - 1);
    const float ymax = static_cast<float>(target.height - 1);
    Polygon polygon, rows;
    for (SceneObject& object : scene.objects) {
        const Material& material = scene.materials[object.materialIndex];
        for (Face& face : object.faces) {
            face.direct = 0;
            if (material.cullBackFaces && face.facing) continue;
            const Vertex* v[3] = {&object.vertices[face.vertexIndex[0]], &object.vertices[face.vertexIndex[1]],
                                  &object.vertices[face.vertexIndex[2]]};
            if (v[0]->view.z <= 0.0f || v[1]->view.z <= 0.0f || v[2]->view.z <= 0.0f)
                continue;  // at or behind the camera
            if (OnTarget(v[0]->screen, xmax, ymax) && OnTarget(v[1]->screen, xmax, ymax) &&
                OnTarget(v[2]->screen, xmax, ymax)) {
                face.direct = 1;
                continue;
            }
            bool near = false;  // a corner within the columns or the rows
            for (const Vertex* c : v)
                if ((c->screen.x >= 0.0f && c->screen.x <= xmax) || (c->screen.y >= 0.0f && c->screen.y <= ymax)) {
                    near = true;
                    break;
                }
            if (!near) continue;
            polygon.count = 3;
            for (int k = 0; k < 3; ++k) {
                const TexCoord& t = object.texCoords[face.texCoordIndex[k]];
                polygon.corners[k] = {v[k]->screen.x, v[k]->screen.y, t.u, t.v, v[k]->view.z};
            }
            // Wholly above or below the rows, or (once cut to the rows) wholly beside the columns:
            // each cut would leave nothing, so it is not made.
            if (AllBeyondOneBorder<&ClipCorner::sy>(polygon, ymax)) continue;
            ClipAxis<&ClipCorner::sy, &ClipCorner::sx>(polygon, rows, ymax);
            if (rows.count == 0 || AllBeyondOneBorder<&ClipCorner::sx>(rows, xmax)) continue;
            ClipAxis<&ClipCorner::sx, &ClipCorner::sy>(rows, polygon, xmax);
            if (polygon.count < 3 || polygon.count > 7 || !Finite(polygon)) continue;
            for (int k = 1; k + 1 < polygon.count; ++k) {                // fan from the first corner
                if (scene.clippedCount >= scene.clipped.maxSize) break;  // full: At would reuse the last record
                ClippedTriangle* slot = scene.clipped.At(scene.clippedCount);
                if (!slot) break;  // the array could not grow
                slot->materialIndex = object.materialIndex;
                slot->corners[0] = polygon.corners[0];
                slot->corners[1] = polygon.corners[k];
                slot->corners[2] = polygon.corners[k + 1];
                slot->facing = face.facing;
                ++scene.clippedCount;
            }
        }
    }
}
