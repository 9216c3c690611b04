/*
 * Draws the side-by-side scenes with OpenGL's fixed-function pipeline into pixels_, through an
 * off-screen Mesa context. The matrices keep Direct3D's row-vector form and clip space until
 * ToGlClip, multiplied in last, converts them. The constructor makes the context current and sets
 * the lasting state; Frame and the destructor need it to be current still. SetStates supplies the
 * rest before each batch is drawn.
 */
#include "bench/side_gl.h"

#include <GL/osmesa.h>

namespace side {

namespace {

// Direct3D's clip space (depth 0..w, pixel centres on integers) to
// OpenGL's (depth -w..w, centres at half pixels), as a row-vector matrix
// applied after the projection.
Matrix ToGlClip() {
    Matrix f{};
    f.m[0][0] = f.m[1][1] = f.m[3][3] = 1.0f;
    f.m[2][2] = 2.0f;
    // A pixel is 2 / kWidth wide in normalised coordinates, so this moves x by half a pixel: -1
    // becomes -1 + 1 / kWidth, which the viewport maps to 0.5, the centre of the first column.
    f.m[3][0] = 1.0f / kWidth;
    f.m[3][1] = -1.0f / kHeight;
    f.m[3][2] = -1.0f;
    return f;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// Screen pixels and depth 0..1 to Direct3D's clip space.
Matrix ScreenToClip() {
    // x = 0 gives -1 and x = kWidth gives 1; y is negated because screen rows grow downwards and
    // clip y upwards.
    Matrix s{};
    s.m[0][0] = 2.0f / kWidth;
    s.m[1][1] = -2.0f / kHeight;
    s.m[2][2] = s.m[3][3] = 1.0f;
    s.m[3][0] = -1.0f;
    s.m[3][1] = 1.0f;
    return s;
}

void Color(GLenum name, const f32* rgba, GLenum face = GL_FRONT_AND_BACK) { glMaterialfv(face, name, rgba); }

f32 Channel(u32 argb, int shift) { return static_cast<f32>((argb >> shift) & 255) / 255.0f; }

}  // namespace

GlRenderer::GlRenderer() : pixels_(kWidth * kHeight) {
    OSMesaContext ctx = OSMesaCreateContextExt(OSMESA_BGRA, 24, 8, 0, nullptr);
    if (!ctx) return;
    // Mesa draws straight into pixels_, so the vector must not be resized while the context lives.
    if (!OSMesaMakeCurrent(ctx, pixels_.data(), GL_UNSIGNED_BYTE, kWidth, kHeight)) {
        OSMesaDestroyContext(ctx);
        return;
    }
    context_ = ctx;
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    glViewport(0, 0, kWidth, kHeight);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    for (u32 l = 0; l < TextureLevels(); ++l) {
        const std::vector<u32> texels = TextureLevel(l);
        const GLsizei size = static_cast<GLsizei>(kTextureSize >> l);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     texels.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    // The light as the device lights: in world space, read through the view.
    const Matrix view = ViewMatrix();
    glMatrixMode(GL_MODELVIEW);
    // GL expects column-major matrices for column vectors, which lie in memory just as these
    // row-major, row-vector ones do, so no transpose is needed.
    glLoadMatrixf(&view.m[0][0]);
    // GL wants the direction to the light, hence the minus signs, and w = 0 makes it directional.
    // GL_POSITION is transformed by the modelview current at the call, so the view has to be
    // loaded first.
    const f32 towards[4] = {-kLightDirection[0], -kLightDirection[1], -kLightDirection[2], 0.0f};
    const f32 none[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, towards);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, none);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
    glEnable(GL_LIGHT0);
    const f32 ambient[4] = {Channel(kAmbient, 16), Channel(kAmbient, 8), Channel(kAmbient, 0), 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    const f32 white[4] = {1, 1, 1, 1};
    Color(GL_AMBIENT, white);
    Color(GL_SPECULAR, none);
    Color(GL_EMISSION, none);
    // By default the vertex colour would replace the ambient material too and undo the white set
    // above.
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);

    const f32 fog[4] = {Channel(kFogColor, 16), Channel(kFogColor, 8), Channel(kFogColor, 0), 1.0f};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, kFogStart);
    glFogf(GL_FOG_END, kFogEnd);
    glFogfv(GL_FOG_COLOR, fog);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Equal depth must pass, as it does by default in Direct3D; GL's own default is GL_LESS.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DITHER);
}

GlRenderer::~GlRenderer() {
    if (!context_) return;
    glDeleteTextures(1, &texture_);
    OSMesaDestroyContext(static_cast<OSMesaContext>(context_));
}

void GlRenderer::SetStates(const Batch& b) {
    const Matrix projection = Multiply(b.screen ? ScreenToClip() : ProjectionMatrix(), ToGlClip());
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(&projection.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    if (b.screen) {
        glLoadIdentity();
    } else {
        const Matrix view = ViewMatrix();
        glLoadMatrixf(&view.m[0][0]);
    }
    glShadeModel(b.flat ? GL_FLAT : GL_SMOOTH);
    auto enable = [](GLenum cap, bool on) { on ? glEnable(cap) : glDisable(cap); };
    enable(GL_DEPTH_TEST, b.depth);
    enable(GL_LIGHTING, b.lit);
    enable(GL_COLOR_MATERIAL, b.lit);
    enable(GL_FOG, b.fog);
    enable(GL_BLEND, b.blend);
    enable(GL_TEXTURE_2D, b.filter != Filter::None);
    // The first LINEAR filters within a level and the MIPMAP part picks or blends levels; plain
    // GL_LINEAR stays on level 0.
    const GLint min = b.filter == Filter::LinearMipLinear  ? GL_LINEAR_MIPMAP_LINEAR
                      : b.filter == Filter::LinearMipPoint ? GL_LINEAR_MIPMAP_NEAREST
                                                           : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

void GlRenderer::Frame(const Scene& scene) {
    glClearColor(Channel(kClearColor, 16), Channel(kClearColor, 8), Channel(kClearColor, 0), 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const Batch& b : scene.batches) {
        SetStates(b);
        const Vertex* v = b.vertices.data();
        // The arrays are read only at the draw, so each batch sets its own pointers and its
        // vectors must stay alive until then.
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &v->x);
        glNormalPointer(GL_FLOAT, sizeof(Vertex), &v->nx);
        // On a little-endian machine 0xFFC06030 lies in memory as 30 60 C0 FF, which GL_BGRA reads
        // as blue, green, red, alpha.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(Vertex), &v->color);
        glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), &v->u);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indices.size()), GL_UNSIGNED_SHORT, b.indices.data());
    }
    glFinish();
}

}  // namespace side
