// SceneLoader: the scene file parser, reading through a bounded reader that never passes the end.
#include "engine3d/SceneLoader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "engine3d/Scene.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "vertices, faces and camera keys are copied as little-endian records"
#endif

namespace {

// Smallest encodings, used to refuse counts the rest of the file cannot hold.
constexpr size_t VertexBytes = 52;
constexpr size_t TexCoordBytes = 8;
constexpr size_t FaceBytes = 36;
constexpr size_t CameraKeyBytes = 56;
// Smallest record that ReadMaterial can consume: the type, three empty texts of one terminator
// each, a 16-bit word, three 32-bit words, one byte and two more words, 30 bytes in all. A field
// added to ReadMaterial must be added here as well.
constexpr size_t MinMaterialBytes = 4 + 1 + 1 + 1 + 2 + 4 + 4 + 4 + 1 + 4 + 4;
// 57 bytes: the material index, three zero counts, nine placement reals, an empty name and a zero
// morph key count.
constexpr size_t MinObjectBytes = 4 + 4 + 4 + 4 + 9 * 4 + 1 + 4;
constexpr size_t MinMorphKeyBytes = 4 + 4 + 4;

// Little-endian reader over a byte block. The first failure stops it and leaves a message.
class SceneReader {
public:
    SceneReader(const uint8_t* data, size_t size, char* message, size_t messageSize)
        : data_(data), size_(size), message_(message), messageSize_(messageSize)
    { }

    bool Failed() const { return failed_; }
    size_t Left() const { return size_ - pos_; }

    // Keeps only the first message, since later failures are consequences of it. The result is
    // false in every case, so a caller can fail and return in one statement.
    bool Fail(const char* format, ...)
    {
        if (failed_) return false;
        failed_ = true;
        va_list args;
        va_start(args, format);
        std::vsnprintf(message_, messageSize_, format, args);
        va_end(args);
        return false;
    }

    // Copies count bytes and advances, or fails without consuming anything and leaves out
    // untouched. The readers below rely on that: they zero their buffer first, so a failed read
    // yields 0.
    bool Bytes(void* out, size_t count, const char* what)
    {
        if (failed_) return false;
        // Comparing with what is left, rather than adding count to pos_, keeps a huge count from
        // wrapping around.
        if (count > Left()) return Fail("Scene file ends early in %s", what);
        if (count) std::memcpy(out, data_ + pos_, count);
        pos_ += count;
        return true;
    }

    // Assembles the value byte by byte: 10 27 00 00 gives 0x2710, or 10000. After a failure the
    // result is 0, so a count read from a stopped reader asks for no records.
    uint32_t U32(const char* what)
    {
        uint8_t b[4] = {};
        Bytes(b, 4, what);
        return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24);
    }

    uint16_t U16(const char* what)
    {
        uint8_t b[2] = {};
        Bytes(b, 2, what);
        return uint16_t(b[0] | (b[1] << 8));
    }

    uint8_t Byte(const char* what)
    {
        uint8_t b = 0;
        Bytes(&b, 1, what);
        return b;
    }

    float Real(const char* what)
    {
        const uint32_t bits = U32(what);
        float f;
        // Reinterprets the bits without converting the number: 0x3F800000 becomes 1.0.
        std::memcpy(&f, &bits, 4);
        return f;
    }

    Vec3 Reals3(const char* what)
    {
        // Declarators are evaluated from left to right, which fixes the read order as x, y, z.
        // Function arguments would give no such guarantee.
        const float x = Real(what), y = Real(what), z = Real(what);
        return {x, y, z};
    }

    // A zero-terminated text that must fit `field` bytes with its terminator.
    void Text(char* field, size_t fieldSize, const char* what)
    {
        if (failed_) return;
        const void* end = std::memchr(data_ + pos_, 0, Left());
        if (!end) {
            Fail("Scene file ends early in %s", what);
            return;
        }
        const size_t length = static_cast<const uint8_t*>(end) - (data_ + pos_);
        // The length excludes the terminator, so a 16-byte field accepts 15 characters and refuses
        // 16.
        if (length >= fieldSize) {
            Fail("Scene file: %s is longer than %zu characters", what, fieldSize - 1);
            return;
        }
        std::memcpy(field, data_ + pos_, length + 1);
        pos_ += length + 1;
    }

