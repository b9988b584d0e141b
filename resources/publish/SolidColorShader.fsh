precision mediump float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform int u_color_red;
uniform int u_color_blue;
void main() {
  // The texel's coverage in one solid colour; colours are 0..255.
  float alpha = texture2D(u_texture, v_texCoord).a;
  gl_FragColor = vec4(float(u_color_red) / 255.0, 0.0, float(u_color_blue) / 255.0, alpha);
}
