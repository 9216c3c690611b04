#pragma once
// Textures of meshes. Every texture a mesh uses is kept in the data cache
// under its name (with its alpha mask "<name>_Mask"), copied there from the
// object's folder when the object is converted; both converted meshes and
// meshes read from the mesh cache read textures from there. Names found in
// the substitution table are read as their substitutes.
#include "base/types.h"

struct TexDictionary;
struct Texture;

// Textures read from here on: the folder of the object being converted
// (null: textures come only from the data cache), and the mesh's render
// flags (mipmaps and anisotropy).
void MeshTexture_Begin(const char* objectFolder, u16 renderFlags);
// Puts the texture-read function back as it was.
void MeshTexture_End();
// The texture of that file name (with or without folder and extension);
// mipmapped when the mesh asks for it. Null when it cannot be read.
Texture* MeshTexture_Read(const char* fileName);
// A material's filter for the texture of that file name: linear for a
// ".png", linear with linear mipmaps otherwise.
void MeshTexture_SetFilter(Texture* texture, const char* fileName);
// The texture's name as kept (file name without folder and extension).
void MeshTexture_Name(char* out, u32 capacity, const char* fileName);
// The dictionary a mesh's textures go into while it loads: the texture
// dictionary "<mesh name>.txd" beside the object when there is one (its
// textures are then found there by name before any picture is read), else
// an empty one. A damaged file is named on the log and left aside.
TexDictionary* MeshTexture_CreateDictionary(const char* meshName);
