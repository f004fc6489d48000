/*
 * Keeps the scene reference; stepping changes nothing, and raycast reports no hit.
 */
#include "engine/PhysicsWorld.h"

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) {}
bool PhysicsWorld::raycast(const glm::vec3&, const glm::vec3&, float, RayHit&) const { return false; }
