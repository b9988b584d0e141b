precision lowp float;
varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform int u_color_red;
uniform int u_color_blue;
void main() {
  vec4 texel = texture2D(u_texture, v_texCoord);
  gl_FragColor = vec4(float(u_color_red), 0.0, float(u_color_blue), texel.a);
}
