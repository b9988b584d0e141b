// GLProgram: a GLSL ES 1.00 shader program with named uniforms. Sources are
// kept and compiled in the live GL context on first use (again after a
// context change), so programs can be made before the renderer exists; a
// program made while a context is live is compiled at once and a compile or
// link error gives null. Uniform values are kept here and applied when a
// draw batch using the program is drawn: each batch keeps the values that
// were set when its primitives were added, so two nodes sharing a program
// with different values draw correctly.
//
// Standard names, bound or set by the renderer:
//   attribute vec2 a_position;   location 0; design units of the target
//   attribute vec4 a_color;      location 1; the node's displayed colour and opacity
//   attribute vec2 a_texCoord;   location 2; 0..1, v from the top of the image
//   uniform mat4 u_projection;   target units to clip space
//   uniform sampler2D u_texture; unit 0 (a white texel when drawing untextured)
//   uniform vec4 u_time;         frame-loop time t: (t / 10, t, 2t, 4t)
// It does not support attributes beyond these or more than one texture.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kite/Object.h"

namespace kite {

class GLProgram : public Object {
 public:
  struct Uniform {
    enum class Type { Float, Int, Vec2, Vec3, Vec4, Mat4 } type = Type::Float;
    float values[16] = {};
    int intValue = 0;
  };
  using UniformSet = std::map<std::string, Uniform>;

  // Where the renderer feeds the standard attributes.
  static constexpr int kVertexAttribPosition = 0;
  static constexpr int kVertexAttribColor = 1;
  static constexpr int kVertexAttribTexCoord = 2;
  static constexpr const char* kAttributeNamePosition = "a_position";
  static constexpr const char* kAttributeNameColor = "a_color";
  static constexpr const char* kAttributeNameTexCoord = "a_texCoord";

  GLProgram() = default;
  ~GLProgram() override;
  // Null (logged) when the sources are empty or, with a live context, do not build.
  static GLProgram* createWithByteArrays(const std::string& vertexSource,
                                         const std::string& fragmentSource);
  // The files go through the search paths; null (logged) when missing.
  static GLProgram* createWithFilenames(const std::string& vertexFile,
                                        const std::string& fragmentFile);
  bool initWithByteArrays(const std::string& vertexSource, const std::string& fragmentSource);

  // The renderer's own program: textured, coloured by the vertex colour.
  static const char* defaultVertexSource();
  static const char* defaultFragmentSource();

  void setUniformFloat(const std::string& name, float v);
  void setUniformInt(const std::string& name, int v);
  void setUniformVec2(const std::string& name, float x, float y);
  void setUniformVec3(const std::string& name, float x, float y, float z);
  void setUniformVec4(const std::string& name, float x, float y, float z, float w);
  // Column-major, as GL takes it.
  void setUniformMat4(const std::string& name, const float (&m)[16]);
  // Binds an attribute name to a location at the next link. The standard
  // names are bound to the renderer's locations already; the renderer feeds
  // only those three locations.
  void bindAttribLocation(const std::string& name, int index);
  // Builds now when a context is live (true without one: it builds on first
  // use); false (logged) when it does not build.
  bool link();
  // The renderer sets the standard uniforms for every batch it draws.
  void updateUniforms() {}
  // A handle for a named uniform, for the setters below; it stays valid
  // across contexts. -1 when the built program has no such uniform.
  int getUniformLocation(const std::string& name);
  void setUniformLocationWith1i(int location, int v);
  void setUniformLocationWith1f(int location, float v);
  void setUniformLocationWith2f(int location, float x, float y);
  void setUniformLocationWith4f(int location, float x, float y, float z, float w);
  // The values set so far (a shared snapshot: later sets do not change it).
  std::shared_ptr<const UniformSet> getUniforms() const { return uniforms_; }

  // --- for the renderer ---
  // Builds in the current context if needed and makes it current; false
  // (logged once per context) when it does not build.
  bool use();
  // Location in the current context, -1 when the program has no such uniform.
  int uniformLocation(const std::string& name);
  void applyUniforms(const UniformSet& values);

 private:
  bool build();
  void set(const std::string& name, const Uniform& u);
  const std::string* nameOfHandle(int handle) const;
  void dropProgram();

  std::string vertexSource_;
  std::string fragmentSource_;
  std::shared_ptr<const UniformSet> uniforms_ = std::make_shared<const UniformSet>();
  unsigned program_ = 0;
  uint64_t generation_ = 0;
  uint64_t failedGeneration_ = 0;
  std::unordered_map<std::string, int> locations_;
  std::map<std::string, int> attributes_;  // bindings beyond the standard ones
  std::vector<std::string> handles_;       // uniform names by handle
};

}  // namespace kite
