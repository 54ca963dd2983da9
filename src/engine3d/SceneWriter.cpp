// SceneWriter: builds a scene in memory and writes it in the scene file format the loader reads.
#include "engine3d/SceneWriter.h"

#include <cstdio>
#include <cstring>

namespace {

// Appends to a vector owned by the caller, which must outlive the writer. Numbers are split by
// shifts, so the output is little-endian whatever the host's byte order, as SceneReader expects.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) { }

    void U32(uint32_t v)
    {
        // Lowest byte first: 1000, or 0x3E8, is written as E8 03 00 00.
        for (int i = 0; i < 4; ++i) out_.push_back(uint8_t(v >> (8 * i)));
    }
    void U16(uint16_t v)
    {
        out_.push_back(uint8_t(v));
        out_.push_back(uint8_t(v >> 8));
    }
    void Byte(uint8_t v) { out_.push_back(v); }
    void Real(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Reals(const Vec3& v)
    {
        Real(v.x);
        Real(v.y);
        Real(v.z);
    }
    // Nine reals: a position, three spares, three angles.
    void Placement(const Vec3& position, const float spare[3], const Vec3& angles)
    {
        // Objects and camera keys share this run of 36 bytes. A camera key adds its time before it
        // and four spare reals after it, which makes the 56 bytes the loader copies in one piece.
        Reals(position);
        for (int i = 0; i < 3; ++i) Real(spare[i]);
        Reals(angles);
    }
    // A text field: its characters up to the first zero (or the field's end), then a zero.
    void Text(const char* field, size_t fieldSize)
    {
        // The bounded scan also copes with a field that has no zero in it: the whole field is
        // written and the terminator added after it.
        const size_t length = strnlen(field, fieldSize);
        out_.insert(out_.end(), field, field + length);
        out_.push_back(0);
    }
    // A zero inside the string ends the text there, and the characters after it are not written.
    void Text(const std::string& text) { Text(text.c_str(), text.size()); }

    void Vertices(const std::vector<Vertex>& vertices)
    {
        // The count precedes the records. Each record is thirteen words in the member order of
        // Vertex, because the loader copies all 52 bytes straight into the struct.
        U32(uint32_t(vertices.size()));
        for (const Vertex& v : vertices) {
            U32(v.spare);
            Reals(v.local);
            Real(v.crossTerm);
            Reals(v.world);
            Reals(v.view);
            Real(v.screen.x);
            Real(v.screen.y);
        }
    }
    void TexCoords(const std::vector<TexCoord>& texCoords)
    {
        U32(uint32_t(texCoords.size()));
        for (const TexCoord& t : texCoords) {
            Real(t.u);
            Real(t.v);
        }
    }

private:
    std::vector<uint8_t>& out_;
};

// Cuts a text that is too long and records the problem only if none was recorded before. With a
// 16-byte field, 15 characters fit, while 16 are cut to 15 and set the error.
void CopyText(char* field, size_t fieldSize, const std::string& text, const char* what, std::string& error)
{
    if (text.size() >= fieldSize && error.empty())
        error = std::string(what) + " \"" + text + "\" is longer than " + std::to_string(fieldSize - 1) + " characters";
    std::snprintf(field, fieldSize, "%s", text.c_str());
}

}  // namespace

// Writes the fields in exactly the order ReadScene consumes them. The format has no field names or
// offsets, so a change here needs the same change in the loader.
std::vector<uint8_t> SerializeScene(const Scene& scene, const std::string& tag)
{
    std::vector<uint8_t> bytes;
    ByteWriter out(bytes);
    out.Text(tag);
    out.Text(scene.name, sizeof scene.name);
    // The count comes from materialCount and not from the vector, so code that fills
    // scene.materials directly must keep the two in step.
    out.U16(scene.materialCount);
    for (uint32_t i = 0; i < scene.materialCount && i < scene.materials.size(); ++i) {
        const Material& m = scene.materials[i];
        out.U32(m.type);
        out.Text(m.firstText, sizeof m.firstText);
        out.Text(m.secondText, sizeof m.secondText);
        out.Text(m.textureName, sizeof m.textureName);
        out.U16(m.spare16);
        out.U32(m.colour);
        out.U32(m.spare32);
        out.U32(m.cullBackFaces);
        out.Byte(m.spare8);
        out.U32(m.spareA);
        out.U32(m.spareB);
    }
    out.U32(uint32_t(scene.cameraKeys.size()));
    for (const CameraKey& key : scene.cameraKeys) {
        out.U32(key.time);
        const Camera& c = key.camera;
        out.Placement(c.position, c.spareA, c.angles);
        for (float s : c.spareB) out.Real(s);
    }
    out.U32(uint32_t(scene.objects.size()));
    for (const SceneObject& object : scene.objects) {
        out.U32(object.materialIndex);
        out.Vertices(object.vertices);
        out.TexCoords(object.texCoords);
        out.U32(uint32_t(object.faces.size()));
        for (const Face& f : object.faces) {
            // Facing, six 16-bit indices, three edge flags and two words add up to 4 + 12 + 12 + 8
            // = 36 bytes, in the member order of Face, since the loader copies the record whole.
            out.U32(f.facing);
            for (uint16_t i : f.vertexIndex) out.U16(i);
            for (uint16_t i : f.texCoordIndex) out.U16(i);
            for (uint32_t e : f.edgeFlags) out.U32(e);
            out.U32(f.spare);
            out.U32(f.direct);
        }
        out.Placement(object.position, object.spare, object.rotation);
        out.Text(object.name, sizeof object.name);
        out.U32(uint32_t(object.morphKeys.size()));
        for (const MorphKey& key : object.morphKeys) {
            out.U32(key.time);
            out.Vertices(key.vertices);
            out.TexCoords(key.texCoords);
        }
    }
    return bytes;
}

