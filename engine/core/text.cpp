/*
 * Keeps localised texts and substitution tokens in two block pools behind one table, which
 * Text_Init makes and Text_Shutdown frees. Loading goes line by line: a key that starts with '<'
 * defines a token, and any other line has its tokens replaced and is stored under the hash of its
 * key. As replacement happens at load, a token must be defined before the lines that use it, and
 * changing it later leaves stored texts as they are. Lookups walk the entry pool and copy the text
 * out.
 */
#include "engine/core/text.h"

#include <cstring>

#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/core/filesys.h"
#include "engine/core/hash.h"
#include "engine/core/language.h"
#include "engine/core/memory.h"

namespace {

struct TextEntry {
    // Entries are found by hash alone; the key itself is not kept.
    u32 hash;
    char* text;
    u32 index;  // 0 for the first entry of its hash, 1 for the second ...
};

struct TextToken {
    u32 hash;
    char* token;
    char* value;
    // Text_ApplyTokens follows these links, so they set the order of replacement.
    TextToken* next;  // definition order
};

struct TextTable {
    BlockPool* entries;
    const char* missing;
    BlockPool* tokens;
    TextToken* firstToken;
    TextToken* lastToken;
};

TextTable* table = nullptr;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* LanguageName(u32 language) {
    switch (language) {
    case 2: return "german";
    case 3: return "french";
    case 4: return "spanish";
    case 5: return "italian";
    default: return "english";
    }
}

// Argument carried through BlockPool_Iterate: MatchEntry reads hash and index, CountEntry reads
// hash and raises count.
struct EntryQuery {
    u32 hash;
    u32 index;
    u32 count;
};

u32 MatchEntry(void* block, void* arg) {
    const auto* entry = static_cast<TextEntry*>(block);
    const auto* query = static_cast<EntryQuery*>(arg);
    return entry->hash == query->hash && entry->index == query->index ? 1 : 0;
}

u32 CountEntry(void* block, void* arg) {
    auto* query = static_cast<EntryQuery*>(arg);
    if (static_cast<TextEntry*>(block)->hash == query->hash) ++query->count;
    // 0 keeps the walk going, so all entries of the hash are counted.
    return 0;
}

u32 FreeEntryText(void* block, void*) {
    Mem_FreeAligned(static_cast<TextEntry*>(block)->text);
    return 0;
}

void AddEntry(u32 hash, const char* text) {
    // Counted before the new entry exists, so the first text of a hash gets 0 and the second 1.
    const u32 index = Text_CountByHash(hash);
    char* copy = Mem_StrDup(text);
    // The text is copied first, so no pool block is taken for an entry that would have no text.
    auto* entry = copy ? static_cast<TextEntry*>(BlockPool_Alloc(table->entries)) : nullptr;
    if (!entry) {
        Mem_FreeAligned(copy);
        return;
    }
    entry->hash = hash;
    entry->text = copy;
    entry->index = index;
}

void LoadLine(char* line) {
    // Only the first '=' splits the line, so the text may contain more of them.
    char* equals = std::strchr(line, '=');
    if (!equals) return;
    *equals = '\0';
    const char* name = line;
    const char* text = equals + 1;
    const char* first = name;
    while (IsBlank(*first)) ++first;
    if (*first == '<') {
        Text_SetToken(name, text);
        return;
    }
    const u32 hash = Text_HashId(name);
    // Text_GetByHash treats hash 0 as no entry, so a text stored under it could not be found.
    if (hash == 0) return;
    char expanded[TEXT_LINE_CAPACITY];
    Text_ApplyTokens(expanded, sizeof(expanded), text);
    // A text that is empty after replacement takes no index, and looking it up gives the missing
    // text.
    if (expanded[0]) AddEntry(hash, expanded);
}

// Lines longer than the line buffer keep their first part; the rest is dropped.
bool LoadFile(const char* path) {
    void* file = Fs_Open(path, "r");
    if (!file) return false;
    char line[TEXT_LINE_CAPACITY];
    bool skipping = false;
    while (Fs_Gets(line, sizeof(line), file)) {
        std::size_t length = std::strlen(line);
        const bool complete = length && line[length - 1] == '\n';
        if (complete) line[--length] = '\0';
        if (!skipping) LoadLine(line);
        // A line of 1500 characters arrives as 1023 and then the rest: the first piece is loaded
        // and sets skipping, the second is dropped and clears it. A last line without a newline is
        // still loaded.
        skipping = !complete;
    }
    Fs_Close(file);
    return true;
}

// Replaces every occurrence of token in work (capacity cap) by value,
// searching on after each inserted value; the text is cut to fit.
void ReplaceAll(char* work, std::size_t cap, const char* token, const char* value) {
    const std::size_t tokenLength = std::strlen(token);
    const std::size_t valueLength = std::strlen(value);
    // An empty token would match at every position and the loop would not end.
    if (tokenLength == 0) return;
    const std::size_t limit = cap - 1;
    char* at = work;
    while ((at = std::strstr(at, token)) != nullptr) {
        // With "Hi <A>!", token "<A>" and value "Robin": offset is 3, tail 1, valueKept 5 and
        // tailStart 8, so "!" moves to 8 and the terminator goes to 9.
        const std::size_t offset = static_cast<std::size_t>(at - work);
        const std::size_t tail = std::strlen(at) - tokenLength;
        const std::size_t valueKept = valueLength < limit - offset ? valueLength : limit - offset;
        const std::size_t tailStart = offset + valueKept;
        const std::size_t tailKept = tail < limit - tailStart ? tail : limit - tailStart;
        // The tail moves before the value is written, since a value longer than the token would
        // overwrite it. The two ranges can overlap, hence memmove.
        std::memmove(work + tailStart, at + tokenLength, tailKept);
        std::memcpy(work + offset, value, valueKept);
        work[tailStart + tailKept] = '\0';
        // Going on after the value keeps a value that contains its own token from being expanded
        // again.
        at = work + tailStart;
    }
}

}  // namespace

