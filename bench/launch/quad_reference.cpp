// The floor a launch and a run's memory are measured against: a minimal
// EGL + GLES2 program that opens the headless display the host uses (Mesa's
// surfaceless platform, forced to software), makes a frame buffer like the
// renderer's (960x640 RGBA8 colour texture with a 24/8 depth-stencil
// buffer), clears it, draws one textured quad with the engine's shaders,
// reads one pixel back to check it drew, tears down and exits.
// Exit status 0 when the quad's pixel is right, 1 otherwise.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The attachments, projection, viewport and read-back position all derive from these two, so a new
// frame size needs changing only here.
constexpr int kWidth = 960;
constexpr int kHeight = 640;
// Serves both as the texture's side in texels and as half the quad's side in pixels, so the
// 64-texel image is magnified twice, onto 128x128 pixels.
constexpr int kSide = 64;

const char* const kVertex = R"(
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

const char* const kFragment = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
varying vec4 v_color;
void main() {
  gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

// Uploaded as raw bytes: four floats, then the colour at offset 16, for a stride of 20. draw()
// takes its attribute offsets from this layout.
struct Vertex {
  float x, y, u, v;
  unsigned char color[4];
};

// Returns the shader whether or not it compiled; a failed one makes the link fail, which draw()
// checks. The caller deletes it.
GLuint compile(GLenum kind, const char* source) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// On success the context is left current on the calling thread, which every GL call in draw()
// depends on.
bool open(EGLDisplay& display, EGLContext& context) {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return false;
  display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) return false;
  if (!eglBindAPI(EGL_OPENGL_ES_API)) return false;
  // EGL_SURFACE_TYPE defaults to requiring window support, which a surfaceless display need not
  // offer; a mask of 0 lifts that requirement.
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                  EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // No match is not a failure yet: a null config asks for a context without one, and
  // eglCreateContext decides whether that is supported.
  if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
  const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
  // With no surface bound there is no default frame buffer to draw into, hence the frame buffer
  // object in draw().
  return context != EGL_NO_CONTEXT &&
         eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

// Draws the quad over the middle of the frame; true when its centre pixel
// holds the texture's colour.
bool draw() {
  GLuint color = 0, depthStencil = 0, fbo = 0;
  glGenTextures(1, &color);
  glBindTexture(GL_TEXTURE_2D, color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
  glGenRenderbuffers(1, &depthStencil);
  glBindRenderbuffer(GL_RENDERBUFFER, depthStencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, kWidth, kHeight);
  // Core GLES2 has no combined attachment point, so the packed buffer is attached once for depth
  // and once for stencil.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;

  // Every texel is the same, so filtering cannot alter the colour the final check expects. Static
  // storage keeps the 16384 bytes off the stack.
  static unsigned char texels[kSide * kSide * 4];
  for (int i = 0; i < kSide * kSide; ++i) {
    texels[i * 4 + 0] = 200;
    texels[i * 4 + 1] = 100;
    texels[i * 4 + 2] = 50;
    texels[i * 4 + 3] = 255;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  // The default minifying filter needs mipmaps; with level 0 alone the texture would be incomplete
  // and sample as black. The default repeat wrap also relies on kSide being a power of two in core
  // GLES2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  const GLuint program = glCreateProgram();
  const GLuint vs = compile(GL_VERTEX_SHADER, kVertex);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Locations take effect at link time, so they are bound before glLinkProgram and must match the
  // indices given to glVertexAttribPointer.
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_color");
  glBindAttribLocation(program, 2, "a_texCoord");
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return false;
  glUseProgram(program);
  // Frame pixels onto clip space, column-major.
  const float projection[16] = {2.f / kWidth, 0,  0, 0, 0, 2.f / kHeight, 0, 0, 0, 0, -1, 0,
                                -1,           -1, 0, 1};
  // Maps x from 0..960 to -1..1: 480 gives 2/960*480-1 = 0, and the quad's left edge at 416 gives
  // about -0.133.
  glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection);
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

  // Gives x 416 to 544 and y 256 to 384.
  const float x0 = kWidth / 2.f - kSide, x1 = kWidth / 2.f + kSide;
  const float y0 = kHeight / 2.f - kSide, y1 = kHeight / 2.f + kSide;
  const Vertex quad[6] = {
      {x0, y0, 0, 1, {255, 255, 255, 255}}, {x1, y0, 1, 1, {255, 255, 255, 255}},
      {x0, y1, 0, 0, {255, 255, 255, 255}}, {x0, y1, 0, 0, {255, 255, 255, 255}},
      {x1, y0, 1, 1, {255, 255, 255, 255}}, {x1, y1, 1, 0, {255, 255, 255, 255}}};
  GLuint vbo = 0;
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STREAM_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, x)));
  // Normalised, so 255 reaches the shader as 1.0 and the white vertices leave the texture's colour
  // unchanged.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, color)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(offsetof(Vertex, u)));

  glViewport(0, 0, kWidth, kHeight);
  glClearColor(0, 0, 0, 1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  // Source alpha is 1 here, so blending runs but yields the source colour: 200*1 + 0*0 = 200.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  // Starts at zero so that a failed read, which leaves the array untouched, cannot match the
  // expected colour.
  unsigned char pixel[4] = {};
  // Reading back also waits for the drawing to finish, so its cost falls within the program's run
  // time.
  glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);

  glDeleteBuffers(1, &vbo);
  // The program is still in use, so its deletion is deferred until it stops being current.
  glDeleteProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  glDeleteTextures(1, &texture);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &depthStencil);
  glDeleteTextures(1, &color);
  return pixel[0] == 200 && pixel[1] == 100 && pixel[2] == 50;
}

}  // namespace

int main() {
  // Set before open(), because Mesa reads these variables when it chooses and loads its driver.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  setenv("GALLIUM_DRIVER", "llvmpipe", 1);
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  if (!open(display, context)) {
    std::fprintf(stderr, "quad_reference: no headless GLES2 context (0x%x)\n", eglGetError());
    return 1;
  }
  const bool ok = draw();
  // A context that is still current is only marked for destruction, so it is released first.
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display, context);
  eglTerminate(display);
  if (!ok) std::fprintf(stderr, "quad_reference: the quad did not draw\n");
  return ok ? 0 : 1;
}