    // A record count whose records (each at least `bytes` long) must fit in what is left.
    bool Fits(uint64_t count, size_t bytes, const char* what)
    {
        if (failed_) return false;
        // The 64-bit product cannot wrap for a 32-bit count and these record sizes. For example,
        // 100 vertices need 5200 bytes and are refused when 5199 are left.
        if (count * bytes > Left())
            return Fail("Scene file: %llu %s cannot fit in the %zu bytes left", (unsigned long long)count, what,
                        Left());
        return true;
    }

    // count records decoded by `read`, appended one by one: memory follows the records actually
    // read, never what the count claims.
    template <typename T, typename ReadOne>
    bool Records(std::vector<T>& out, uint32_t count, size_t bytes, const char* what, ReadOne read)
    {
        // The count is an argument, so it has already been read from the file when this check
        // compares it with the remaining bytes. If reading it failed, Fits returns false here.
        if (!Fits(count, bytes, what)) return false;
        // A record that fails halfway stays in out, so the vector is usable only when the result
        // is true.
        for (uint32_t i = 0; i < count && !failed_; ++i) read(out.emplace_back());
        return !failed_;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool failed_ = false;
    char* message_;
    size_t messageSize_;
};

void ReadVertex(SceneReader& in, Vertex& v)
{
    in.Bytes(&v, sizeof v, "a vertex");  // thirteen little-endian words, the in-memory layout
}

void ReadTexCoord(SceneReader& in, TexCoord& t)
{
    t.u = in.Real("a texture coordinate");
    t.v = in.Real("a texture coordinate");
}

void ReadFace(SceneReader& in, Face& f)
{
    in.Bytes(&f, sizeof f, "a face");  // 36 bytes, the in-memory layout
}

// The statements follow the file's field order, which SerializeScene writes in the same sequence.
// Reordering or skipping one shifts everything read after it.
void ReadMaterial(SceneReader& in, Material& m)
{
    m.type = in.U32("a material");
    in.Text(m.firstText, sizeof m.firstText, "a material's first text");
    in.Text(m.secondText, sizeof m.secondText, "a material's second text");
    in.Text(m.textureName, sizeof m.textureName, "a texture name");
    m.spare16 = in.U16("a material");
    m.colour = in.U32("a material");
    m.spare32 = in.U32("a material");
    m.cullBackFaces = in.U32("a material");
    m.spare8 = in.Byte("a material");
    m.spareA = in.U32("a material");
    m.spareB = in.U32("a material");
}

void ReadMorphKey(SceneReader& in, MorphKey& key)
{
    key.time = in.U32("a morph key");
    // The vertex count sits directly before the vertices, and the texture coordinate count is read
    // only after the last vertex.
    in.Records(key.vertices, in.U32("a morph key"), VertexBytes, "morph key vertices",
               [&](Vertex& v) { ReadVertex(in, v); });
    in.Records(key.texCoords, in.U32("a morph key"), TexCoordBytes, "morph key texture coordinates",
               [&](TexCoord& t) { ReadTexCoord(in, t); });
}

void ReadObject(SceneReader& in, SceneObject& object)
{
    object.materialIndex = in.U32("an object");
    in.Records(object.vertices, in.U32("an object"), VertexBytes, "vertices", [&](Vertex& v) { ReadVertex(in, v); });
    in.Records(object.texCoords, in.U32("an object"), TexCoordBytes, "texture coordinates",
               [&](TexCoord& t) { ReadTexCoord(in, t); });
    in.Records(object.faces, in.U32("an object"), FaceBytes, "faces", [&](Face& f) { ReadFace(in, f); });
    object.position = in.Reals3("an object's placement");
    // These three reals lie between the position and the rotation in the file, so they must be
    // consumed even though nothing uses them.
    for (float& s : object.spare) s = in.Real("an object's placement");
    object.rotation = in.Reals3("an object's placement");
    in.Text(object.name, sizeof object.name, "an object name");
    in.Records(object.morphKeys, in.U32("an object"), MinMorphKeyBytes, "morph keys",
               [&](MorphKey& key) { ReadMorphKey(in, key); });
}

// A signed count: 0 or less means none.
uint32_t SignedCount(SceneReader& in, const char* what)
{
    // A stored 0xFFFFFFFF becomes -1 and so counts as none, instead of as four billion records.
    const int32_t count = static_cast<int32_t>(in.U32(what));
    return count > 0 ? static_cast<uint32_t>(count) : 0;
}

bool ReadScene(SceneReader& in, Scene& scene, char* message, size_t messageSize)
{
    // The buffer size is also the limit: a tag of more than 255 characters fails the load although
    // its text is discarded.
    char tag[256];
    in.Text(tag, sizeof tag, "the tag");  // read and ignored
    in.Text(scene.name, sizeof scene.name - 2, "the scene name");
    scene.materialCount = in.U16("the material count");
    in.Records(scene.materials, scene.materialCount, MinMaterialBytes, "materials",
               [&](Material& m) { ReadMaterial(in, m); });
    in.Records(scene.cameraKeys, SignedCount(in, "the camera key count"), CameraKeyBytes, "camera keys",
               [&](CameraKey& key) { in.Bytes(&key, sizeof key, "a camera key"); });
    in.Records(scene.objects, SignedCount(in, "the object count"), MinObjectBytes, "objects",
               [&](SceneObject& object) { ReadObject(in, object); });
    // One check is enough for all the reads above, because a stopped reader turns later ones into
    // no-ops. It must come before CheckLimits, which is given the same message buffer and reads a
    // scene that would be incomplete.
    if (in.Failed()) return false;
    return scene.CheckLimits(message, messageSize);
}

}  // namespace

