/*
 * Compiles a vertex and a fragment shader and links them into one program. A failure at any stage
 * puts the driver's message in both the caller's error and the log, and deletes the GL objects
 * made so far.
 */
#include "engine/backends/gl/GlProgram.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <vector>

namespace {

std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's length includes the closing zero and is 0 when there is no log; at least one zeroed
    // char keeps data() a valid empty string.
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, text.data());
    return text.data();
}

std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, text.data());
    return text.data();
}

GLuint compile(
    GLenum stage, const char* source, const std::string& label, Log& log, std::string& error)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    // The message must be fetched before the shader is deleted.
    error = label + " does not compile: " + shaderLog(shader);
    log.write("renderer: " + error);
    glDeleteShader(shader);
    return 0;
}

} // namespace

GlProgram::~GlProgram()
{
    if (id_)
        glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& name, const char* vertexSource, const char* fragmentSource,
    Log& log, std::string& error)
{
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name + " vertex shader", log, error);
    if (!vs)
        return false;
    const GLuint fs
        = compile(GL_FRAGMENT_SHADER, fragmentSource, name + " fragment shader", log, error);
    if (!fs) {
        // No program holds the vertex shader yet, so it must be deleted here.
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // The program keeps what it needs; the shaders go once it is linked.
    glDeleteShader(vs);
    // Both are still attached, so GL only marks them and frees them along with the program.
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return true;
    error = name + " program does not link: " + programLog(id_);
    log.write("renderer: " + error);
    glDeleteProgram(id_);
    // Keeps the destructor from deleting it twice, and lets the renderer see by id() that this
    // variant failed and use the one without point lights.
    id_ = 0;
    return false;
}
