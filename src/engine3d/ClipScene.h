// ClipScene: per face, drop it, draw it whole, or cut it at the target's border into triangles.
#pragma once

class Image;
class Scene;

// Runs after projection and facing. Sets every face's direct flag and refills the scene's
// clipped triangles (clippedCount of them), in the order of objects and faces. Only the
// screen border is clipped; faces with a corner at or behind the camera are dropped, and so are
// faces whose clipped corners have no finite screen position (a corner projected to infinity).
// A triangle the clipped array cannot hold is dropped and not counted.
void ClipScene(Scene& scene, const Image& target);
