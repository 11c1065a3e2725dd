// GL primitive assembly and display lists: glBegin .. glVertex .. glEnd fill
// the vertex buffer (the scratchpad) and hand full batches to the vertex
// pipeline; display lists keep the vertices of their primitives (not state)
// in chained chunks on the engine heap and replay them through the same
// pipeline with the state in force at replay.
#pragma once
#include "src/gl/gl4zu.h"

// GS primitive type and vertex limit of each GL primitive mode.
extern const int glprim_to_gsprim[11];
extern const int max_vertex[11];
// Vertices per software-pipeline batch at display-list replay.
extern const int g_max_vert;

void glColor3f(GLfloat r, GLfloat g, GLfloat b);
void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
void glColor3fv(const GLfloat* v);
void glColor4fv(const GLfloat* v);
void glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz);
void glNormal3fv(const GLfloat* v);
void glTexCoord2f(GLfloat s, GLfloat t);
void glTexCoord2fv(const GLfloat* v);
void glTexCoord2i(GLint s, GLint t);

void glBegin(GLenum mode);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glVertex3fv(const GLfloat* v);
// A vertex that moves the primitive's vertex queue without drawing.
void glVertex3fkc(GLfloat x, GLfloat y, GLfloat z);
void glVertex3fvkc(const GLfloat* v);
void glEnd();

void glNewList(GLuint list, GLenum mode);
void glEndList();
GLuint glGenLists(GLsizei range);
void glDeleteLists(GLuint list, GLsizei range);
GLboolean glIsList(GLuint list);
void glListBase(GLuint base);
void glCallList(GLuint list);
void glCallLists(GLsizei n, GLenum type, const GLvoid* lists);

void _flush_vertices();
void _make_dlist();
void _free_chunk(DisplayListChunk* chunk);
void _call_list_core(GLuint list);
