#pragma once

#include <epoxy/gl.h>

#include <string>

class Log;

// A linked GLSL program, owned. Build failures go to the log with the driver's own message.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with `error` set (and the log told) when a stage does not compile or link.
    bool build(const std::string& name, const char* vertexSource, const char* fragmentSource,
        Log& log, std::string& error);

    GLuint id() const { return id_; }
    // -1 for a uniform the program lacks (or the compiler dropped): setting it does nothing.
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};