void Text_Init() {
    if (table) return;
    table = static_cast<TextTable*>(Mem_CallocAligned(sizeof(TextTable), 4));
    if (!table) return;
    table->entries = BlockPool_Create(sizeof(TextEntry), 0);
    table->tokens = BlockPool_Create(sizeof(TextToken), 0);
    table->missing = "!!!TRANSLATION MISSING!!!";
}

void Text_Shutdown() {
    if (!table) return;
    // The entries hold the pointers to their texts, so the texts are freed before the pool is
    // released.
    if (table->entries) {
        BlockPool_Iterate(table->entries, FreeEntryText, nullptr);
        BlockPool_Release(table->entries);
    }
    // The token records live in the pool, so this walk too must come before its release.
    for (TextToken* token = table->firstToken; token; token = token->next) {
        Mem_FreeAligned(token->token);
        Mem_FreeAligned(token->value);
    }
    if (table->tokens) BlockPool_Release(table->tokens);
    Mem_FreeAligned(table);
    table = nullptr;
}

u32 Text_Load(const char* folder, u32 forceEnglish) {
    if (!table || !table->entries || !folder) return 0;
    const char* language = forceEnglish ? "english" : LanguageName(App_GetLanguage());
    char path[512];
    // The platform file goes first: for a key found in both files its text gets the lower index,
    // and its tokens already apply to the common file. Texts from earlier loads stay.
    Fmt_Print(path, sizeof(path), "%s\\%s\\%s_%s.txt", folder, "PC", language, "PC");
    const bool platform = LoadFile(path);
    Fmt_Print(path, sizeof(path), "%s\\%s.txt", folder, language);
    const bool common = LoadFile(path);
    return platform || common ? 1 : 0;
}

u32 Text_HashId(const char* key) { return key ? Hash_String(key, 1, 1) : 0; }

char* Text_GetByHash(u32 hash, u32 index, char* out, u32 capacity) {
    if (!out) return nullptr;
    const char* text = "!!!TRANSLATION MISSING!!!";
    if (table) {
        text = table->missing;
        EntryQuery query{hash, index, 0};
        if (hash && table->entries) {
            if (auto* entry = static_cast<TextEntry*>(BlockPool_Iterate(table->entries, MatchEntry, &query)))
                text = entry->text;
        }
    }
    Fmt_Copy(out, capacity, text);
    return out;
}

char* Text_Get(const char* key, u32 index, char* out, u32 capacity) {
    return key ? Text_GetByHash(Text_HashId(key), index, out, capacity) : nullptr;
}

u32 Text_CountByHash(u32 hash) {
    if (!table || !table->entries) return 0;
    EntryQuery query{hash, 0, 0};
    BlockPool_Iterate(table->entries, CountEntry, &query);
    return query.count;
}

void Text_SetToken(const char* token, const char* value) {
    if (!table || !table->tokens || !token || !value) return;
    const u32 hash = Hash_String(token, 1, 0);
    // Tokens are matched by hash alone, and a redefined token keeps its place in the order.
    for (TextToken* t = table->firstToken; t; t = t->next) {
        if (t->hash != hash) continue;
        // Copied before the old value is freed, so a failed allocation leaves the old value in
        // use.
        char* copy = Mem_StrDup(value);
        if (!copy) return;
        Mem_FreeAligned(t->value);
        t->value = copy;
        return;
    }
    char* tokenCopy = Mem_StrDup(token);
    char* valueCopy = Mem_StrDup(value);
    auto* t = tokenCopy && valueCopy ? static_cast<TextToken*>(BlockPool_Alloc(table->tokens)) : nullptr;
    if (!t) {
        Mem_FreeAligned(tokenCopy);
        Mem_FreeAligned(valueCopy);
        return;
    }
    t->hash = hash;
    t->token = tokenCopy;
    t->value = valueCopy;
    if (table->lastToken) table->lastToken->next = t;
    else table->firstToken = t;
    table->lastToken = t;
}

void Text_ApplyTokens(char* dest, u32 capacity, const char* source) {
    if (!dest || capacity == 0) return;
    // Working in a separate buffer lets source and dest be the same text. A token also replaces
    // matches inside values put in by tokens defined before it.
    char work[TEXT_LINE_CAPACITY];
    Fmt_Copy(work, source ? source : "");
    if (table)
        for (const TextToken* t = table->firstToken; t; t = t->next) ReplaceAll(work, sizeof(work), t->token, t->value);
    Fmt_Copy(dest, capacity, work);
}
