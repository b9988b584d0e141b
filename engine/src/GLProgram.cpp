/*
 * Builds shader programs from source, rebuilds them when the GL context changes, and keeps uniform
 * values by name outside GL. use() compares the stored generation with the live one and calls
 * build() if they differ, so a program can be created before a context exists. The setters write
 * only to a shared value set; applyUniforms() sends a set to GL and must follow a successful
 * use(). Integer handles given to callers are positions in a name list, not GL locations, so they
 * survive a rebuild.
 */
#include "kite/GLProgram.h"

#include <vector>

#include "GLContext.h"
#include "GLHeaders.h"
#include "kite/FileUtils.h"
#include "kite/Log.h"

namespace kite {

namespace {

const char* kDefaultVertex = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_projection;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
  v_texCoord = a_texCoord;
  v_color = a_color;
}
)";

const char* kDefaultFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Returns 0 on failure, with the compiler's log in `error` and the shader object already deleted.
GLuint compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zeroed byte, so the buffer reads as an empty string when the driver has no log.
  std::vector<char> info(static_cast<size_t>(length > 1 ? length : 1));
  glGetShaderInfoLog(shader, static_cast<GLsizei>(info.size()), nullptr, info.data());
  error = info.data();
  glDeleteShader(shader);
  return 0;
}

}  // namespace

const char* GLProgram::defaultVertexSource() { return kDefaultVertex; }
const char* GLProgram::defaultFragmentSource() { return kDefaultFragment; }

GLProgram::~GLProgram() {
  // After a context change the same number may name another object, so a program is deleted only
  // in the generation that made it.
  if (program_ && generation_ == GLContext::currentGeneration()) glDeleteProgram(program_);
}

GLProgram* GLProgram::createWithByteArrays(const std::string& vertexSource,
                                           const std::string& fragmentSource) {
  auto* p = new (std::nothrow) GLProgram();
  if (p && p->initWithByteArrays(vertexSource, fragmentSource)) {
    p->autorelease();
    return p;
  }
  delete p;
  return nullptr;
}

GLProgram* GLProgram::createWithFilenames(const std::string& vertexFile,
                                          const std::string& fragmentFile) {
  FileUtils& files = FileUtils::shared();
  for (const std::string* name : {&vertexFile, &fragmentFile})
    if (!files.isFileExist(*name)) {
      log("kite: shader file '%s' not found", name->c_str());
      return nullptr;
    }
  return createWithByteArrays(files.getStringFromFile(vertexFile),
                              files.getStringFromFile(fragmentFile));
}

bool GLProgram::initWithByteArrays(const std::string& vertexSource,
                                   const std::string& fragmentSource) {
  if (vertexSource.empty() || fragmentSource.empty()) {
    log("kite: shader program needs a vertex and a fragment source");
    return false;
  }
  vertexSource_ = vertexSource;
  fragmentSource_ = fragmentSource;
  // With a live context, errors show up at once as a failed creation. Without one, success means
  // only that the sources are stored; they are compiled by the first use().
  if (GLContext::currentGeneration() != 0) return build();
  return true;
}

bool GLProgram::build() {
  const uint64_t gen = GLContext::currentGeneration();
  // A failed build is not repeated in the same generation. Otherwise a broken shader would be
  // compiled and logged at each use().
  if (gen == 0 || failedGeneration_ == gen) return false;
  std::string error;
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource_, error);
  // Skipped when the vertex shader failed, so `error` still holds that shader's log.
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource_, error) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    log("kite: shader does not compile: %s", error.c_str());
    failedGeneration_ = gen;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Attribute locations take effect only at link time, so the bindings must come before
  // glLinkProgram.
  glBindAttribLocation(program, kVertexAttribPosition, kAttributeNamePosition);
  glBindAttribLocation(program, kVertexAttribColor, kAttributeNameColor);
  glBindAttribLocation(program, kVertexAttribTexCoord, kAttributeNameTexCoord);
  // Applied after the built-in ones: for a name bound twice, the later binding wins.
  for (const auto& [name, index] : attributes_)
    glBindAttribLocation(program, static_cast<GLuint>(index), name.c_str());
  glLinkProgram(program);
  // Detached, the shader objects (and the compiler's copy of them) go now
  // rather than with the program.
  glDetachShader(program, vs);
  glDetachShader(program, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char info[1024] = {};
    glGetProgramInfoLog(program, sizeof info, nullptr, info);
    log("kite: shader program does not link: %s", info);
    glDeleteProgram(program);
    failedGeneration_ = gen;
    return false;
  }
  program_ = program;
  generation_ = gen;
  // Linking may assign different uniform locations, so the cached ones are dropped.
  locations_.clear();
  return true;
}

bool GLProgram::use() {
  if (generation_ != GLContext::currentGeneration() || !program_) {
    // Forgotten without a delete, because the old name belongs to a context that is no longer
    // current.
    program_ = 0;
    if (!build()) return false;
  }
  glUseProgram(program_);
  return true;
}

int GLProgram::uniformLocation(const std::string& name) {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  // Needs a linked program in `program_`. A result of -1 is cached as well, so names the shader
  // does not use cost one query per build.
  const int loc = glGetUniformLocation(program_, name.c_str());
  locations_.emplace(name, loc);
  return loc;
}

