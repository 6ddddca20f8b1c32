// The two containers of the RIFF layer: the stack of open chunks that the
// writer keeps, and the FOURCC-keyed hash table behind the chunk length table
// and the parser's callback tables.
#include "files.nif/riffio.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

// Keeps two heap-allocated containers: an array-backed stack of chunks that grows in fixed steps,
// and a hash table that resolves collisions with linked chains. Both report failed allocation
// through null or RIFFIO_FAIL and leave what they already held intact. Values in the table are
// plain integers to most of its code; only the freeing of entries takes them for heap pointers, so
// that step belongs before the table itself is deleted.
constexpr int stack_growth = 10;

int bucket_of(RIFFIOFOURCC code)
{
    return int(code % RIFFIO_FCC_TABLE_BUCKETS);
}

} // namespace

RIFFIOPChunkStack RIFFIOChunkStackNew()
{
    auto *stack = static_cast<RIFFIOChunkStack *>(std::calloc(1, sizeof(RIFFIOChunkStack)));
    if (!stack)
        return nullptr;
    stack->items = static_cast<RIFFIOChunk *>(std::calloc(stack_growth, sizeof(RIFFIOChunk)));
    if (!stack->items) {
        std::free(stack);
        return nullptr;
    }
    stack->capacity = stack_growth;
    // An index of -1 marks the empty stack, since calloc's zero would claim that one chunk is
    // already open.
    stack->top = -1;
    return stack;
}

void RIFFIOChunkStackDelete(RIFFIOPChunkStack stack)
{
    if (!stack)
        return;
    std::free(stack->items);
    std::free(stack);
}

bool RIFFIOChunkStackIsEmpty(const RIFFIOChunkStack *stack)
{
    assert(stack);
    return stack->top < 0;
}

// The pointer leads into the array itself, so changes through it reach the stacked chunk, but a
// later push may move the array and leave it dangling.
RIFFIOChunk *RIFFIOChunkStackTop(RIFFIOPChunkStack stack)
{
    assert(stack && stack->top >= 0);
    return &stack->items[stack->top];
}

void RIFFIOChunkStackPop(RIFFIOPChunkStack stack)
{
    assert(stack && stack->top >= 0);
    --stack->top;
}

RIFFIOSuccess RIFFIOChunkStackPush(RIFFIOPChunkStack stack, const RIFFIOChunk *chunk)
{
    assert(stack && chunk);
    // With capacity 10 and top 9, the next index 10 is out of range, so the array grows to 20
    // before the write.
    if (stack->top + 1 >= stack->capacity) {
        int capacity = stack->capacity + stack_growth;
        // The result goes to a separate pointer because a failed realloc leaves the old block
        // allocated; the stack then still owns it and stays usable.
        void *grown = std::realloc(stack->items, size_t(capacity) * sizeof(RIFFIOChunk));
        if (!grown)
            return RIFFIO_FAIL;
        stack->items = static_cast<RIFFIOChunk *>(grown);
        stack->capacity = capacity;
    }
    stack->items[++stack->top] = *chunk;
    return RIFFIO_OK;
}

RIFFIOPTable RIFFIOFCCTableNew()
{
    return static_cast<RIFFIOPTable>(std::calloc(1, sizeof(RIFFIOFCCTable)));
}

RIFFIOSuccess RIFFIOFCCTableMakeEntry(RIFFIOPTable table, RIFFIOFCCTableEntry entry)
{
    assert(table);
    // Walking by the address of each link lets a new entry be hung on an empty bucket or a chain's
    // tail by the same assignment. A key already present only has its value replaced, so keys stay
    // unique; the old value is not freed.
    RIFFIOFCCTableEntry **link = &table->buckets[bucket_of(entry.fccKey)];
    for (; *link; link = &(*link)->next) {
        if ((*link)->fccKey == entry.fccKey) {
            (*link)->value = entry.value;
            return RIFFIO_OK;
        }
    }
    auto *made = static_cast<RIFFIOFCCTableEntry *>(std::malloc(sizeof(RIFFIOFCCTableEntry)));
    if (!made)
        return RIFFIO_FAIL;
    made->fccKey = entry.fccKey;
    made->value = entry.value;
    made->next = nullptr;
    *link = made;
    return RIFFIO_OK;
}

