#pragma once
// Texture dictionaries read from a stream: each texture stored in the
// device's native form.
struct Stream;
struct TexDictionary;

// The dictionary chunk at the stream's position: a struct chunk with the
// texture count (16 bits) and platform (16 bits), then a native texture
// chunk for each texture, read by the device. Null, with nothing left
// behind, when a chunk is missing or a texture cannot be read.
TexDictionary* TexDictionaryStreamRead(Stream* stream);
