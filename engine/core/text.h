#pragma once
// Localised text tables: key=text lines loaded for the current language, with
// substitution tokens such as "<START>" replaced as the lines are loaded.
#include "base/types.h"

constexpr u32 TEXT_LINE_CAPACITY = 1024;

void Text_Init();
void Text_Shutdown();
// Reads "folder\PC\<language>_PC.txt", then "folder\<language>.txt" (English
// with forceEnglish). 1 when at least one of them was read.
u32 Text_Load(const char* folder, u32 forceEnglish);

// Hash_String(key, 1, 1); 0 for null.
u32 Text_HashId(const char* key);
// Copies (cut to capacity) the entry of that hash and repeat index, or
// "!!!TRANSLATION MISSING!!!". A null out returns null.
char* Text_GetByHash(u32 hash, u32 index, char* out, u32 capacity);
// Null for a null key (out untouched).
char* Text_Get(const char* key, u32 index, char* out, u32 capacity);
u32 Text_CountByHash(u32 hash);

// Defines a token, or replaces the value of the token with the same
// Hash_String(token, 1, 0).
void Text_SetToken(const char* token, const char* value);
// Copies source to dest with every token replaced, in the order the tokens
// were defined; the text is cut at TEXT_LINE_CAPACITY - 1 characters and at
// dest's capacity.
void Text_ApplyTokens(char* dest, u32 capacity, const char* source);
