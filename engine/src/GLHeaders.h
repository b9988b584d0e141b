// The GL headers the renderer's sources use (OpenGL ES 2.0 and extensions).
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