SceneWriter::SceneWriter(const std::string& sceneName, const std::string& fileTag) : tag(fileTag)
{
    CopyText(scene.name, 256, sceneName, "Scene name", textError);
    // The limit matches the loader's 256-byte tag buffer. Unlike the other texts, the tag is kept
    // at full length, and an error already noted for the scene name takes precedence.
    if (tag.size() > 255 && textError.empty()) textError = "Tag is longer than 255 characters";
}

uint32_t SceneWriter::AddMaterial(uint32_t type, uint32_t colour, const std::string& textureName,
                                  uint32_t cullBackFaces)
{
    scene.materials.emplace_back();
    Material& m = scene.materials.back();
    m.type = type;
    m.colour = colour;
    m.cullBackFaces = cullBackFaces;
    CopyText(m.textureName, sizeof m.textureName, textureName, "Texture name", textError);
    // SerializeScene writes this count, so it is refreshed with each added material.
    scene.materialCount = uint16_t(scene.materials.size());
    return uint32_t(scene.materials.size() - 1);
}

uint32_t SceneWriter::AddMaterial(MaterialType type, uint32_t colour, const std::string& textureName,
                                  uint32_t cullBackFaces)
{
    return AddMaterial(static_cast<uint32_t>(type), colour, textureName, cullBackFaces);
}

uint32_t SceneWriter::AddObject(const std::string& name, uint32_t materialIndex, Vec3 position, Vec3 rotation)
{
    scene.objects.emplace_back();
    SceneObject& o = scene.objects.back();
    o.materialIndex = materialIndex;
    o.position = position;
    o.rotation = rotation;
    CopyText(o.name, sizeof o.name, name, "Object name", textError);
    return uint32_t(scene.objects.size() - 1);
}

namespace {

// Zeroes everything except the position and its cross term, which must always be set together: (2,
// 3, 1) gets -6. The rotation gives wrong x, y and z if the term does not match the position.
Vertex MakeVertex(const Vec3& local)
{
    Vertex v = {};
    v.local = local;
    v.crossTerm = CrossTerm(local);
    return v;
}

}  // namespace

uint32_t SceneWriter::AddVertex(uint32_t object, Vec3 local)
{
    // at() throws std::out_of_range for an unknown object index, before anything is added.
    std::vector<Vertex>& vertices = scene.objects.at(object).vertices;
    vertices.push_back(MakeVertex(local));
    return uint32_t(vertices.size() - 1);
}

uint32_t SceneWriter::AddTexCoord(uint32_t object, float u, float v)
{
    std::vector<TexCoord>& texCoords = scene.objects.at(object).texCoords;
    texCoords.push_back({u, v});
    return uint32_t(texCoords.size() - 1);
}

uint32_t SceneWriter::AddFace(uint32_t object, std::array<uint16_t, 3> vertexIndex,
                              std::array<uint16_t, 3> texCoordIndex, std::array<uint32_t, 3> edgeFlags)
{
    Face f = {};
    for (int k = 0; k < 3; ++k) {
        f.vertexIndex[k] = vertexIndex[k];
        f.texCoordIndex[k] = texCoordIndex[k];
        f.edgeFlags[k] = edgeFlags[k];
    }
    std::vector<Face>& faces = scene.objects.at(object).faces;
    faces.push_back(f);
    return uint32_t(faces.size() - 1);
}

uint32_t SceneWriter::AddMorphKey(uint32_t object, uint32_t time, const std::vector<Vec3>& shape)
{
    MorphKey key;
    key.time = time;
    // The positions must follow the object's vertex order, because morphing pairs vertices by
    // index. The key's texture coordinates stay empty and are written as a zero count.
    for (const Vec3& p : shape) key.vertices.push_back(MakeVertex(p));
    std::vector<MorphKey>& keys = scene.objects.at(object).morphKeys;
    // Keys stay in the order of the calls and are not sorted, while MorphObjects searches them as
    // ascending times.
    keys.push_back(std::move(key));
    return uint32_t(keys.size() - 1);
}

uint32_t SceneWriter::AddCameraKey(uint32_t time, Vec3 position, Vec3 angles)
{
    // Zeroing the key first gives the spare reals, which are written to the file too, a defined
    // value.
    CameraKey key = {};
    key.time = time;
    key.camera.position = position;
    key.camera.angles = angles;
    scene.cameraKeys.push_back(key);
    return uint32_t(scene.cameraKeys.size() - 1);
}

std::vector<uint8_t> SceneWriter::Serialize() const
{
    return SerializeScene(scene, tag);
}

bool SceneWriter::Build(std::vector<uint8_t>& bytes, std::string& error) const
{
    // Checked separately because the fields hold texts already cut to size, in which the excess no
    // longer shows. Nothing here clears textError, so one long text makes each later Build fail as
    // well.
    if (!textError.empty()) {
        error = textError;
        return false;
    }
    char message[256];
    if (!scene.CheckLimits(message, sizeof message)) {
        error = message;
        return false;
    }
    bytes = Serialize();
    return true;
}

bool SceneWriter::Save(const std::string& path, std::string& error) const
{
    std::vector<uint8_t> bytes;
    // Building comes before opening, so a refused scene does not truncate a file that already
    // exists at path.
    if (!Build(bytes, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "Cannot create " + path;
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose flushes the remaining buffered bytes, so a full disk may show up only here. It is
    // called even after a short write, which releases the file before it is removed.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        std::remove(path.c_str());
        error = "Cannot write " + path;
        return false;
    }
    return true;
}