void GLProgram::applyUniforms(const UniformSet& values) {
  for (const auto& [name, u] : values) {
    const int loc = uniformLocation(name);
    // Uniforms that the shader lacks, or that the compiler removed as unused, are skipped
    // silently.
    if (loc < 0) continue;
    switch (u.type) {
      case Uniform::Type::Float:
        glUniform1f(loc, u.values[0]);
        break;
      case Uniform::Type::Int:
        glUniform1i(loc, u.intValue);
        break;
      case Uniform::Type::Vec2:
        glUniform2fv(loc, 1, u.values);
        break;
      case Uniform::Type::Vec3:
        glUniform3fv(loc, 1, u.values);
        break;
      case Uniform::Type::Vec4:
        glUniform4fv(loc, 1, u.values);
        break;
      case Uniform::Type::Mat4:
        glUniformMatrix4fv(loc, 1, GL_FALSE, u.values);
        break;
    }
  }
}

void GLProgram::bindAttribLocation(const std::string& name, int index) {
  // The cast to GLuint in build() would turn a negative index into a huge one.
  if (index < 0) {
    log("kite: attribute '%s' bound to location %d refused", name.c_str(), index);
    return;
  }
  attributes_[name] = index;
  dropProgram();  // relinked with the binding on next use
}

void GLProgram::dropProgram() {
  if (program_ && generation_ == GLContext::currentGeneration()) glDeleteProgram(program_);
  program_ = 0;
}

bool GLProgram::link() {
  if (GLContext::currentGeneration() == 0) return true;  // built on first use
  dropProgram();
  // An explicit link is a request to try again, so the remembered failure is cleared; build()
  // would refuse this generation otherwise.
  failedGeneration_ = 0;
  return build();
}

// Returns a handle for the setUniformLocationWith methods. The first new name gets 0, the next 1,
// and asking for the first again gives 0. -1 is returned only when a live program is built and
// lacks the uniform; before that, the name is accepted unchecked.
int GLProgram::getUniformLocation(const std::string& name) {
  if (program_ && generation_ == GLContext::currentGeneration() &&
      glGetUniformLocation(program_, name.c_str()) < 0)
    return -1;
  for (size_t i = 0; i < handles_.size(); ++i)
    if (handles_[i] == name) return static_cast<int>(i);
  handles_.push_back(name);
  return static_cast<int>(handles_.size() - 1);
}

const std::string* GLProgram::nameOfHandle(int handle) const {
  // Covers the -1 from getUniformLocation(), so setting a uniform through it does nothing, as in
  // GL.
  if (handle < 0 || static_cast<size_t>(handle) >= handles_.size()) return nullptr;
  return &handles_[static_cast<size_t>(handle)];
}

void GLProgram::setUniformLocationWith1i(int location, int v) {
  if (const std::string* name = nameOfHandle(location)) setUniformInt(*name, v);
}

void GLProgram::setUniformLocationWith1f(int location, float v) {
  if (const std::string* name = nameOfHandle(location)) setUniformFloat(*name, v);
}

void GLProgram::setUniformLocationWith2f(int location, float x, float y) {
  if (const std::string* name = nameOfHandle(location)) setUniformVec2(*name, x, y);
}

void GLProgram::setUniformLocationWith4f(int location, float x, float y, float z, float w) {
  if (const std::string* name = nameOfHandle(location)) setUniformVec4(*name, x, y, z, w);
}

void GLProgram::set(const std::string& name, const Uniform& u) {
  // Copy on write: batches already built keep the values they were built with.
  auto next = std::make_shared<UniformSet>(*uniforms_);
  (*next)[name] = u;
  // The old set is replaced, not changed, so whoever still holds it sees the former values. The
  // price is a copy of the whole set per call.
  uniforms_ = std::move(next);
}

void GLProgram::setUniformFloat(const std::string& name, float v) {
  Uniform u;
  u.type = Uniform::Type::Float;
  u.values[0] = v;
  set(name, u);
}

void GLProgram::setUniformInt(const std::string& name, int v) {
  Uniform u;
  u.type = Uniform::Type::Int;
  u.intValue = v;
  set(name, u);
}

void GLProgram::setUniformVec2(const std::string& name, float x, float y) {
  Uniform u;
  u.type = Uniform::Type::Vec2;
  u.values[0] = x;
  u.values[1] = y;
  set(name, u);
}

void GLProgram::setUniformVec3(const std::string& name, float x, float y, float z) {
  Uniform u;
  u.type = Uniform::Type::Vec3;
  u.values[0] = x;
  u.values[1] = y;
  u.values[2] = z;
  set(name, u);
}

void GLProgram::setUniformVec4(const std::string& name, float x, float y, float z, float w) {
  Uniform u;
  u.type = Uniform::Type::Vec4;
  u.values[0] = x;
  u.values[1] = y;
  u.values[2] = z;
  u.values[3] = w;
  set(name, u);
}

// The 16 values are uploaded without transposing, so they must be in column-major order.
void GLProgram::setUniformMat4(const std::string& name, const float (&m)[16]) {
  Uniform u;
  u.type = Uniform::Type::Mat4;
  for (int i = 0; i < 16; ++i) u.values[i] = m[i];
  set(name, u);
}

}  // namespace kite