bool SceneLoader::LoadFromMemory(Scene& scene, const uint8_t* data, size_t size)
{
    errorText[0] = '\0';
    // Parsing fills this local scene, and the caller's scene is touched only after the last early
    // return. That is what keeps it intact when a file is refused or memory runs out.
    Scene loaded;
    SceneReader in(data, data ? size : 0, errorText, sizeof errorText);
    try {
        if (!ReadScene(in, loaded, errorText, sizeof errorText)) return false;
    } catch (const std::bad_alloc&) {
        std::snprintf(errorText, sizeof errorText, "Not enough memory to load the scene");
        return false;
    }
    // The clipped-triangle array starts with 1000 records and grows by 2000 up to a million.
    // A failed first allocation is noted in its error text and the load still succeeds.
    loaded.clipped.Prepare(1000, 2000, 1000000);
    scene.Release();
    scene = std::move(loaded);
    return true;
}

// Reads the whole file into memory and closes it before handing the bytes to LoadFromMemory, so
// parsing does no file access.
bool SceneLoader::Parse(Scene& scene, const char* filePath)
{
    errorText[0] = '\0';
    std::FILE* file = std::fopen(filePath, "rb");
    if (!file) {
        std::snprintf(errorText, sizeof errorText, "Cannot open %s", filePath);
        return false;
    }
    std::vector<uint8_t> bytes;
    uint8_t block[65536];
    size_t got;
    bool ok = true;
    // Catching the exception here, rather than letting it leave the function, makes sure the file
    // is closed below.
    try {
        while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // fread returns 0 both at the end of the file and on an error, so only ferror tells them
    // apart. It has to be asked before fclose.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (!ok || readError) {
        std::snprintf(errorText, sizeof errorText, "Cannot read %s", filePath);
        return false;
    }
    return LoadFromMemory(scene, bytes.data(), bytes.size());
}
