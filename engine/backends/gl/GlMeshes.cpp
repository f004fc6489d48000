/*
 * Holds a vertex array with its own vertices and indices for each mesh kind and detail, and one
 * instance buffer that they all read. create must run first, with a GL context current; after
 * that, upload fills the instance buffer and draw picks ranges from it. A vertex array remembers
 * where its instance attributes point, so draw sets them anew for its range each time.
 */
#include "engine/backends/gl/GlMeshes.h"

#include <cstddef>

namespace {

// Attribute locations the mesh shader must share. The model matrix takes 2 to 5, one for each
// column, so the colour starts at 6.
constexpr GLuint kPosition = 0;
constexpr GLuint kNormal = 1;
constexpr GLuint kModel = 2;
constexpr GLuint kColor = 6;
constexpr GLuint kEmissiveHeat = 7;

// With a buffer bound, GL reads the pointer argument as an offset into it.
const void* byteOffset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}

// Changes the bound vertex array and captures the bound GL_ARRAY_BUFFER, so both must be set
// before. The divisor of 1 steps the attribute once an instance instead of once a vertex.
void instanceAttribute(GLuint location, size_t bytes)
{
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(
        location, 4, GL_FLOAT, GL_FALSE, sizeof(GlMeshInstance), byteOffset(bytes));
    glVertexAttribDivisor(location, 1);
}

} // namespace

// GL ignores the name 0, so meshes never created do no harm, but the context must still be
// current.
GlMeshes::~GlMeshes()
{
    for (Mesh& m : meshes_) {
        glDeleteVertexArrays(1, &m.vertexArray);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    glDeleteBuffers(1, &instances_);
}

void GlMeshes::create()
{
    // Made before the meshes, because createMesh points their attributes at it.
    glGenBuffers(1, &instances_);
    for (MeshKind kind : kMeshKinds)
        for (MeshDetail detail : kMeshDetails)
            createMesh(mesh(kind, detail), makeMesh(kind, detail));
    glBindVertexArray(0);
}

void GlMeshes::createMesh(Mesh& mesh, const MeshData& data)
{
    // Six floats a vertex, position then normal; data needs a normal for each position.
    std::vector<float> interleaved;
    interleaved.reserve(data.positions.size() * 6);
    for (size_t i = 0; i < data.positions.size(); ++i)
        interleaved.insert(interleaved.end(),
            {data.positions[i].x, data.positions[i].y, data.positions[i].z, data.normals[i].x,
                data.normals[i].y, data.normals[i].z});
    glGenVertexArrays(1, &mesh.vertexArray);
    glBindVertexArray(mesh.vertexArray);
    glGenBuffers(1, &mesh.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
        interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), byteOffset(0));
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(
        kNormal, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), byteOffset(3 * sizeof(float)));
    glGenBuffers(1, &mesh.indices);
    // The vertex array records this binding, so it must be bound by now, and draw need not bind
    // the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
        static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
        GL_STATIC_DRAW);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    pointInstancesAt(0);
}

void GlMeshes::pointInstancesAt(size_t first)
{
    // GL 3.3 has no base instance: a range starts where the attribute pointers do.
    const size_t base = first * sizeof(GlMeshInstance);
    // An instance is 24 floats, 96 bytes: for first = 3 the matrix columns start at 288, 304, 320
    // and 336, the colour at 352 and the emissive colour with heat at 368.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    for (GLuint column = 0; column < 4; ++column)
        instanceAttribute(
            kModel + column, base + offsetof(GlMeshInstance, model) + column * 4 * sizeof(float));
    instanceAttribute(kColor, base + offsetof(GlMeshInstance, color));
    instanceAttribute(kEmissiveHeat, base + offsetof(GlMeshInstance, emissiveHeat));
}

void GlMeshes::upload(const std::vector<GlMeshInstance>& instances)
{
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const auto bytes = static_cast<GLsizeiptr>(instances.size() * sizeof(GlMeshInstance));
    // A fresh store each time: the driver need not wait for the draws still reading the old one.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, instances.data());
}

// The range must lie within the last upload; nothing here checks it. The mesh's vertex array stays
// bound afterwards.
void GlMeshes::draw(MeshKind kind, MeshDetail detail, size_t first, size_t count)
{
    const Mesh& m = mesh(kind, detail);
    glBindVertexArray(m.vertexArray);
    pointInstancesAt(first);
    glDrawElementsInstanced(
        GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}
