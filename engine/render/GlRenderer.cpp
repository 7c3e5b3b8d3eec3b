/*
 * Draws frames with OpenGL: shadow map, sky, meshes, particles and overlay quads, and reads pixels
 * back. RenderCamera draws the shadow map, clears, sends the camera's uniforms, groups the items
 * into batches and issues them; MeshFor and BindTexture refresh GPU copies on the way, filed by
 * the source's address and checked by weak pointer and version. Members mirror the blend, cull and
 * depth-write state to skip repeated calls, so code that changes such state directly must reset
 * the mirror. EndFrame frees copies no longer wanted. The GL context has to be current throughout,
 * destruction included.
 */
#include "engine/render/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace engine {

namespace {

// Shaders stay inside what GLSL ES 3.00 accepts; only the first line differs.
const char* kSceneVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
// The object's matrix comes per instance, so many objects that share a mesh and a
// material go out in one draw.
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aBones;
layout(location = 9) in vec4 aWeights;
uniform mat4 uViewProj;
uniform vec4 uMainST;
// A skinned mesh: three rows of each bone's matrix, blended by the vertex's weights;
// its instance matrix is then the identity. Skinned meshes draw with their own build of
// the program: a software rasteriser runs both sides of a branch on a uniform, so the
// rest of the scene would pay for the bones on every vertex.
#ifdef SKINNED
uniform vec4 uBones[192];
#endif
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec3 pos = aPos;
  vec3 nor = aNormal;
#ifdef SKINNED
  {
    ivec4 b = ivec4(aBones + 0.5) * 3;
    vec4 r0 = uBones[b.x] * aWeights.x + uBones[b.y] * aWeights.y + uBones[b.z] * aWeights.z + uBones[b.w] * aWeights.w;
    vec4 r1 = uBones[b.x + 1] * aWeights.x + uBones[b.y + 1] * aWeights.y + uBones[b.z + 1] * aWeights.z +
              uBones[b.w + 1] * aWeights.w;
    vec4 r2 = uBones[b.x + 2] * aWeights.x + uBones[b.y + 2] * aWeights.y + uBones[b.z + 2] * aWeights.z +
              uBones[b.w + 2] * aWeights.w;
    vec4 p = vec4(aPos, 1.0);
    pos = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    nor = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
  }
#endif
  vec4 w = model * vec4(pos, 1.0);
  vWorld = w.xyz;
  // The inverse transpose of rotation * scale is each axis divided by its squared
  // length; exact for our transforms (no shear) and cheap per vertex.
  mat3 m = mat3(model);
  vec3 sq = max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
  vNormal = mat3(m[0] / sq.x, m[1] / sq.y, m[2] / sq.z) * nor;
  vUV = aUV * uMainST.xy + uMainST.zw;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

// Texture, material and vertex colour are multiplied; then come lighting, emission and fog in that
// order, so emission ignores shadows yet fades in fog. uAlphaTest is 1 for a cutout and 2 for a
// dissolve. Points outside the shadow map count as lit, and the depth bias grows from 0.001 to
// 0.003 as the surface turns away from the sun. Additive materials fade to black, because the
// picture they are added to already has its fog.
const char* kSceneFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uCutoff;
uniform int uAlphaTest;
uniform int uLit;
uniform int uFog;
uniform int uFogToBlack;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
uniform vec4 uFogParams;
uniform vec3 uFogColor;
uniform float uGloss;
uniform float uRim;
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;
uniform int uShadows;
uniform float uShadowStrength;
uniform float uShadowTexel;
// Point and spot lights near the camera: position and range; colour times intensity and
// the cosine of the cone's edge (-2 for a point light); the spot's direction and the
// cosine where its edge starts to soften.
const int kMaxLocalLights = 4;
uniform int uLocalCount;
uniform vec4 uLocalPos[kMaxLocalLights];
uniform vec4 uLocalColor[kMaxLocalLights];
uniform vec4 uLocalDir[kMaxLocalLights];
out vec4 fragColor;
// How much sun reaches this point: 1 lit, 0 in shadow (2 x 2 filtered).
float SunShadow(vec3 n, vec3 l) {
  if (uShadows == 0) return 1.0;
  vec4 sc = uShadowMatrix * vec4(vWorld, 1.0);
  vec3 p = sc.xyz / sc.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = max(0.003 * (1.0 - max(dot(n, l), 0.0)), 0.001);
  float sum = 0.0;
  sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z - bias));
  sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, p.z - bias));
  sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, p.z - bias));
  sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, p.z - bias));
  return mix(1.0, sum * 0.25, uShadowStrength);
}
void main() {
  vec4 c = texture(uTex, vUV) * uColor * vColor;
  if (uAlphaTest == 1 && c.a < uCutoff) discard;
  if (uAlphaTest == 2) {
    // Dissolve: a fixed noise over the surface against the rising threshold, so 0
    // keeps everything and 1 removes everything.
    vec3 cell = floor(vWorld * 24.0);
    float noise = fract(sin(dot(cell, vec3(12.9898, 78.233, 37.719))) * 43758.5453);
    if (c.a * (noise * 0.998 + 0.001) < uCutoff) discard;
  }
  vec3 rgb = c.rgb;
  if (uLit == 1) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 l = -uLightDir;
    float ndl = max(dot(n, l), 0.0);
    if (ndl > 0.0) ndl *= SunShadow(n, l);
    vec3 v = normalize(uCamPos - vWorld);
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), 32.0) * uGloss * step(0.0001, ndl);
    vec3 local = vec3(0.0);
    for (int i = 0; i < kMaxLocalLights; ++i) {
      if (i >= uLocalCount) break;
      vec3 d = uLocalPos[i].xyz - vWorld;
      float dist = length(d);
      vec3 ld = d / max(dist, 1e-4);
      // Smoothly down to nothing at the light's range.
      float x = clamp(1.0 - (dist * dist) / (uLocalPos[i].w * uLocalPos[i].w), 0.0, 1.0);
      float cone = smoothstep(uLocalColor[i].w, uLocalDir[i].w, dot(-ld, uLocalDir[i].xyz));
      local += uLocalColor[i].rgb * (max(dot(n, ld), 0.0) * x * x * cone);
    }
    rgb = rgb * (uAmbient + uLightColor * ndl + local) + uLightColor * spec * 0.5;
    // A rim of sky light on the edges facing away from the camera: figures stand out
    // from what is behind them.
    if (uRim > 0.0) rgb += (uAmbient + uLightColor * 0.35) * uRim * pow(1.0 - max(dot(n, v), 0.0), 3.0);
  }
  rgb += uEmission;
  if (uFog == 1) {
    float d = length(uCamPos - vWorld);
    float f = 1.0;
    if (uFogParams.x < 0.5) {
      f = clamp((uFogParams.z - d) / max(uFogParams.z - uFogParams.y, 0.0001), 0.0, 1.0);
    } else if (uFogParams.x < 1.5) {
      f = exp(-uFogParams.w * d);
    } else {
      float e = uFogParams.w * d;
      f = exp(-e * e);
    }
    rgb = mix(uFogToBlack == 1 ? vec3(0.0) : uFogColor, rgb, f);
  }
  fragColor = vec4(rgb, c.a);
}
)";

// Must place vertices just as kSceneVs does, bones included, or shadows would part from their
// objects. The attribute locations match the scene program's too, so both passes draw from the
// same vertex arrays.
const char* kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aBones;
layout(location = 9) in vec4 aWeights;
uniform mat4 uLightViewProj;
#ifdef SKINNED
uniform vec4 uBones[192];
#endif
void main() {
  vec3 pos = aPos;
#ifdef SKINNED
  {
    ivec4 b = ivec4(aBones + 0.5) * 3;
    vec4 p = vec4(aPos, 1.0);
    vec4 r0 = uBones[b.x] * aWeights.x + uBones[b.y] * aWeights.y + uBones[b.z] * aWeights.z + uBones[b.w] * aWeights.w;
    vec4 r1 = uBones[b.x + 1] * aWeights.x + uBones[b.y + 1] * aWeights.y + uBones[b.z + 1] * aWeights.z +
              uBones[b.w + 1] * aWeights.w;
    vec4 r2 = uBones[b.x + 2] * aWeights.x + uBones[b.y + 2] * aWeights.y + uBones[b.z + 2] * aWeights.z +
              uBones[b.w + 2] * aWeights.w;
    pos = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
  }
#endif
  gl_Position = uLightViewProj * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(pos, 1.0);
}
)";

// The shadow framebuffer has no colour buffer, so this output goes nowhere and depth alone is
// kept.
const char* kShadowFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The corners are already clip coordinates; they are passed on so that the fragment shader can
// work out a view direction for each pixel.
const char* kSkyVs = R"(
layout(location = 0) in vec3 aPos;
out vec2 vNdc;
void main() {
  vNdc = aPos.xy;
  gl_Position = vec4(aPos.xy, 0.0, 1.0);
}
)";

