#pragma once
// Physics queries for the game: box, sphere and triangle-mesh colliders that
// can be switched on and off, layer masks, and ray casts that report the
// closest hit's point, normal, distance, node, collider and tag. A uniform
// grid broadphase keeps a short ray to the colliders near it.
//
// Owns: collider components, collision meshes, the physics world (cached
// world shapes and the grid) and ray casts. Does not own: rigid bodies,
// forces, contacts or triggers; nothing here moves a node.
#include "engine/physics/Colliders.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriangleMesh.h"
