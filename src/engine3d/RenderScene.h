// RenderScene: view transform, projection, facing, clipping and drawing of an animated scene.
#pragma once

class Image;
class Scene;
struct Camera;

// Draws the scene (animated for this frame) as seen from camera into target, over what the
// target holds; focal is the projection scale in pixels (512 in the show). Textured faces are
// depth-tested against each other through a 1/z buffer kept in the scene for the target's size
// and cleared at every call; outlines and points are drawn over whatever is there.
// The scene must be within its limits (as every scene the loader accepts is).
void RenderScene(const Camera& camera, Scene& scene, Image& target, float focal);
