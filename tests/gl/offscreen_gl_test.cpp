#include "gl_fixture.h"

#include <vector>

// The context clears and reads back; the rest of the GL tests rely on this.
TEST_F(gl_test, clear_reads_back_from_the_default_framebuffer) {
    glViewport(0, 0, 16, 16);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    std::vector<unsigned char> px(4);
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[1], 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