// Unprojects the pixel at the near and far planes and takes the direction between the two points.
// Height blends the horizon into the top or bottom colour with the power 1 / uExponent: an
// exponent of 2 gives a square root, so at dir.y = 0.25 the blend is already half way. uSunDir
// points towards the sun, and a sun size of 0 leaves out both disc and glow.
const char* kSkyFs = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform float uExponent;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
out vec4 fragColor;
void main() {
  vec4 farPoint = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 nearPoint = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
  float e = 1.0 / max(uExponent, 0.01);
  vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, e)) : mix(uHorizon, uBottom, pow(-dir.y, e));
  if (uSunSize > 0.0) {
    float d = dot(dir, uSunDir);
    float inner = cos(uSunSize * 0.8), outer = cos(uSunSize);
    c += uSunColor * smoothstep(outer, inner, d);
    c += uSunColor * 0.25 * pow(max(d, 0.0), 64.0);
  }
  fragColor = vec4(c, 1.0);
}
)";

// Turns pixels counted from the bottom left into clip coordinates: on a target 800 wide, x = 400
// gives 0 and x = 800 gives 1. The normal's x carries the plain-colour flag that AppendOverlayQuad
// writes.
const char* kOverlayVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out float vPlain;
void main() {
  vUV = aUV;
  vColor = aColor;
  vPlain = aNormal.x;
  gl_Position = vec4(aPos.xy / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vPlain is the same at all four corners of a quad, 0 or 1, so it stays constant across it and the
// mix takes one side entirely.
const char* kOverlayFs = R"(
in vec2 vUV;
in vec4 vColor;
in float vPlain;
uniform sampler2D uTex;
out vec4 fragColor;
// Plain-colour quads carry a flag instead of a texture of their own, so they share a
// draw with the textured quads around them.
void main() { fragColor = mix(texture(uTex, vUV), vec4(1.0), vPlain) * vColor; }
)";

constexpr int kFloatsPerVertex = 12;  // position 3, normal 3, uv 2, colour 4

// The layout the GPU reads. SetupVertexLayout takes its offsets from these members, in the order
// of shader locations 0 to 3.
struct Vertex {
  float p[3], n[3], uv[2], c[4];
};
// Fails the build when padding or a new member changes the size that the uploads and the stride
// rely on.
static_assert(sizeof(Vertex) == kFloatsPerVertex * sizeof(float));

// The GPU copy of one mesh. `version` is the mesh version last uploaded and `checkedVersion` the
// one last validated; `source` shows whether the address this entry is filed under still belongs
// to the same mesh.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0, skinVbo = 0;
  uint64_t version = 0;
  // The size of the storage, not of the data in it: a dynamic mesh that shrinks keeps its larger
  // buffers.
  size_t vboBytes = 0, iboBytes = 0;
  uint64_t checkedVersion = 0;
  bool valid = false;
  std::weak_ptr<Mesh> source;
  bool used = false;
};

// The GPU copy of one picture. A version of 0 means that nothing has been uploaded, and `filter`
// and `wrap` mean something once `paramsSet` is true.
struct GpuTexture {
  GLuint id = 0;
  uint64_t version = 0;
  int width = 0, height = 0;
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Clamp;
  bool paramsSet = false;
  std::weak_ptr<Texture2D> source;
  bool used = false;
};

// One renderer's own copy of a mesh with its blend shapes applied. `weights` and `sourceVersion`
// record what it was baked from, and MeshFor bakes again when either differs. `used` is set on
// each use and cleared by EndFrame.
struct BakedMesh {
  Mesh mesh;
  std::vector<float> weights;
  uint64_t sourceVersion = 0;
  GpuMesh gpu;
  bool used = false;
};

struct Program {
  GLuint id = 0;
  // Keyed by the literal's address: every caller passes a string literal, and this runs
  // a dozen times per draw, so no string is built for the lookup.
  std::unordered_map<const char*, GLint> locations;
  // A name the program does not use gives -1, which is cached as well and which glUniform calls
  // ignore. Pass literals, never the c_str() of a temporary: a later string at the same address
  // would find the wrong entry.
  GLint Loc(const char* name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint l = glGetUniformLocation(id, name);
    locations.emplace(name, l);
    return l;
  }
};

// Gives 0 on failure, with the driver's log in *error unless that is null. On success the caller
// owns the shader.
GLuint Compile(GLenum type, const std::string& src, std::string* error) {
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("shader compile failed: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// The header goes in front because #version has to be the first line of a shader; defines such as
// SKINNED follow at its end. A new program that fails keeps id 0, which the destructor skips.
bool Link(Program& prog, const std::string& header, const char* vs, const char* fs, std::string* error) {
  GLuint v = Compile(GL_VERTEX_SHADER, header + vs, error);
  if (!v) return false;
  GLuint f = Compile(GL_FRAGMENT_SHADER, header + fs, error);
  if (!f) {
    glDeleteShader(v);
    return false;
  }
  prog.id = glCreateProgram();
  glAttachShader(prog.id, v);
  glAttachShader(prog.id, f);
  glLinkProgram(prog.id);
  // This merely marks the shaders: GL keeps them until the program they are attached to is
  // deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(prog.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(prog.id, sizeof log, nullptr, log);
    if (error) *error = std::string("shader link failed: ") + log;
    glDeleteProgram(prog.id);
    prog.id = 0;
    return false;
  }
  return true;
}

// Records the layout in the vertex array that is bound now, for the buffer that is bound to
// GL_ARRAY_BUFFER now, so the caller binds both first.
void SetupVertexLayout() {
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, p)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, n)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, c)));
}

// Interleaves the mesh's separate arrays. `positions` and `normals`, when given, replace the
// mesh's own. Where an array is shorter than the positions, the rest get a default: normal up, uv
// 0 and colour white, which leaves the material's colour unchanged when multiplied.
void FillVertices(const Mesh& m, const std::vector<Vector3>* positions, const std::vector<Vector3>* normals,
                  std::vector<Vertex>& out) {
  const auto& pos = positions ? *positions : m.vertices;
  const auto& nor = normals ? *normals : m.normals;
  out.resize(pos.size());
  for (size_t i = 0; i < pos.size(); ++i) {
    Vertex& v = out[i];
    v.p[0] = pos[i].x, v.p[1] = pos[i].y, v.p[2] = pos[i].z;
    Vector3 n = i < nor.size() ? nor[i] : Vector3::up();
    v.n[0] = n.x, v.n[1] = n.y, v.n[2] = n.z;
    Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2{0, 0};
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    Color c = i < m.colors.size() ? m.colors[i] : Color::white();
    v.c[0] = c.r, v.c[1] = c.g, v.c[2] = c.b, v.c[3] = c.a;
  }
}

// Creates the GL objects on first use, refills them afterwards and notes the version. The mesh's
// vertex array stays bound on return, so a caller has to bind its own again before drawing.
void UploadMesh(GpuMesh& g, const Mesh& m, const std::vector<Vector3>* positions, const std::vector<Vector3>* normals) {
  // Kept between calls so that its memory is reused.
  static thread_local std::vector<Vertex> scratch;
  FillVertices(m, positions, normals, scratch);
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    SetupVertexLayout();
    // The vertex array remembers its index buffer, so this bind must come after the array is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  } else {
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  }
  GLenum usage = m.isDynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
  size_t vb = scratch.size() * sizeof(Vertex), ib = m.indices.size() * sizeof(uint32_t);
  // A static mesh gets a new store on each upload. A dynamic one rewrites its store while the data
  // fits: 900 bytes go into a store of 1000, and 1200 bytes need a new one.
  if (vb > g.vboBytes || !m.isDynamic) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vb), scratch.data(), usage);
    g.vboBytes = vb;
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vb), scratch.data());
  }
  if (ib > g.iboBytes || !m.isDynamic) {
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(ib), m.indices.data(), usage);
    g.iboBytes = ib;
  } else {
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ib), m.indices.data());
  }
  // One weight entry per vertex is required; with fewer, the last vertices would read past the end
  // of the skin buffer.
  if (!m.boneWeights.empty() && m.boneWeights.size() == m.vertices.size()) {
    // Bone indices and weights in a buffer of their own: only skinned meshes pay for it.
    static thread_local std::vector<float> skin;
    // Eight floats per vertex: four bone indices for location 8, then four weights for location 9.
    // The indices travel as floats, and the shader adds 0.5 before cutting them back to whole
    // numbers.
    skin.resize(m.boneWeights.size() * 8);
    for (size_t i = 0; i < m.boneWeights.size(); ++i)
      for (int k = 0; k < 4; ++k) {
        skin[i * 8 + k] = static_cast<float>(m.boneWeights[i].boneIndex[k]);
        skin[i * 8 + 4 + k] = m.boneWeights[i].weight[k];
      }
    if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(float)), skin.data(), usage);
    // The mesh's vertex array is still bound, so it records these two attributes along with the
    // skin buffer.
    glEnableVertexAttribArray(8);
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
    glEnableVertexAttribArray(9);
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), reinterpret_cast<void*>(4 * sizeof(float)));
  }
  g.version = m.version();
}

// Resets g to the empty state, so a second call does nothing and UploadMesh can fill the same
// entry again.
void FreeMesh(GpuMesh& g) {
  if (g.vao) glDeleteVertexArrays(1, &g.vao);
  if (g.skinVbo) glDeleteBuffers(1, &g.skinVbo);
  if (g.vbo) glDeleteBuffers(1, &g.vbo);
  if (g.ibo) glDeleteBuffers(1, &g.ibo);
  g = GpuMesh{};
}