// The caller fills in fccKey and receives the value in the same entry; on RIFFIO_FAIL that entry
// is unchanged.
RIFFIOSuccess RIFFIOFCCTableLookup(const RIFFIOFCCTable *table, RIFFIOFCCTableEntry *entry)
{
    assert(table && entry);
    for (const RIFFIOFCCTableEntry *e = table->buckets[bucket_of(entry->fccKey)]; e; e = e->next) {
        if (e->fccKey == entry->fccKey) {
            entry->value = e->value;
            return RIFFIO_OK;
        }
    }
    return RIFFIO_FAIL;
}

long RIFFIOFCCTableCount(const RIFFIOFCCTable *table)
{
    assert(table);
    long count = 0;
    for (const RIFFIOFCCTableEntry *bucket : table->buckets)
        for (const RIFFIOFCCTableEntry *e = bucket; e; e = e->next)
            ++count;
    return count;
}

void RIFFIOFCCTableForEachEntry(const RIFFIOFCCTable *table, void (*function)(RIFFIOFCCTableEntry *entry))
{
    assert(table && function);
    // The next link is read after the callback returns, so the callback may change an entry's
    // value but must not free the entry.
    for (RIFFIOFCCTableEntry *bucket : table->buckets)
        for (RIFFIOFCCTableEntry *e = bucket; e; e = e->next)
            function(e);
}

RIFFIOFCCTableEntry *RIFFIOFCCTableCreateArray(const RIFFIOFCCTable *table)
{
    assert(table);
    long count = RIFFIOFCCTableCount(table);
    // An empty table still gets room for one element, so null means only that allocation failed.
    // The caller releases the array with free.
    auto *array = static_cast<RIFFIOFCCTableEntry *>(std::malloc(size_t(count ? count : 1) * sizeof(RIFFIOFCCTableEntry)));
    if (!array)
        return nullptr;
    long i = 0;
    for (const RIFFIOFCCTableEntry *bucket : table->buckets)
        for (const RIFFIOFCCTableEntry *e = bucket; e; e = e->next)
            array[i++] = *e;
    return array;
}

// Suits only tables whose values came from malloc. The entries stay in place with value 0, so a
// second call frees nothing twice.
void RIFFIOFCCTableFreeEntries(RIFFIOPTable table)
{
    assert(table);
    for (RIFFIOFCCTableEntry *bucket : table->buckets)
        for (RIFFIOFCCTableEntry *e = bucket; e; e = e->next) {
            std::free(reinterpret_cast<void *>(e->value));
            e->value = 0;
        }
}

void RIFFIOFCCTableDelete(RIFFIOPTable table)
{
    if (!table)
        return;
    for (RIFFIOFCCTableEntry *bucket : table->buckets) {
        while (bucket) {
            // The link has to be saved first, because the entry's memory is gone after free.
            RIFFIOFCCTableEntry *next = bucket->next;
            std::free(bucket);
            bucket = next;
        }
    }
    std::free(table);
}

void RIFFIOFCCTableDump(FILE *stream, const RIFFIOFCCTable *table)
{
    assert(stream && table);
    for (int b = 0; b < RIFFIO_FCC_TABLE_BUCKETS; ++b) {
        std::fprintf(stream, "bucket[%d]:\n", b);
        for (const RIFFIOFCCTableEntry *e = table->buckets[b]; e; e = e->next) {
            // Four characters of the code and the terminating zero.
            char text[5];
            RIFFIOFOURCCToString(e->fccKey, text);
            std::fprintf(stream, "\t%s\n", text);
        }
    }
}