// One draw of the scene: `instances` objects from `firstInstance` in the frame's
// matrix buffer; a particle system when `gpu` is null.
struct DrawBatch {
  const DrawItem* item;
  // Points into the mesh caches. An unordered_map leaves its elements in place when it grows, so
  // this stays valid while later items add meshes.
  GpuMesh* gpu;
  SubMesh sub;
  const Material* mat;
  // Counted in matrices, not in floats or bytes.
  size_t firstInstance, instances;
  bool mirrored;
  const SkinnedMeshRenderer* skin = nullptr;  // bones to load before the draw
};

struct OverlayBatch {
  size_t firstIndex, indexCount;
  // The batch's first quad, inside the caller's list; its clip rectangle holds for the whole
  // batch.
  const OverlayQuad* first;
  TexturePtr texture;
};

// Init has to succeed before another method is called. Drawing methods share the vectors and
// stream buffers kept at the end of the class, so none may run while another is still filling
// them.
class GlRendererImpl final : public GlRenderer {
 public:
  bool Init(std::string* error) {
    es_ = !epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
    // epoxy gives the version as ten times the major number plus the minor, so 33 stands for 3.3.
    if ((!es_ && version < 33) || (es_ && version < 30)) {
      if (error) *error = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                          " is too old (3.3 core or ES 3.0 needed)";
      return false;
    }
    // GLSL ES sets no default precision for floats in fragment shaders, nor for sampler2DShadow,
    // so without these lines the shaders would not compile there.
    std::string header = es_ ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
    if (!Link(scene_, header, kSceneVs, kSceneFs, error)) return false;
    if (!Link(sky_, header, kSkyVs, kSkyFs, error)) return false;
    if (!Link(overlay_, header, kOverlayVs, kOverlayFs, error)) return false;
    if (!Link(shadow_, header, kShadowVs, kShadowFs, error)) return false;
    // The same sources again with SKINNED defined, which brings in the bone array and the blending
    // of its rows.
    if (!Link(sceneSkinned_, header + "#define SKINNED 1\n", kSceneVs, kSceneFs, error)) return false;
    if (!Link(shadowSkinned_, header + "#define SKINNED 1\n", kShadowVs, kShadowFs, error)) return false;

    // Shared streaming buffers for the sky triangle, particles and overlay quads.
    glGenVertexArrays(1, &streamVao_);
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &streamVbo_);
    glGenBuffers(1, &streamIbo_);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    SetupVertexLayout();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    // Unbound so that a later bind of an index buffer does not replace the one streamVao_
    // remembers.
    glBindVertexArray(0);

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture_);
    GLint maxRb = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRb);
    // Offscreen targets may measure up to what the driver reports but no more than 8192 a side; a
    // driver that reports nothing gets 4096.
    maxTarget_ = std::min(maxRb > 0 ? maxRb : 4096, 8192);
    if (maxTexture_ <= 0) maxTexture_ = 2048;
    // One white pixel, bound wherever a texture is missing or cannot be used: multiplied with the
    // colours it leaves them as they are. The nearest filter is needed because GL's default
    // expects mipmaps, and a texture without them counts as incomplete.
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    const uint8_t px[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL keeps an error until it is asked for, so this one check covers the set-up calls above.
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
      if (error) *error = "GL error " + std::to_string(e) + " while setting up";
      return false;
    }
    return true;
  }

  // Also runs after a failed Init, when some of the objects were never made, hence the tests for
  // 0.
  ~GlRendererImpl() override {
    for (auto& [k, g] : meshes_) FreeMesh(g);
    for (auto& [k, b] : baked_) FreeMesh(b.gpu);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    for (auto& t : targets_) FreeTarget(t);
    if (white_) glDeleteTextures(1, &white_);
    if (streamVao_) glDeleteVertexArrays(1, &streamVao_);
    if (streamVbo_) glDeleteBuffers(1, &streamVbo_);
    if (streamIbo_) glDeleteBuffers(1, &streamIbo_);
    if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    for (Program* p : {&scene_, &sky_, &overlay_, &shadow_, &sceneSkinned_, &shadowSkinned_})
      if (p->id) glDeleteProgram(p->id);
  }

  void BeginFrame(unsigned, int, int) override {
    glFrontFace(GL_CW);  // our meshes wind clockwise seen from the front
    glDisable(GL_SCISSOR_TEST);
  }

  void EndFrame() override {
    // Drop GPU copies whose source is gone; unused-but-alive ones stay cached.
    for (auto it = meshes_.begin(); it != meshes_.end();) {
      if (it->second.source.expired()) {
        FreeMesh(it->second);
        it = meshes_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
      if (it->second.source.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
    // Baked copies go sooner: one that was not used since the last EndFrame is freed. They are
    // filed under a renderer's bare address, with no weak pointer to tell when that renderer is
    // gone.
    for (auto it = baked_.begin(); it != baked_.end();) {
      if (!it->second.used) {
        FreeMesh(it->second.gpu);
        it = baked_.erase(it);
      } else {
        it->second.used = false;
        ++it;
      }
    }
  }

  void ClearScreen(unsigned fbo, int w, int h, Color c) override {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    // The scissor test and the depth mask both restrict glClear, so they are set before it;
    // otherwise parts of the screen or the old depths could survive.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c.r, c.g, c.b, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  void RenderCamera(const Camera& cam, const std::vector<DrawItem>& items, const RenderSystem& rs, unsigned fbo,
                    int w, int h, FrameStats& stats) override {
    Matrix4x4 shadowMatrix;
    // The bones' matrices hold for this camera's shadow and scene passes alike.
    skinRows_.clear();
    // Comes before the target is bound, because it draws into its own framebuffer with its own
    // viewport. It also fills instanceData_ and instanceVbo_, which the scene pass below then
    // fills afresh.
    bool shadows = RenderShadowMap(cam, rs, shadowMatrix, stats);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    Rect pr = cam.pixelRect();
    int vx = static_cast<int>(std::lround(pr.x)), vy = static_cast<int>(std::lround(pr.y));
    int vw = static_cast<int>(std::lround(pr.width)), vh = static_cast<int>(std::lround(pr.height));
    (void)w;
    (void)h;
    // A viewport that rounds to nothing draws nothing. The return comes before the scissor test is
    // enabled, so there is no state to restore.
    if (vw <= 0 || vh <= 0) return;
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor box, so a camera with a partial rect
    // clears its own part of the target and no more.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    const RenderSettings& s = rs.settings();
    Matrix4x4 view = cam.worldToCameraMatrix();
    Matrix4x4 proj = cam.projectionMatrix();
    Matrix4x4 viewProj = proj * view;
    Vector3 camPos = cam.transform()->position();
    Light* sun = rs.sun();
    // Without a sun a fixed direction keeps the shader's vectors valid, and the black colour makes
    // that light add nothing.
    Vector3 lightDir = sun ? sun->direction().normalized() : Vector3{0.3f, -0.8f, 0.5f}.normalized();
    Color lightColor = sun ? sun->color * sun->intensity : Color::black();
    GatherLocalLights(rs, cam, camPos);

    switch (cam.clearFlags) {
      case CameraClearFlags::SolidColor: {
        Color c = cam.backgroundColor;
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      }
      case CameraClearFlags::Skybox:
        // Depth alone is cleared, since the sky covers each pixel of the viewport.
        glClear(GL_DEPTH_BUFFER_BIT);
        // lightDir is the way the light travels; the sky shader wants the way to the sun, hence
        // the minus sign.
        DrawSky(viewProj.inverse(), camPos, s, -lightDir, sun ? lightColor * s.sunIntensity : Color::black());
        break;
      case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
      case CameraClearFlags::Nothing: break;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The frame's uniforms go to both builds of the scene program.
    for (Program* p : {&sceneSkinned_, &scene_}) {
      Program& prog = *p;
      glUseProgram(prog.id);
      glUniformMatrix4fv(prog.Loc("uViewProj"), 1, GL_FALSE, viewProj.m);
      glUniform3f(prog.Loc("uLightDir"), lightDir.x, lightDir.y, lightDir.z);
      glUniform3f(prog.Loc("uLightColor"), lightColor.r, lightColor.g, lightColor.b);
      Color amb = s.ambientLight * s.ambientIntensity;
      glUniform3f(prog.Loc("uAmbient"), amb.r, amb.g, amb.b);
      glUniform3f(prog.Loc("uCamPos"), camPos.x, camPos.y, camPos.z);
      // The shader tells the modes apart at 0.5 and 1.5: 0 is linear, 1 exponential and 2
      // exponential with the distance squared.
      float mode = s.fogMode == FogMode::Linear ? 0.0f : (s.fogMode == FogMode::Exponential ? 1.0f : 2.0f);
      glUniform4f(prog.Loc("uFogParams"), mode, s.fogStartDistance, s.fogEndDistance, s.fogDensity);
      glUniform3f(prog.Loc("uFogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b);
      glUniform1i(prog.Loc("uTex"), 0);
      // Unit 0 carries the material's picture and unit 1 the shadow map. The two must differ: GL
      // refuses a draw in which samplers of different types share a unit, and both would start at
      // 0.
      glUniform1i(prog.Loc("uShadowMap"), 1);
      glUniform1i(prog.Loc("uShadows"), shadows ? 1 : 0);
      glUniform1i(prog.Loc("uLocalCount"), localCount_);
      if (localCount_ > 0) {
        glUniform4fv(prog.Loc("uLocalPos"), localCount_, localPos_);
        glUniform4fv(prog.Loc("uLocalColor"), localCount_, localColor_);
        glUniform4fv(prog.Loc("uLocalDir"), localCount_, localDir_);
      }
      if (shadows) {
        glUniformMatrix4fv(prog.Loc("uShadowMatrix"), 1, GL_FALSE, shadowMatrix.m);
        glUniform1f(prog.Loc("uShadowStrength"), std::clamp(sun ? sun->shadowStrength : 1.0f, 0.0f, 1.0f));
        // The width of one texel in map coordinates, 1/2048 for a size of 2048; the shader moves
        // its four samples by half of it.
        glUniform1f(prog.Loc("uShadowTexel"), 1.0f / static_cast<float>(shadowSize_));
      }
    }
    shadowsOn_ = shadows;
    // These two record what uShadows now holds in each build, so the draw loop sends it again just
    // when a renderer differs.
    receiveOn_ = shadows;
    receiveSkinnedOn_ = shadows;
    // scene_ came last in the loop above, so it is the program in use here.
    current_ = &scene_;
    if (shadows) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, shadowTex_);
    }
    // BindTexture binds to the active unit and expects this one.
    glActiveTexture(GL_TEXTURE0);
    // -1 matches no real setting, so the first material sets blending, culling and depth writes
    // whatever earlier passes left behind.
    blend_ = -1;
    cull_ = -1;
    depthWrite_ = -1;
    // The skinned program still holds bones from an earlier camera or frame, which may have moved
    // since; null forces them to be loaded again.
    sceneSkin_ = nullptr;
    lastMaterial_ = nullptr;
    lastHadBlock_ = false;

    Vector3 camRight = cam.transform()->right(), camUp = cam.transform()->up();
    // Group the list into draws: consecutive opaque items with the same mesh, submesh,
    // material and winding, and no property block, become one instanced draw. All the
    // frame's object matrices go up in one buffer.
    batches_.clear();
    instanceData_.clear();
    // Takes the default material when the renderer has none or the slot is null. When there are
    // materials, materialIndex has to lie within the list.
    auto materialOf = [&](const DrawItem& it) {
      const auto& mats = it.renderer->sharedMaterials();
      const Material* m = mats.empty() ? &defaultMaterial_ : mats[it.materialIndex].get();
      return m ? m : &defaultMaterial_;
    };
    for (const DrawItem& it : items) {
      const Renderer* r = it.renderer;
      const Material* mat = materialOf(it);
      if (dynamic_cast<const ParticleSystem*>(r)) {
        // A null gpu marks particles. Their batch keeps its place in the order, which blending
        // needs, and also ends the run before it, because the next mesh cannot match a null.
        batches_.push_back({&it, nullptr, {}, mat, 0, 0, false});
        continue;
      }
      // The cast is unchecked, so an item that is not a particle system has to come from a
      // MeshRenderer.
      auto* mr = static_cast<const MeshRenderer*>(r);
      MeshPtr mesh = mr->mesh();
      if (!mesh) continue;
      // Uploads the mesh when it changed. This skip and the next come before a batch or a matrix
      // is added, so the two lists stay in step.
      GpuMesh* g = MeshFor(*mr, mesh);
      if (!g) continue;
      SubMesh sm = mesh->GetSubMesh(it.subMesh);
      if (sm.indexCount == 0) continue;
      auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(r);
      // Without bones to apply, such a renderer is drawn as a plain mesh with its own transform.
      if (skinned && !skinned->isSkinned()) skinned = nullptr;
      static const Matrix4x4 kIdentity = Matrix4x4::identity();
      // A skinned mesh's bones carry it into the world on their own.
      const Matrix4x4& model = skinned ? kIdentity : r->transform()->localToWorldMatrix();
      // A mirrored transform (negative scale) flips the winding.
      float det = model.at(0, 0) * (model.at(1, 1) * model.at(2, 2) - model.at(1, 2) * model.at(2, 1)) -
                  model.at(0, 1) * (model.at(1, 0) * model.at(2, 2) - model.at(1, 2) * model.at(2, 0)) +
                  model.at(0, 2) * (model.at(1, 0) * model.at(2, 1) - model.at(1, 1) * model.at(2, 0));
      // A scale of (-1, 1, 1) gives a negative determinant and swaps front and back. Two negative
      // axes cancel out and need no change.
      bool mirrored = det < 0;
      // Queues from 2500 up never join. Neither do renderers with a property block, whose values
      // are uniforms of a single draw, nor skinned meshes, whose bones are uniforms too.
      bool canJoin = !batches_.empty() && it.queue < 2500 && !r->HasPropertyBlock() && !skinned && !batches_.back().skin;
      if (canJoin) {
        DrawBatch& last = batches_.back();
        // Three trees of one mesh and material in a row: the first opens a batch, the next two
        // raise its count to 3, and one call draws them all.
        canJoin = last.gpu == g && last.mat == mat && last.sub.indexStart == sm.indexStart &&
                  last.sub.indexCount == sm.indexCount && last.mirrored == mirrored &&
                  !last.item->renderer->HasPropertyBlock() && last.item->queue < 2500 &&
                  last.item->renderer->receiveShadows == r->receiveShadows;
      }
      if (canJoin) {
        ++batches_.back().instances;
      } else {
        // A matrix is 16 floats, so with 48 floats stored already the new batch starts at instance
        // 3.
        batches_.push_back({&it, g, sm, mat, instanceData_.size() / 16, 1, mirrored, skinned});
      }
      // Matrices are added in item order, so the instances of a batch lie side by side from
      // firstInstance on.
      instanceData_.insert(instanceData_.end(), model.m, model.m + 16);
    }
    if (!instanceData_.empty()) {
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                   instanceData_.data(), GL_STREAM_DRAW);
    }
    for (const DrawBatch& b : batches_) {
      const Renderer* r = b.item->renderer;
      Program& want = b.skin ? sceneSkinned_ : scene_;
      if (current_ != &want) {
        glUseProgram(want.id);
        current_ = &want;
        lastMaterial_ = nullptr;  // the other build holds the material of its own last draw
      }
      // Runs of one material set its uniforms once.
      bool hasBlock = r->HasPropertyBlock();
      // A property block leaves its values in the uniforms. The material is therefore sent again
      // for a draw with a block and also for the draw after it, which would otherwise inherit
      // them.
      if (b.mat != lastMaterial_ || hasBlock || lastHadBlock_) ApplyMaterial(*b.mat, r->propertyBlock(), s.fog);
      lastMaterial_ = b.mat;
      lastHadBlock_ = hasBlock;
      bool receive = shadowsOn_ && r->receiveShadows;
      // Each build has a uShadows of its own, so the value last sent is remembered for each.
      bool& sent = b.skin ? receiveSkinnedOn_ : receiveOn_;
      if (receive != sent) {
        glUniform1i(current_->Loc("uShadows"), receive ? 1 : 0);
        sent = receive;
      }
      if (!b.gpu) {
        SetIdentityModel();
        DrawParticles(*static_cast<const ParticleSystem*>(r), camRight, camUp, stats);
        continue;
      }
      // The skinned program is in use by now, as LoadBones needs: glUniform calls act on the
      // current program.
      if (b.skin) LoadBones(sceneSkinned_, b.skin, sceneSkin_);
      glFrontFace(b.mirrored ? GL_CCW : GL_CW);
      glBindVertexArray(b.gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        // Instanced draws in GL 3.3 and ES 3.0 count from instance 0, so the offset picks the
        // batch's first matrix. A batch at instance 3 starts at float 48, and its column c lies 4
        // * c floats further on.
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                              reinterpret_cast<void*>((b.firstInstance * 16 + c * 4) * sizeof(float)));
        // A divisor of 1 moves on to the next matrix per instance, not per vertex.
        glVertexAttribDivisor(4 + c, 1);
      }
      // The start is a byte offset: a submesh at index 300 begins at byte 1200.
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(b.sub.indexCount), GL_UNSIGNED_INT,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(b.sub.indexStart) * sizeof(uint32_t)),
                              static_cast<GLsizei>(b.instances));
      ++stats.drawCalls;
      stats.triangles += static_cast<int>(b.sub.indexCount / 3 * b.instances);
    }
    // Puts back the state that later passes count on: clockwise fronts, depth writes on so that
    // depth clears work, no blending and no scissor box.
    glFrontFace(GL_CW);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
  }

  // The point and spot lights this camera sees that reach nearest it, the few the
  // scene shader takes.
  void GatherLocalLights(const RenderSystem& rs, const Camera& cam, const Vector3& camPos) {
    struct Near {
      const Light* light;
      float distance;
    };
    std::vector<Near> found;
    for (const Light* l : rs.lights()) {
      // A range of 0 has to go as well, because the shader divides by its square.
      if (l->type == LightType::Directional || !l->isActiveAndEnabled() || l->intensity <= 0 || l->range <= 0) continue;
      if (!((static_cast<unsigned>(l->cullingMask) & static_cast<unsigned>(cam.cullingMask)))) continue;
      // The distance to the edge of the light's reach, not to the light: range 10 at 25 units
      // gives 15, and 0 means that the camera stands within it. A wide light far off can so come
      // before a small one nearby.
      float gap = std::max(0.0f, (l->transform()->position() - camPos).magnitude() - l->range);
      found.push_back({l, gap});
    }
    // Lights with equal gaps, such as several that the camera stands within, keep the order of the
    // list. An unstable sort could swap them from frame to frame and make the choice flicker.
    std::stable_sort(found.begin(), found.end(), [](const Near& a, const Near& b) { return a.distance < b.distance; });
    localCount_ = static_cast<int>(std::min<size_t>(found.size(), kMaxLocalLights));
    for (int i = 0; i < localCount_; ++i) {
      const Light& l = *found[i].light;
      Vector3 p = l.transform()->position(), d = l.direction().normalized();
      Color c = l.color * l.intensity;
      // A point light's cone takes in every direction.
      float edge = -2, soft = -1.5f;
      // With edges at -2 and -1.5 the shader's smoothstep gives 1 for each cosine. A 60 degree
      // spot has its edge at cos 30 = 0.866 and full light from cos 24 = 0.914 inward.
      if (l.type == LightType::Spot) {
        // The clamp keeps the half angle under 90 degrees and the two cosines apart, as smoothstep
        // needs.
        float half = std::clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
        edge = std::cos(half);
        soft = std::cos(half * 0.8f);
      }
      const float pos[4] = {p.x, p.y, p.z, l.range}, col[4] = {c.r, c.g, c.b, edge}, dir[4] = {d.x, d.y, d.z, soft};
      std::copy(pos, pos + 4, localPos_ + i * 4);
      std::copy(col, col + 4, localColor_ + i * 4);
      std::copy(dir, dir + 4, localDir_ + i * 4);
    }
  }

  // Loads `skin`'s bones into the skinned build `prog`, unless they are its last ones.
  // The rows are worked out once per renderer and frame, however many submeshes and
  // passes draw it.
  void LoadBones(Program& prog, const SkinnedMeshRenderer* skin, const SkinnedMeshRenderer*& loaded) {
    // `loaded` is the caller's record of the bones this program holds. Two submeshes of one figure
    // in a row load them once.
    if (skin == loaded) return;
    // RenderCamera empties skinRows_ at its start, so an entry found here was worked out for the
    // same camera, perhaps by the shadow pass.
    auto [it, fresh] = skinRows_.try_emplace(skin);
    if (fresh) {
      skin->SkinMatrices(skinScratch_);
      std::vector<float>& rows = it->second;
      // Twelve floats per bone, three rows of four. The fourth row of such a matrix is always 0,
      // 0, 0, 1 and is not sent.
      rows.resize(skinScratch_.size() * 12);
      for (size_t i = 0; i < skinScratch_.size(); ++i)
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 4; ++c) rows[i * 12 + r * 4 + c] = skinScratch_[i].at(r, c);
    }
    const std::vector<float>& rows = it->second;
    // The count is in vec4s: 10 bones are 120 floats, thus 30. The shader's array has 192 rows,
    // room for 64 bones.
    glUniform4fv(prog.Loc("uBones"), static_cast<GLsizei>(rows.size() / 4), rows.data());
    loaded = skin;
  }

  TexturePtr RenderCameraOffscreen(const Camera& cam, const std::vector<DrawItem>& items, const RenderSystem& rs,
                                   int w, int h, TexturePtr reuse) override {
    if (w <= 0 || h <= 0 || w > maxTarget_ || h > maxTarget_) {
      Log::Error("Renderer: a " + std::to_string(w) + "x" + std::to_string(h) + " render target is out of range (1.." +
                 std::to_string(maxTarget_) + ")");
      return nullptr;
    }
    // The reference points into targets_ and holds until TargetFor is called again.
    Target& t = TargetFor(w, h);
    // Collects the counts of this render, which so stay out of the caller's statistics.
    FrameStats ignored;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    // The whole target is cleared here, because RenderCamera clears no more than the camera's
    // viewport and, with CameraClearFlags::Nothing, nothing. A target used before would show its
    // old picture there.
    glClearColor(0, 0, 0, 1);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    RenderCamera(cam, items, rs, t.fbo, w, h, ignored);
    // A texture of the right size is filled again, so others that hold it see the new picture; a
    // change of size makes a new one.
    TexturePtr out = (reuse && reuse->width() == w && reuse->height() == h) ? reuse : nullptr;
    out = ReadInto(t.fbo, w, h, out);
    return out;
  }

  void DrawOverlay(const OverlayDrawList& list, unsigned fbo, int w, int h, FrameStats& stats) override {
    if (list.quads.empty()) return;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, w, h);
    // Quads are painted in list order without depth, so later ones cover earlier ones.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own: half-transparent over opaque gives 0.5 + 1 * 0.5 = 1, so the
    // target stays opaque, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(overlay_.id);
    glUniform2f(overlay_.Loc("uScreen"), static_cast<float>(w), static_cast<float>(h));
    glUniform1i(overlay_.Loc("uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);

    // Consecutive quads with the same texture and clip go out as one draw; all of the
    // frame's quads go up in one buffer upload.
    std::vector<OverlayBatch>& batches = overlayBatches_;
    batches.clear();
    verts_.clear();
    idx_.clear();
    for (size_t i = 0; i < list.quads.size();) {
      const OverlayQuad& first = list.quads[i];
      size_t start = idx_.size();
      const Texture2D* tex = nullptr;
      TexturePtr texPtr;
      size_t j = i;
      // A batch ends at another clip or at a second texture, while plain quads fit in with either.
      // Textures A, none, A make one draw; A, none, B make two, the plain quad going with A.
      for (; j < list.quads.size(); ++j) {
        const OverlayQuad& q = list.quads[j];
        if (!(q.clip == first.clip)) break;
        if (q.texture) {
          if (tex && q.texture.get() != tex) break;
          tex = q.texture.get();
          texPtr = q.texture;
        }
        AppendOverlayQuad(q);
      }
      // texPtr is null when the whole batch is plain; BindTexture then binds the white pixel.
      batches.push_back({start, idx_.size() - start, &first, texPtr});
      i = j;
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx_.size() * sizeof(uint32_t)), idx_.data(),
                 GL_STREAM_DRAW);
    for (const OverlayBatch& b : batches) {
      const OverlayQuad& first = *b.first;
      // A clip rectangle without area means that nothing is clipped, not that everything is.
      bool clip = first.clip.width > 0 && first.clip.height > 0;
      if (clip) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(std::floor(first.clip.x)), static_cast<GLint>(std::floor(first.clip.y)),
                  static_cast<GLsizei>(std::ceil(first.clip.width)), static_cast<GLsizei>(std::ceil(first.clip.height)));
      } else {
        glDisable(GL_SCISSOR_TEST);
      }
      BindTexture(b.texture);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(b.firstIndex * sizeof(uint32_t)));
      ++stats.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
  }

  TexturePtr ReadPixels(unsigned fbo, int w, int h) override { return ReadInto(fbo, w, h, nullptr); }

 private:
  struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0;
  };

  void FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteRenderbuffers(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
  }

  // Looks for the exact size and otherwise makes a new target. At most four are kept, and the one
  // made first goes, however lately it was used.
  Target& TargetFor(int w, int h) {
    for (auto& t : targets_)
      if (t.w == w && t.h == h) return t;
    // A few sizes at most (a minimap, a photograph); keep them small in number.
    if (targets_.size() >= 4) {
      FreeTarget(targets_.front());
      targets_.erase(targets_.begin());
    }
    Target t;
    t.w = w;
    t.h = h;
    glGenFramebuffers(1, &t.fbo);
    glGenRenderbuffers(1, &t.color);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      Log::Error("Renderer: offscreen target " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
    targets_.push_back(t);
    return targets_.back();
  }

  // glReadPixels into plain memory waits until the GPU has finished the draws before it, so each
  // call can stall the frame. Without a texture in `out` it makes one; a texture passed in has to
  // measure w by h.
  TexturePtr ReadInto(unsigned fbo, int w, int h, TexturePtr out) {
    if (w <= 0 || h <= 0) return nullptr;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The read framebuffer is left at 0, not at what was bound before.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Blending writes partial alpha into the frame; a picture of the screen is opaque.
    for (auto& c : px) c.a = 255;
    if (!out) out = std::make_shared<Texture2D>(w, h);
    out->SetPixels(std::move(px));
    out->Apply();
    return out;
  }

  void DrawSky(const Matrix4x4& invViewProj, const Vector3& camPos, const RenderSettings& s, const Vector3& sunDir,
               const Color& sunColor) {
    // The sky goes first and leaves no depth, so the scene covers it wherever it draws. Blending
    // and culling change here without their mirrors, which RenderCamera resets afterwards.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky_.id);
    glUniformMatrix4fv(sky_.Loc("uInvViewProj"), 1, GL_FALSE, invViewProj.m);
    glUniform3f(sky_.Loc("uCamPos"), camPos.x, camPos.y, camPos.z);
    glUniform3f(sky_.Loc("uTop"), s.skyTopColor.r, s.skyTopColor.g, s.skyTopColor.b);
    glUniform3f(sky_.Loc("uHorizon"), s.skyHorizonColor.r, s.skyHorizonColor.g, s.skyHorizonColor.b);
    glUniform3f(sky_.Loc("uBottom"), s.skyBottomColor.r, s.skyBottomColor.g, s.skyBottomColor.b);
    glUniform1f(sky_.Loc("uExponent"), s.skyExponent);
    glUniform3f(sky_.Loc("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(sky_.Loc("uSunColor"), sunColor.r, sunColor.g, sunColor.b);
    glUniform1f(sky_.Loc("uSunSize"), s.sunSize);
    verts_.clear();
    idx_.clear();
    // One triangle that covers the whole viewport.
    for (auto [x, y] : {std::pair{-1.0f, -1.0f}, std::pair{3.0f, -1.0f}, std::pair{-1.0f, 3.0f}}) {
      // The long side runs from (3, -1) to (-1, 3) and passes through (1, 1), so the square from
      // -1 to 1 lies within the triangle. The parts outside are clipped away.
      Vertex v{};
      v.p[0] = x;
      v.p[1] = y;
      verts_.push_back(v);
    }
    idx_ = {0, 1, 2};
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    StreamAndDraw();
    glDepthMask(GL_TRUE);
  }

  // The sun's depth map over the part of the world near the camera. Casters are the
  // opaque mesh renderers that cast, inside the light's box; they go out instanced.
  bool RenderShadowMap(const Camera& cam, const RenderSystem& rs, Matrix4x4& shadowMatrix, FrameStats& stats) {
    Light* sun = rs.sun();
    const RenderSettings& s = rs.settings();
    // False tells RenderCamera to turn shadows off in the shader for this camera.
    if (!sun || sun->shadows == LightShadows::None || sun->intensity <= 0 || s.shadowDistance <= 0) return false;
    int size = std::clamp(s.shadowMapSize, 256, 4096);
    // The map is kept from frame to frame and given new storage when the size setting changes.
    if (!shadowTex_ || size != shadowSize_) {
      if (!shadowTex_) glGenTextures(1, &shadowTex_);
      glBindTexture(GL_TEXTURE_2D, shadowTex_);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // In compare mode a lookup returns the outcome of the depth test, 1 where the reference is
      // no deeper than the stored value. Linear filtering then blends neighbouring outcomes, which
      // softens the edge.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
      if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
      GLenum none = GL_NONE;
      // With no colour attachment, desktop GL may call the framebuffer incomplete unless both draw
      // and read buffers are none. The settings belong to this framebuffer and stay with it.
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Renderer: the shadow map framebuffer is incomplete; shadows off");
        glDeleteFramebuffers(1, &shadowFbo_);
        glDeleteTextures(1, &shadowTex_);
        // With the ids at 0 the next call starts again from the beginning.
        shadowFbo_ = shadowTex_ = 0;
        return false;
      }
      shadowSize_ = size;
    }

    // A box around the stretch of view nearest the camera, turned to the light, its
    // centre snapped to whole texels so shadows do not crawl as the camera moves.
    float radius = s.shadowDistance * 0.5f;
    Vector3 lightDir = sun->direction().normalized();
    Quaternion lightRot = Quaternion::LookRotation(lightDir);
    // The box reaches from the camera to shadowDistance ahead: a distance of 60 gives a radius of
    // 30 and a centre 30 units in front.
    Vector3 centre = cam.transform()->position() + cam.transform()->forward() * radius;
    Vector3 local = Quaternion::Inverse(lightRot) * centre;
    // A radius of 30 and a size of 2048 make a texel about 0.029 units wide. Snapping happens in
    // the light's own axes, where x and y run along the sides of the map; z does not shift the
    // picture and is left alone.
    float texel = 2 * radius / static_cast<float>(size);
    local.x = std::floor(local.x / texel) * texel;
    local.y = std::floor(local.y / texel) * texel;
    centre = lightRot * local;
    float back = std::max(s.shadowCasterReach, 0.0f);  // casters behind the box (a hill, a tall tree)
    Matrix4x4 view = Matrix4x4::TRS(centre, lightRot, Vector3::one()).inverse();
    // The near plane is negative because the box starts before its centre, and `back` stretches it
    // towards the sun alone. Radius 30 with a reach of 50 covers depths from -80 to 30.
    Matrix4x4 proj = Matrix4x4::Ortho(-radius, radius, -radius, radius, -radius - back, radius);
    Matrix4x4 lightViewProj = proj * view;
    // Turns clip coordinates from -1..1 into 0..1, as texture lookups and stored depths need: -1
    // becomes 0 and 0 becomes 0.5. It stands on the left because it applies last.
    Matrix4x4 bias = Matrix4x4::Translate({0.5f, 0.5f, 0.5f}) * Matrix4x4::Scale({0.5f, 0.5f, 0.5f});
    shadowMatrix = bias * lightViewProj;

    // Casters, grouped by mesh so they batch.
    casters_.clear();
    // A caster this camera does not draw (a marker only the map camera sees) throws no
    // shadow into its view either.
    unsigned mask = static_cast<unsigned>(sun->cullingMask) & static_cast<unsigned>(cam.cullingMask);
    for (Renderer* r : rs.renderers()) {
      if (r->shadowCastingMode == ShadowCastingMode::Off) continue;
      auto* mr = dynamic_cast<const MeshRenderer*>(r);
      // `layer & 31` keeps the shift within the 32 bits of the mask, and the unsigned type makes
      // the top bit behave like the others.
      if (!mr || !r->gameObject() || !((mask >> (r->gameObject()->layer() & 31)) & 1u)) continue;
      const auto& mats = r->sharedMaterials();
      // The first material decides for the whole renderer, since the mesh is drawn here in one
      // piece with all its submeshes.
      if (!mats.empty() && mats[0] && mats[0]->renderQueue() >= 2500) continue;
      // A skin by its reach box, without reading its bones: one that reaches into the
      // shadow's box but stays outside draws clipped away.
      Bounds wb;
      auto* skin = dynamic_cast<const SkinnedMeshRenderer*>(mr);
      if (!skin || !skin->reachBounds(wb)) wb = r->bounds();
      // Compared in the light's space, where the shadow box lies along the axes. The side towards
      // the sun is widened by `back`, just as in the projection above.
      Bounds lb = wb.Transformed(view);
      Vector3 mn = lb.min(), mx = lb.max();
      if (mx.x < -radius || mn.x > radius || mx.y < -radius || mn.y > radius || mx.z < -radius - back || mn.z > radius)
        continue;
      casters_.push_back(mr);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // An empty map is still a good one: cleared to the farthest depth, it leaves each point lit.
    if (casters_.empty()) return true;
    // Open shapes (planes, quads, leaves) must cast from both sides.
    glDisable(GL_CULL_FACE);
    // Pushes the stored depths back a little, and more on steep slopes, so that surfaces do not
    // shade themselves in stripes. The shader's own bias comes on top of it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    // shadow_ comes last and is so the program in use when `current` starts out with it.
    for (Program* p : {&shadowSkinned_, &shadow_}) {
      glUseProgram(p->id);
      glUniformMatrix4fv(p->Loc("uLightViewProj"), 1, GL_FALSE, lightViewProj.m);
    }
    Program* current = &shadow_;
    const SkinnedMeshRenderer* loaded = nullptr;

    // Instances of one GPU mesh that lie side by side in the matrix buffer, drawn whole in one
    // call.
    struct Run {
      GpuMesh* gpu;
      size_t first, count;
      uint32_t indexCount;
      const SkinnedMeshRenderer* skin;
    };
    std::vector<Run> runs;
    instanceData_.clear();
    std::vector<std::pair<GpuMesh*, const MeshRenderer*>> sorted;
    sorted.reserve(casters_.size());
    for (const MeshRenderer* mr : casters_) {
      MeshPtr mesh = mr->mesh();
      if (!mesh || mesh->indices.empty()) continue;
      // Uploads have to happen here, before the drawing starts, because UploadMesh binds vertex
      // arrays and buffers of its own. Meshes that fail validation are left out.
      if (GpuMesh* g = MeshFor(*mr, mesh)) sorted.emplace_back(g, mr);
    }
    // Sorting by address brings equal meshes together. The order itself has no meaning, and the
    // depth test gives the same map in whatever order they are drawn.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [g, mr] : sorted) {
      auto* skin = dynamic_cast<const SkinnedMeshRenderer*>(mr);
      if (skin && !skin->isSkinned()) skin = nullptr;
      static const Matrix4x4 kIdentity = Matrix4x4::identity();
      const Matrix4x4& m = skin ? kIdentity : mr->transform()->localToWorldMatrix();
      // A skinned caster gets a run to itself, because its bones are uniforms, and the next caster
      // may not join it either. Five equal rocks make one run with a count of 5; two equal skinned
      // figures make two runs.
      if (runs.empty() || runs.back().gpu != g || skin || runs.back().skin)
        runs.push_back({g, instanceData_.size() / 16, 0, static_cast<uint32_t>(mr->mesh()->indices.size()), skin});
      ++runs.back().count;
      instanceData_.insert(instanceData_.end(), m.m, m.m + 16);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)), instanceData_.data(),
                 GL_STREAM_DRAW);
    for (const Run& run : runs) {
      Program* want = run.skin ? &shadowSkinned_ : &shadow_;
      if (want != current) glUseProgram(want->id), current = want;
      if (run.skin) LoadBones(shadowSkinned_, run.skin, loaded);
      glBindVertexArray(run.gpu->vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
      for (int c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(4 + c);
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float),
                              reinterpret_cast<void*>((run.first * 16 + c * 4) * sizeof(float)));
        glVertexAttribDivisor(4 + c, 1);
      }
      // The null offset starts at the first index, so with the full count the submeshes all go out
      // together.
      glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(run.indexCount), GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(run.count));
      ++stats.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindVertexArray(0);
    // Culling was switched off without cull_, so the record is made void.
    cull_ = -1;
    return true;
  }

  // The stream buffers carry no per-instance matrix: the attributes then read these
  // constant values (the identity).
  void SetIdentityModel() {
    // Works because streamVao_ never enables arrays 4 to 7: a disabled array takes the current
    // attribute value for each vertex. Each call sets one column of the matrix.
    glVertexAttrib4f(4, 1, 0, 0, 0);
    glVertexAttrib4f(5, 0, 1, 0, 0);
    glVertexAttrib4f(6, 0, 0, 1, 0);
    glVertexAttrib4f(7, 0, 0, 0, 1);
  }

  // Draws verts_ and idx_ with the program in use. The caller binds streamVao_ and both stream
  // buffers first. Asking for new storage each time lets the GPU go on reading the old data
  // without making this call wait.
  void StreamAndDraw() {
    if (idx_.empty()) return;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts_.size() * sizeof(Vertex)), verts_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx_.size() * sizeof(uint32_t)), idx_.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx_.size()), GL_UNSIGNED_INT, nullptr);
  }

  void AppendOverlayQuad(const OverlayQuad& q) {
    Vector2 c = q.rect.center();
    float hw = q.rect.width * 0.5f, hh = q.rect.height * 0.5f;
    // The corners turn about the quad's centre. At 90 degrees the sine is -1, so the middle of the
    // right side, (hw, 0), goes to (0, -hw): clockwise.
    float a = -q.rotationDegrees * Mathf::Deg2Rad;  // clockwise on a y-up screen
    float ca = std::cos(a), sa = std::sin(a);
    const Vector2 corners[4] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    const Vector2 uvs[4] = {{q.uv.x, q.uv.y}, {q.uv.x + q.uv.width, q.uv.y}, {q.uv.x + q.uv.width, q.uv.y + q.uv.height},
                            {q.uv.x, q.uv.y + q.uv.height}};
    uint32_t base = static_cast<uint32_t>(verts_.size());
    for (int k = 0; k < 4; ++k) {
      Vertex v{};
      v.p[0] = c.x + corners[k].x * ca - corners[k].y * sa;
      v.p[1] = c.y + corners[k].x * sa + corners[k].y * ca;
      v.uv[0] = uvs[k].x;
      v.uv[1] = uvs[k].y;
      // The normal's x is the plain-colour flag: 1 makes the shader ignore whichever texture the
      // batch has bound.
      v.n[0] = q.texture ? 0.0f : 1.0f;
      v.c[0] = q.color.r, v.c[1] = q.color.g, v.c[2] = q.color.b, v.c[3] = q.color.a;
      verts_.push_back(v);
    }
    // Two triangles over four corners. `base` counts the vertices stored before, because the whole
    // list shares one vertex buffer: the second quad uses 4 to 7.
    idx_.insert(idx_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }

  // Builds a camera-facing square per particle, in world space, and draws the system in one call.
  // ApplyMaterial and SetIdentityModel have to come first.
  void DrawParticles(const ParticleSystem& ps, const Vector3& right, const Vector3& up, FrameStats& stats) {
    if (ps.particleCount() == 0) return;
    verts_.clear();
    idx_.clear();
    for (const Particle& p : ps.particles()) {
      // Runs from 0 at birth to 1 at the end of life. A lifetime of zero counts as ended, which
      // also avoids dividing by it.
      float t = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
      Color col = p.color * Color::Lerp(Color::white(), ps.endColor, t);
      // With fadeOut 0.25 the fade starts at t = 0.75; at t = 0.9 alpha is multiplied by 0.1 /
      // 0.25 = 0.4.
      if (ps.fadeOut > 0 && t > 1 - ps.fadeOut) col.a *= std::clamp((1 - t) / ps.fadeOut, 0.0f, 1.0f);
      // Half the side, since the corners lie one r and one u from the centre. With endSizeScale 3
      // at t = 0.5 the factor is 2, so a particle of size 1 gets a half side of 1.
      float size = p.size * (1 + (ps.endSizeScale - 1) * t) * 0.5f;
      float a = p.rotation * Mathf::Deg2Rad, ca = std::cos(a), sa = std::sin(a);
      // Turns the camera's right and up axes within the plane of the screen, so a rotated particle
      // still faces the camera.
      Vector3 r = (right * ca + up * sa) * size, u = (up * ca - right * sa) * size;
      Vector3 pos = ps.WorldPosition(p);
      const Vector3 corners[4] = {pos - r - u, pos + r - u, pos + r + u, pos - r + u};
      const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      uint32_t base = static_cast<uint32_t>(verts_.size());
      for (int k = 0; k < 4; ++k) {
        Vertex v{};
        v.p[0] = corners[k].x, v.p[1] = corners[k].y, v.p[2] = corners[k].z;
        v.n[1] = 1;
        v.uv[0] = uvs[k][0], v.uv[1] = uvs[k][1];
        v.c[0] = col.r, v.c[1] = col.g, v.c[2] = col.b, v.c[3] = col.a;
        verts_.push_back(v);
      }
      idx_.insert(idx_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // Culling goes off whatever the material asked for, and cull_ is made void so that the next
    // mesh sets it again.
    glDisable(GL_CULL_FACE);
    cull_ = -1;
    glBindVertexArray(streamVao_);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
    StreamAndDraw();
    ++stats.drawCalls;
    stats.triangles += ps.particleCount() * 2;
  }

  // Sends one material to current_, which must be the program in use. A value in the property
  // block wins over the material's, and the material's over the default given here.
  void ApplyMaterial(const Material& m, const MaterialPropertyBlock& block, bool sceneFog) {
    auto color = [&](const char* n, Color def) {
      if (block.HasColor(n)) return block.GetColor(n);
      return m.HasColor(n) ? m.GetColor(n) : def;
    };
    auto number = [&](const char* n, float def) {
      if (block.HasFloat(n)) return block.GetFloat(n);
      return m.HasFloat(n) ? m.GetFloat(n) : def;
    };
    TexturePtr tex = block.HasTexture("_MainTex") ? block.GetTexture("_MainTex") : m.mainTexture();
    Vector2 off = block.HasTextureTransform("_MainTex") ? block.GetTextureOffset("_MainTex") : m.mainTextureOffset();
    Vector2 sc = block.HasTextureTransform("_MainTex") ? block.GetTextureScale("_MainTex") : m.mainTextureScale();
    Color c = color("_Color", Color::white());
    Color e = color("_EmissionColor", Color::black());
    glUniform4f(current_->Loc("uColor"), c.r, c.g, c.b, c.a);
    glUniform3f(current_->Loc("uEmission"), e.r, e.g, e.b);
    glUniform4f(current_->Loc("uMainST"), sc.x, sc.y, off.x, off.y);
    // Cutout comes first and gives 1. In the other modes the material's alphaTest flag gives 2,
    // the dissolve.
    int alphaTest = m.renderMode == RenderMode::Cutout ? 1 : (m.alphaTest ? 2 : 0);
    glUniform1i(current_->Loc("uAlphaTest"), alphaTest);
    glUniform1f(current_->Loc("uCutoff"), number("_Cutoff", 0.5f));
    glUniform1i(current_->Loc("uLit"), m.lit ? 1 : 0);
    // Fog needs both the scene's switch and the material's.
    glUniform1i(current_->Loc("uFog"), sceneFog && m.fog ? 1 : 0);
    glUniform1i(current_->Loc("uFogToBlack"), m.renderMode == RenderMode::Additive ? 1 : 0);
    glUniform1f(current_->Loc("uGloss"), number("_Glossiness", 0.2f));
    glUniform1f(current_->Loc("uRim"), number("_Rim", 0.0f));
    BindTexture(tex);

    // 0 is opaque or cutout, 1 transparent and 2 additive; the number serves for comparing with
    // blend_.
    int blend = m.renderMode == RenderMode::Transparent ? 1 : (m.renderMode == RenderMode::Additive ? 2 : 0);
    if (blend != blend_) {
      if (blend == 0) glDisable(GL_BLEND);
      else glEnable(GL_BLEND);
      if (blend == 1) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      if (blend == 2) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      blend_ = blend;
    }
    // Blended surfaces test depth but do not write it, so they do not hide what is drawn behind
    // them afterwards.
    int depthWrite = blend == 0 ? 1 : 0;
    if (depthWrite != depthWrite_) {
      glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
      depthWrite_ = depthWrite;
    }
    int cull = static_cast<int>(m.cull);
    if (cull != cull_) {
      if (m.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(m.cull == CullMode::Back ? GL_BACK : GL_FRONT);
      }
      cull_ = cull;
    }
  }

  // Binds to the active unit, after bringing the GPU copy up to date. The pixel count is checked
  // because the upload reads width times height pixels, however few the vector holds.
  void BindTexture(const TexturePtr& tex) {
    if (!tex || tex->width() <= 0 || tex->height() <= 0 ||
        tex->pixels().size() != static_cast<size_t>(tex->width()) * tex->height()) {
      glBindTexture(GL_TEXTURE_2D, white_);
      return;
    }
    if (tex->width() > maxTexture_ || tex->height() > maxTexture_) {
      // insert reports true just the first time, so the message comes once for an address and not
      // on each draw.
      if (tooLarge_.insert(tex.get()).second)
        Log::Error("Renderer: texture '" + tex->name + "' (" + std::to_string(tex->width()) + "x" +
                   std::to_string(tex->height()) + ") is larger than the GPU takes (" + std::to_string(maxTexture_) +
                   "); drawn white");
      glBindTexture(GL_TEXTURE_2D, white_);
      return;
    }
    GpuTexture& g = textures_[tex.get()];
    // Once the old picture is gone its weak pointer gives null, which cannot equal the live `tex`.
    if (g.id && g.source.lock() != tex) {
      // The address now belongs to another picture.
      glDeleteTextures(1, &g.id);
      g = GpuTexture{};
    }
    if (!g.id) {
      glGenTextures(1, &g.id);
      g.source = tex;
    }
    glBindTexture(GL_TEXTURE_2D, g.id);
    if (g.version != tex->version() || g.width != tex->width() || g.height != tex->height()) {
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      PixelRect changed;
      // Same size and something uploaded before: the storage can be updated in place. Otherwise it
      // has to be made anew.
      if (g.width == tex->width() && g.height == tex->height() && g.version != 0) {
        // A tap in the colouring book changes one region of a big picture: only that
        // rectangle goes up, read straight out of the whole picture's rows.
        if (!tex->ChangedSince(g.version, &changed)) changed = {0, 0, tex->width(), tex->height()};
        // An empty rectangle means that no pixel differs, so the version is noted without an
        // upload.
        if (!changed.empty()) {
          // The row length and the skips let GL step through the rows of the whole picture: a
          // change at x = 10, y = 20 in a picture 100 wide is read from pixel 2010 on.
          glPixelStorei(GL_UNPACK_ROW_LENGTH, tex->width());
          glPixelStorei(GL_UNPACK_SKIP_PIXELS, changed.x);
          glPixelStorei(GL_UNPACK_SKIP_ROWS, changed.y);
          glTexSubImage2D(GL_TEXTURE_2D, 0, changed.x, changed.y, changed.width, changed.height, GL_RGBA,
                          GL_UNSIGNED_BYTE, tex->pixels().data());
          // These settings belong to the context, not to the texture; left as they are, they would
          // garble the next upload.
          glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
          glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
          glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        }
      } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->pixels().data());
      }
      // The filter for bilinear pictures reads mipmaps, which are made from the full-size level
      // and so go stale when it changes.
      bool mip = tex->filterMode == FilterMode::Bilinear;
      if (mip) glGenerateMipmap(GL_TEXTURE_2D);
      g.version = tex->version();
      g.width = tex->width();
      g.height = tex->height();
    }
    // GL stores filter and wrap with each texture, so they are sent again just when the picture
    // asks for something else.
    if (!g.paramsSet || g.filter != tex->filterMode || g.wrap != tex->wrapMode) {
      bool lin = tex->filterMode == FilterMode::Bilinear;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, lin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, lin ? GL_LINEAR : GL_NEAREST);
      GLint wrap = tex->wrapMode == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
      g.filter = tex->filterMode;
      g.wrap = tex->wrapMode;
      g.paramsSet = true;
    }
  }

  // Finds the GPU mesh to draw for a renderer: the copy shared by all users of the mesh or, while
  // blend shapes are active, a baked copy of its own. Null means that the mesh did not pass
  // validation. It may upload and so change the bound vertex array; call it before setting up a
  // draw.
  GpuMesh* MeshFor(const MeshRenderer& r, const MeshPtr& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    if (g.source.lock() != mesh) {
      // New, or the address now belongs to another mesh.
      FreeMesh(g);
      g.source = mesh;
    }
    // A mesh whose arrays do not fit together (an index past the end, a short normal
    // array) would make the driver read past its buffers: it is not drawn, and said so
    // once per change.
    if (g.checkedVersion != mesh->version()) {
      std::string error;
      g.valid = mesh->Validate(&error);
      g.checkedVersion = mesh->version();
      if (!g.valid) Log::Error("Renderer: not drawing " + error);
    }
    if (!g.valid) return nullptr;
    if (r.HasActiveBlendShapes() && mesh->blendShapeCount() > 0) {
      BakedMesh& b = baked_[&r];
      b.used = true;
      // A face that holds still costs one comparison of its weights and version, with no baking
      // and no upload.
      if (!b.gpu.vao || b.weights != r.blendShapeWeights() || b.sourceVersion != mesh->version()) {
        // Blend shapes do not change these arrays, so they are copied as they are.
        b.mesh.uv = mesh->uv;
        b.mesh.colors = mesh->colors;
        b.mesh.indices = mesh->indices;
        b.mesh.boneWeights = mesh->boneWeights;
        // Makes UploadMesh rewrite the same buffers while the shapes move, instead of making new
        // ones each frame.
        b.mesh.isDynamic = true;
        r.BakeBlendShapes(b.mesh);
        UploadMesh(b.gpu, b.mesh, nullptr, nullptr);
        b.weights = r.blendShapeWeights();
        b.sourceVersion = mesh->version();
      }
      return &b.gpu;
    }
    // The baked path has returned by now, so a mesh drawn with active shapes alone never uploads
    // its plain form.
    if (!g.vao || g.version != mesh->version()) UploadMesh(g, *mesh, nullptr, nullptr);
    return &g;
  }

  bool es_ = false;
  Program scene_, sky_, overlay_, shadow_;
  Program sceneSkinned_, shadowSkinned_;  // the same programs for skinned meshes
  Program* current_ = &scene_;             // the scene build the draws go through now
  GLuint shadowFbo_ = 0, shadowTex_ = 0;
  int shadowSize_ = 0;
  // Member vectors such as this one are cleared and filled again on each use, which keeps their
  // memory from frame to frame.
  std::vector<const MeshRenderer*> casters_;
  GLuint streamVao_ = 0, streamVbo_ = 0, streamIbo_ = 0, white_ = 0, instanceVbo_ = 0;
  std::vector<DrawBatch> batches_;
  GLint maxTexture_ = 2048, maxTarget_ = 4096;
  std::unordered_set<const Texture2D*> tooLarge_;
  std::vector<float> instanceData_;
  // Filed by bare address, which a new mesh or picture may take over once the old one is gone.
  // MeshFor and BindTexture therefore compare the entry's weak pointer before they use it.
  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture2D*, GpuTexture> textures_;
  std::unordered_map<const MeshRenderer*, BakedMesh> baked_;
  std::vector<Target> targets_;
  // Shared by sky, particles and overlay; each clears both vectors before filling them.
  std::vector<Vertex> verts_;
  std::vector<uint32_t> idx_;
  std::vector<OverlayBatch> overlayBatches_;
  Material defaultMaterial_{"Default-Material"};
  // The state ApplyMaterial last set; -1 means unknown and makes its next call set it.
  int blend_ = -1, cull_ = -1, depthWrite_ = -1;
  const Material* lastMaterial_ = nullptr;
  bool lastHadBlock_ = false;
  // shadowsOn_ says whether the current camera has a shadow map; receiveOn_ is the value that
  // scene_ holds in uShadows.
  bool shadowsOn_ = false, receiveOn_ = false;
  std::unordered_map<const SkinnedMeshRenderer*, std::vector<float>> skinRows_;
  std::vector<Matrix4x4> skinScratch_;
  const SkinnedMeshRenderer* sceneSkin_ = nullptr;  // the bones in sceneSkinned_
  bool receiveSkinnedOn_ = false;
  static constexpr int kMaxLocalLights = 4;  // as in the scene shader
  int localCount_ = 0;
  float localPos_[kMaxLocalLights * 4] = {}, localColor_[kMaxLocalLights * 4] = {}, localDir_[kMaxLocalLights * 4] = {};
};

}  // namespace

// Needs a current GL context. When Init fails the result is null and *error, if given, holds the
// reason; whatever had been made is freed with the object.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
  auto r = std::make_unique<GlRendererImpl>();
  if (!r->Init(error)) return nullptr;
  return r;
}

}  // namespace engine
