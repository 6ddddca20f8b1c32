// The parser object, its callback tables and the walk of a NIFF file.
// A NIFF file is untrusted input: every child must lie inside its parent,
// walks stop at their parent's end whatever the sizes say, and list nesting
// is bounded.
#include "files.nif/niffio_parser.h"

#include <cassert>
#include <cstdlib>
#include <initializer_list>
#include <new>

namespace {

// Either callback may be null; the walk tests each one before calling it.
struct ListEntry {
    NIFFIOChunkCallback start, end;
};

// The callbacks are stored with their type erased, so call must be the thunk that casts them back
// to the type they were registered with.
struct TaggedChunkEntry {
    NIFFIOReader reader; // null for raw
    NIFFIOAnyCallback start, end;
    NIFFIOChunkThunk call;
};

// Atomic chunks have no inner walk, hence one callback instead of a start and an end. The struct
// lets install and lookup treat it like the other entries.
struct AtomicChunkEntry {
    NIFFIOChunkCallback callback;
};

// Casting back to the exact original type is what makes the call valid; through any other function
// type it would be undefined behaviour. Raw callbacks take no record, so the last argument is
// dropped.
RIFFIOSuccess call_raw_chunk(NIFFIOAnyCallback fn, NIFFIOChunkContext *ctx, void *)
{
    return reinterpret_cast<NIFFIOChunkCallback>(fn)(ctx);
}

// The record is passed untyped; the callback has to expect the structure that the reader
// registered with it fills in.
RIFFIOSuccess call_cooked_chunk(NIFFIOAnyCallback fn, NIFFIOChunkContext *ctx, void *record)
{
    return reinterpret_cast<NIFFIOCookedChunkCallback>(fn)(ctx, record);
}

RIFFIOSuccess call_raw_tag(NIFFIOAnyCallback fn, NIFFIOTagContext *ctx, void *)
{
    return reinterpret_cast<NIFFIOTagCallback>(fn)(ctx);
}

RIFFIOSuccess call_cooked_tag(NIFFIOAnyCallback fn, NIFFIOTagContext *ctx, void *data)
{
    return reinterpret_cast<NIFFIOCookedTagCallback>(fn)(ctx, data);
}

// The text lives inside the object, so Code(x).text in an argument list stays valid until that
// whole call has returned, but must not be kept longer.
struct Code {
    char text[RIFFIO_FOURCC_LABEL];
    explicit Code(RIFFIOFOURCC code) { RIFFIOFOURCCToLabel(code, text); }
};

void default_tracer(NIFFIOPParser, int level, const char *format, va_list args)
{
    char text[200];
    // vsnprintf cuts longer lines to 199 characters plus the terminator. The result is then passed
    // on as an argument of "%s", so a percent sign in it is not read as a format.
    std::vsnprintf(text, sizeof text, format, args);
    niff_trace(level, "%s", text);
}

// The attribute lets the compiler check the arguments against the format. With tracing off or no
// tracer set, nothing is formatted.
__attribute__((format(printf, 3, 4))) void trace(NIFFIOPParser parser, int level, const char *format, ...)
{
    if (!parser->isTracing || !parser->tracer)
        return;
    va_list args;
    va_start(args, format);
    parser->tracer(parser, level, format, args);
    va_end(args);
}

// Null means that the code was never registered. The table holds the record's address as an
// integer and knows nothing of its type, so Entry must be the type that install used for that
// table.
template <class Entry> Entry *lookup(RIFFIOPTable table, RIFFIOFOURCC code)
{
    RIFFIOFCCTableEntry e{code, 0, nullptr};
    if (!RIFFIOFCCTableLookup(table, &e))
        return nullptr;
    return reinterpret_cast<Entry *>(e.value);
}

// Enters a malloc'ed callback record; a second registration of a code
// replaces (and frees) the first.
template <class Entry>
RIFFIOSuccess install(RIFFIOPTable table, RIFFIOFOURCC code, const Entry &entry, const char *module, const char *kind,
                      const char *what)
{
    Code text(code);
    // Checked before allocating, so a bad code leaves the table as it was.
    if (!RIFFIOFOURCCIsValid(code)) {
        RIFFIOError(module, "Invalid FOURCC %s <%s>", what, text.text);
        return RIFFIO_FAIL;
    }
    auto *made = static_cast<Entry *>(std::malloc(sizeof(Entry)));
    if (!made) {
        RIFFIOError(module, "Failed to allocate %s callback entry, %s <%s>", kind, what, text.text);
        return RIFFIO_FAIL;
    }
    *made = entry;
    // Fetched before the new entry goes in, as afterwards the table no longer leads to the old
    // record.
    Entry *old = lookup<Entry>(table, code);
    // On failure only the new record is freed; the old one is not touched.
    if (!RIFFIOFCCTableMakeEntry(table, RIFFIOFCCTableEntry{code, reinterpret_cast<intptr_t>(made), nullptr})) {
        RIFFIOError(module, "Failed to install new %s callback entry, %s <%s>", kind, what, text.text);
        std::free(made);
        return RIFFIO_FAIL;
    }
    // Freed once the table points to its successor. On a first registration old is null and free
    // does nothing.
    std::free(old);
    return RIFFIO_OK;
}

// The child gets the parent's ctxChunk as its parent context and starts with a null ctxChunk of
// its own, so what a callback stores there is seen one level down but does not flow back up.
NIFFIOChunkContext child_context(const NIFFIOChunkContext *parent, RIFFIOChunk *child)
{
    return NIFFIOChunkContext{parent->nLevel + 1, parent->pnf, child, parent->ctxChunk, nullptr};
}

// A child whose stated size reaches past its parent's data would make the
// walk read the parent's neighbours as its own.
bool child_fits(const RIFFIOChunk *child, const RIFFIOChunk *parent, const char *module)
{
    // Ending exactly with the parent is allowed: in a parent ending at 100, a child may end at 100
    // but not at 101.
    if (RIFFIOChunkDataEndOffset(child) <= RIFFIOChunkDataEndOffset(parent))
        return true;
    RIFFIOError(module, "Chunk extends past its parent, id <%s>", Code(child->fccId).text);
    return false;
}

// The first steps of every chunk: its trace line and the check of its id.
bool chunk_id_valid(NIFFIOPParser parser, const NIFFIOChunkContext *ctx, const char *module, const Code &id)
{
    // Traced before the check, so a chunk with a bad id still shows up in the trace.
    trace(parser, ctx->nLevel, "%s", id.text);
    if (RIFFIOFOURCCIsValid(ctx->pchunk->fccId))
        return true;
    RIFFIOError(module, "Found invalid FOURCC, id <%s>", id.text);
    return false;
}

bool before_end(NIFFIOFile *nf, const RIFFIOChunk *chunk)
{
    // Compared in 64 bits, so large offsets do not wrap. The test is strict: a chunk without data
    // gives its loop no pass at all.
    return int64_t(NIFFIOTell(nf)) < RIFFIOChunkDataEndOffset(chunk);
}

} // namespace

// ---- parser object ----

NIFFIOPParser NIFFIOParserNew()
{
    // Value-initialised, so the callbacks not registered later are null, which the walk takes as
    // "nothing to call".
    auto *parser = new (std::nothrow) NIFFIOParser{};
    if (!parser)
        return nullptr;
    parser->name = "NIFFIOParser";
    parser->isTracing = 1;
    parser->tracer = default_tracer;
    parser->pfcctblLists = RIFFIOFCCTableNew();
    parser->pfcctblTaggedChunks = RIFFIOFCCTableNew();
    parser->pfcctblAtomicChunks = RIFFIOFCCTableNew();
    // Zeroed memory makes every slot an empty list.
    parser->ptcbtblTags = static_cast<NIFFIOPTCBTable>(std::calloc(1, sizeof(NIFFIOTCBTable)));
    // The allocations are checked together; NIFFIOParserDelete skips those that failed, so a
    // half-built parser can go the same way as a full one.
    if (!parser->pfcctblLists || !parser->pfcctblTaggedChunks || !parser->pfcctblAtomicChunks ||
        !parser->ptcbtblTags) {
        NIFFIOParserDelete(parser);
        return nullptr;
    }
    return parser;
}

void NIFFIOParserDelete(NIFFIOPParser parser)
{
    if (!parser)
        return;
    for (RIFFIOPTable table : {parser->pfcctblLists, parser->pfcctblTaggedChunks, parser->pfcctblAtomicChunks}) {
        if (table) {
            // The records go first, since the table holds the only pointers to them.
            RIFFIOFCCTableFreeEntries(table);
            RIFFIOFCCTableDelete(table);
        }
    }
    if (parser->ptcbtblTags) {
        for (NIFFIOTagEntry *slot : parser->ptcbtblTags->slots) {
            while (slot) {
                // Read before the free, as the link is gone with its entry.
                NIFFIOTagEntry *next = slot->next;
                std::free(slot);
                slot = next;
            }
        }
        std::free(parser->ptcbtblTags);
    }
    delete parser;
}

void NIFFIOParserSetTracing(NIFFIOPParser parser, int flag)
{
    assert(parser);
    parser->isTracing = flag ? 1 : 0;
}

int NIFFIOParserGetTracing(NIFFIOPParser parser)
{
    assert(parser);
    return parser->isTracing;
}

// ---- registration ----

RIFFIOSuccess NIFFIORegisterForm(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end)
{
    // No code is needed, since a file has one form. Null is accepted for either callback, and a
    // later call replaces both.
    assert(parser);
    parser->formStart = start;
    parser->formEnd = end;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIORegisterDefaultList(NIFFIOPParser parser, NIFFIOChunkCallback start, NIFFIOChunkCallback end)
{
    // These run only for list types without an entry of their own. A type registered with null
    // callbacks still counts as registered and thereby silences the defaults.
    assert(parser);
    parser->defaultListStart = start;
    parser->defaultListEnd = end;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIORegisterDefaultTaggedChunk(NIFFIOPParser parser, NIFFIOChunkCallback start,
                                               NIFFIOChunkCallback end)
{
    assert(parser);
    parser->defaultTaggedChunkStart = start;
    parser->defaultTaggedChunkEnd = end;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIORegisterDefaultAtomicChunk(NIFFIOPParser parser, NIFFIOChunkCallback callback)
{
    assert(parser);
    parser->defaultAtomicChunk = callback;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIORegisterDefaultTag(NIFFIOPParser parser, NIFFIOTagCallback callback)
{
    // Runs for a tag when no registered entry matches both its id and the chunk around it.
    assert(parser);
    parser->defaultTag = callback;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIORegisterList(NIFFIOPParser parser, RIFFIOFOURCC type, NIFFIOChunkCallback start,
                                 NIFFIOChunkCallback end)
{
    assert(parser);
    return install(parser->pfcctblLists, type, ListEntry{start, end}, "NIFFIORegisterList", "list", "type");
}

RIFFIOSuccess NIFFIORegisterAtomicChunk(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOChunkCallback callback)
{
    assert(parser);
    return install(parser->pfcctblAtomicChunks, id, AtomicChunkEntry{callback}, "NIFFIORegisterAtomicChunk",
                   "chunk", "id");
}

// A null reader marks the entry as raw. The thunk is required even when both callbacks are null,
// and module only names the caller in error messages.
RIFFIOSuccess NIFFIOPRegisterTaggedChunkWith(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOReader reader,
                                             NIFFIOAnyCallback start, NIFFIOAnyCallback end, NIFFIOChunkThunk call,
                                             const char *module)
{
    assert(parser && call);
    return install(parser->pfcctblTaggedChunks, id, TaggedChunkEntry{reader, start, end, call}, module, "chunk", "id");
}

RIFFIOSuccess NIFFIOPRegisterTaggedCookedChunk(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOReader reader,
                                               NIFFIOCookedChunkCallback start, NIFFIOCookedChunkCallback end)
{
    // Without a reader the entry would be taken for a raw one, and the cooked callbacks would be
    // handed a null record.
    assert(reader);
    return NIFFIOPRegisterTaggedChunkWith(parser, id, reader, reinterpret_cast<NIFFIOAnyCallback>(start),
                                          reinterpret_cast<NIFFIOAnyCallback>(end), call_cooked_chunk,
                                          "NIFFIOPRegisterTaggedCookedChunk");
}

RIFFIOSuccess NIFFIOPRegisterTaggedRawChunk(NIFFIOPParser parser, RIFFIOFOURCC id, NIFFIOChunkCallback start,
                                            NIFFIOChunkCallback end)
{
    return NIFFIOPRegisterTaggedChunkWith(parser, id, nullptr, reinterpret_cast<NIFFIOAnyCallback>(start),
                                          reinterpret_cast<NIFFIOAnyCallback>(end), call_raw_chunk,
                                          "NIFFIOPRegisterTaggedRawChunk");
}

// Unlike the chunk tables, a tag id can hold several entries, one after another, each with its own
// chunk filter; a second registration adds to the list and replaces nothing.
RIFFIOSuccess NIFFIOPRegisterTagWith(NIFFIOPParser parser, BYTE tagid, RIFFIOFOURCC chunkFilter,
                                     NIFFIOReader reader, NIFFIOAnyCallback callback, NIFFIOTagThunk call)
{
    assert(parser && callback && call);
    auto *made = static_cast<NIFFIOTagEntry *>(std::malloc(sizeof(NIFFIOTagEntry)));
    if (!made) {
        RIFFIOError("NIFFIOPTCBTableMakeEntry", "Couldn't allocate new list item");
        return RIFFIO_FAIL;
    }
    *made = NIFFIOTagEntry{chunkFilter, reader, callback, call, nullptr};
    // Appended at the tail, and NIFFIOParseTag takes the first match, so the earlier registration
    // wins: a wildcard entered before a specific filter for the same tag hides it.
    NIFFIOTagEntry **link = &parser->ptcbtblTags->slots[tagid];
    while (*link)
        link = &(*link)->next;
    *link = made;
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIOPRegisterCookedTag(NIFFIOPParser parser, BYTE tagid, RIFFIOFOURCC chunkFilter,
                                       NIFFIOReader reader, NIFFIOCookedTagCallback callback)
{
    assert(reader);
    return NIFFIOPRegisterTagWith(parser, tagid, chunkFilter, reader, reinterpret_cast<NIFFIOAnyCallback>(callback),
                                  call_cooked_tag);
}

RIFFIOSuccess NIFFIOPRegisterRawTag(NIFFIOPParser parser, BYTE tagid, RIFFIOFOURCC chunkFilter,
                                    NIFFIOTagCallback callback)
{
    return NIFFIOPRegisterTagWith(parser, tagid, chunkFilter, nullptr, reinterpret_cast<NIFFIOAnyCallback>(callback),
                                  call_raw_tag);
}

// ---- the walk ----

RIFFIOSuccess NIFFIOParseFile(NIFFIOPParser parser, NIFFIOFile *nf, NIFFIOUserContext ctxUser,
                              NIFFIOUserContext *pctxReturn)
{
    assert(parser && nf);
    const char *module = "NIFFIOParseFile";
    RIFFIOChunk form{};
    if (!NIFFIOChunkDescend(nf, &form)) {
        RIFFIOError(module, "Failed to descend into form");
        return RIFFIO_FAIL;
    }
    if (form.fccId != RIFFIO_FOURCC_RIFX) {
        RIFFIOError(module, "Expected form id <RIFX>, got <%s>", Code(form.fccId).text);
        return RIFFIO_FAIL;
    }
    if (form.fccType != niffformNiff) {
        RIFFIOError(module, "Expected form type <NIFF>, got <%s>", Code(form.fccType).text);
        return RIFFIO_FAIL;
    }
    // The form is level 0. The caller's context takes the parent's place, and the form's own
    // starts out null for the start callback to fill.
    NIFFIOChunkContext ctx{0, nf, &form, ctxUser, nullptr};
    RIFFIOSuccess result = NIFFIOParseForm(parser, &ctx);
    // Handed back even when parsing failed, so the caller can still get at whatever the callbacks
    // had built by then.
    if (pctxReturn)
        *pctxReturn = ctx.ctxChunk;
    // Done after a failed parse as well; a failure here overrides the parse result.
    if (!NIFFIOChunkAscend(nf, &form)) {
        RIFFIOError(module, "Failed to advance past NIFF form");
        return RIFFIO_FAIL;
    }
    return result;
}

RIFFIOSuccess NIFFIOParseForm(NIFFIOPParser parser, NIFFIOChunkContext *ctx)
{
    const char *module = "NIFFIOParseForm";
    NIFFIOFile *nf = ctx->pnf;
    RIFFIOSuccess result = RIFFIO_OK;
    RIFFIOOffset at = NIFFIOTell(nf);
    trace(parser, ctx->nLevel, "%s (%lu..%llu)", Code(ctx->pchunk->fccType).text, (unsigned long)at,
          (unsigned long long)(int64_t(at) + ctx->pchunk->sizeData));
    // A failed start ends the form at once, without its end callback.
    if (parser->formStart && !parser->formStart(ctx)) {
        RIFFIOError(module, "Form start callback failed");
        return RIFFIO_FAIL;
    }
    // Two kinds of trouble are told apart below: a failure inside a child is remembered in result
    // and the walk goes on with the next one, while a child that cannot be entered, placed or left
    // ends the loop.
    while (before_end(nf, ctx->pchunk)) {
        RIFFIOChunk child{};
        if (!NIFFIOChunkDescend(nf, &child)) {
            RIFFIOError(module, "Failed to descend into form item chunk");
            result = RIFFIO_FAIL;
            break;
        }
        if (!child_fits(&child, ctx->pchunk, module)) {
            result = RIFFIO_FAIL;
            break;
        }
        // A named chunk that is no list is skipped by the ascend below, but the form still counts
        // as failed.
        if (!RIFFIOChunkIsList(&child)) {
            RIFFIOError(module, "Form sub-chunk not a list");
            result = RIFFIO_FAIL;
            // A chunk that is not even named is no chunk: what follows is
            // not a form's items (a file of zeros would be walked eight
            // bytes at a time).
            if (!RIFFIOFOURCCIsValid(child.fccId))
                break;
        } else if (!RIFFIOFOURCCIsValid(child.fccType)) {
            RIFFIOError(module, "Found invalid list type FOURCC, type <%s>", Code(child.fccType).text);
            result = RIFFIO_FAIL;
            break;
        } else {
            NIFFIOChunkContext sub = child_context(ctx, &child);
            if (!NIFFIOParseList(parser, &sub))
                result = RIFFIO_FAIL;
        }
        // Moves on by the child's stated size, so it does not matter how much of the data the
        // callbacks have read.
        if (!NIFFIOChunkAscend(nf, &child)) {
            RIFFIOError(module, "Failed to advance past form item chunk");
            result = RIFFIO_FAIL;
            break;
        }
    }
    // Called after a failed walk too, so whatever the start callback set up can be finished here.
    if (parser->formEnd && !parser->formEnd(ctx)) {
        RIFFIOError(module, "Form end callback failed");
        return RIFFIO_FAIL;
    }
    return result;
}

RIFFIOSuccess NIFFIOParseList(NIFFIOPParser parser, NIFFIOChunkContext *ctx)
{
    const char *module = "NIFFIOParseList";
    NIFFIOFile *nf = ctx->pnf;
    Code type(ctx->pchunk->fccType);
    RIFFIOSuccess result = RIFFIO_OK;
    RIFFIOOffset at = NIFFIOTell(nf);
    trace(parser, ctx->nLevel, "%s (%lu..%llu)", type.text, (unsigned long)at,
          (unsigned long long)(int64_t(at) + ctx->pchunk->sizeData));
    // Checked before any callback and before the recursion, which bounds the stack whatever the
    // file holds. The form's direct lists are level 1, so a list at exactly NIFFIO_MAX_LIST_DEPTH
    // is still accepted.
    if (ctx->nLevel > NIFFIO_MAX_LIST_DEPTH) {
        RIFFIOError(module, "Lists nested too deeply, type <%s>", type.text);
        return RIFFIO_FAIL;
    }
    // An entry replaces the default pair as a whole: if its start is null, the default start is
    // not called in its stead.
    const ListEntry *entry = lookup<ListEntry>(parser->pfcctblLists, ctx->pchunk->fccType);
    if (entry) {
        if (entry->start && !entry->start(ctx)) {
            RIFFIOError(module, "List start callback failed");
            return RIFFIO_FAIL;
        }
    } else if (parser->defaultListStart && !parser->defaultListStart(ctx)) {
        RIFFIOError(module, "Default list start callback failed");
        return RIFFIO_FAIL;
    }
    while (before_end(nf, ctx->pchunk)) {
        RIFFIOChunk child{};
        if (!NIFFIOChunkDescend(nf, &child)) {
            RIFFIOError(module, "Failed to descend into list item chunk, type <%s>", type.text);
            result = RIFFIO_FAIL;
            break;
        }
        if (!child_fits(&child, ctx->pchunk, module)) {
            result = RIFFIO_FAIL;
            break;
        }
        NIFFIOChunkContext sub = child_context(ctx, &child);
        RIFFIOSuccess step;
        if (RIFFIOChunkIsList(&child)) {
            if (!RIFFIOFOURCCIsValid(child.fccType)) {
                RIFFIOError(module, "Found invalid list type FOURCC, type <%s>", Code(child.fccType).text);
                result = RIFFIO_FAIL;
                break;
            }
            step = NIFFIOParseList(parser, &sub);
        } else {
            if (!RIFFIOFOURCCIsValid(child.fccId)) {
                RIFFIOError(module, "Found invalid FOURCC, id <%s>", Code(child.fccId).text);
                result = RIFFIO_FAIL;
                break;
            }
            // User chunks are picked out first, as they go neither through the tables nor through
            // the length table.
            if (child.fccId == niffckidUserDefined)
                step = NIFFIOParseUserChunk(parser, &sub);
            else if (nf->pclt && !NIFFIOCLTIsAtomic(nf->pclt, child.fccId))
                step = NIFFIOParseTaggedChunk(parser, &sub);
            else
                step = NIFFIOParseAtomicChunk(parser, &sub);
        }
        // A child that failed does not stop its siblings; they are still parsed and reported, and
        // the list returns the failure at the end.
        if (!step)
            result = RIFFIO_FAIL;
        if (!NIFFIOChunkAscend(nf, &child)) {
            RIFFIOError(module, "Failed to move past list item chunk, type <%s>", type.text);
            result = RIFFIO_FAIL;
            break;
        }
    }
    // Reached after a broken-off walk as well, so each start callback that succeeded gets its
    // matching end.
    if (entry) {
        if (entry->end && !entry->end(ctx)) {
            RIFFIOError(module, "List end callback failed");
            return RIFFIO_FAIL;
        }
    } else if (parser->defaultListEnd && !parser->defaultListEnd(ctx)) {
        RIFFIOError(module, "Default list end callback failed");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOChunkAscend(nf, ctx->pchunk)) {
        RIFFIOError(module, "Failed to move past list type <%s>", type.text);
        return RIFFIO_FAIL;
    }
    return result;
}

RIFFIOSuccess NIFFIOParseTaggedChunk(NIFFIOPParser parser, NIFFIOChunkContext *ctx)
{
    const char *module = "NIFFIOParseTaggedChunk";
    NIFFIOFile *nf = ctx->pnf;
    RIFFIOChunk *chunk = ctx->pchunk;
    Code id(chunk->fccId);
    if (!chunk_id_valid(parser, ctx, module, id))
        return RIFFIO_FAIL;
    const TaggedChunkEntry *entry = lookup<TaggedChunkEntry>(parser->pfcctblTaggedChunks, chunk->fccId);
    // One buffer serves all tagged chunks. It holds through the whole tag walk, because tags are
    // read into tagBuffer, but the next cooked chunk overwrites it, so a callback that needs the
    // record later must copy it.
    void *record = parser->chunkBuffer;
    if (entry && entry->reader) {
        // Read before the start callback, which receives the filled record. If reading fails,
        // neither callback is called.
        if (!entry->reader(nf, record)) {
            RIFFIOError(module, "Failed to read chunk structure");
            return RIFFIO_FAIL;
        }
        if (entry->start && !entry->call(entry->start, ctx, record)) {
            RIFFIOError(module, "Cooked chunk start callback failed");
            return RIFFIO_FAIL;
        }
    } else if (entry) {
        if (entry->start && !entry->call(entry->start, ctx, nullptr)) {
            RIFFIOError(module, "Raw chunk start callback failed");
            return RIFFIO_FAIL;
        }
    } else if (parser->defaultTaggedChunkStart && !parser->defaultTaggedChunkStart(ctx)) {
        RIFFIOError(module, "Default chunk start callback failed");
        return RIFFIO_FAIL;
    }

    RIFFIOSuccess result = RIFFIO_OK;
    // Goes to the tags by position, whether or not a reader or a raw start callback has read the
    // data in front of them. If the seek fails, the tags are skipped but the end callback still
    // runs.
    if (!NIFFIOSeekChunkTags(nf, chunk)) {
        result = RIFFIO_FAIL;
    } else {
        while (before_end(nf, chunk)) {
            NIFFIOTag tag{};
            if (!NIFFIOTagDescend(nf, &tag)) {
                RIFFIOError(module, "Failed to descend into chunk tag, id <%s>", id.text);
                result = RIFFIO_FAIL;
                break;
            }
            // Summed in 64 bits so that a huge size cannot wrap. In a chunk ending at 100, a tag
            // with its data at 96 may be 4 bytes long, not 5.
            if (int64_t(tag.offsetData) + tag.size > RIFFIOChunkDataEndOffset(chunk)) {
                RIFFIOError(module, "Tag extends past its chunk, id <%s>", id.text);
                result = RIFFIO_FAIL;
                break;
            }
            // A tag has no context of its own and is given its chunk's, so tag callbacks can add
            // to what the chunk's start callback stored there.
            NIFFIOTagContext tctx{ctx->nLevel + 1, nf, &tag, chunk, ctx->ctxChunk};
            RIFFIOSuccess step = tag.tagid == nifftagUserDefined ? NIFFIOParseUserTag(parser, &tctx)
                                                                 : NIFFIOParseTag(parser, &tctx);
            if (!step)
                result = RIFFIO_FAIL;
            // Skips whatever the callback left unread, so the next descend starts at a tag.
            if (!NIFFIOTagAscend(nf, &tag)) {
                RIFFIOError(module, "Failed to move past chunk tag, id <%s>", id.text);
                result = RIFFIO_FAIL;
                break;
            }
        }
    }

    if (entry && entry->reader) {
        // The same record that the start callback got, including any changes made to it since.
        if (entry->end && !entry->call(entry->end, ctx, record)) {
            RIFFIOError(module, "Cooked chunk end callback failed");
            return RIFFIO_FAIL;
        }
    } else if (entry) {
        if (entry->end && !entry->call(entry->end, ctx, nullptr)) {
            RIFFIOError(module, "Raw chunk end callback failed");
            return RIFFIO_FAIL;
        }
    } else if (parser->defaultTaggedChunkEnd && !parser->defaultTaggedChunkEnd(ctx)) {
        RIFFIOError(module, "Default chunk end callback failed");
        return RIFFIO_FAIL;
    }
    if (!NIFFIOChunkAscend(nf, chunk)) {
        RIFFIOError(module, "Failed to move past chunk id <%s>", id.text);
        return RIFFIO_FAIL;
    }
    return result;
}

RIFFIOSuccess NIFFIOParseAtomicChunk(NIFFIOPParser parser, NIFFIOChunkContext *ctx)
{
    const char *module = "NIFFIOParseAtomicChunk";
    NIFFIOFile *nf = ctx->pnf;
    RIFFIOChunk *chunk = ctx->pchunk;
    Code id(chunk->fccId);
    if (!chunk_id_valid(parser, ctx, module, id))
        return RIFFIO_FAIL;
    const AtomicChunkEntry *entry = lookup<AtomicChunkEntry>(parser->pfcctblAtomicChunks, chunk->fccId);
    if (entry) {
        // A registered null callback means that the chunk is deliberately ignored; the default is
        // not tried.
        if (entry->callback && !entry->callback(ctx)) {
            RIFFIOError(module, "Chunk callback failed");
            return RIFFIO_FAIL;
        }
    } else if (parser->defaultAtomicChunk && !parser->defaultAtomicChunk(ctx)) {
        RIFFIOError(module, "Default chunk callback failed");
        return RIFFIO_FAIL;
    }
    // Loading the table changes the walk: while pclt is null, NIFFIOParseList treats every chunk
    // except user chunks as atomic, and from here on it asks the table. Only the first table in a
    // file is read.
    if (chunk->fccId == niffckidChnkLenTable && !nf->pclt && !NIFFIOFileReadCLT(nf, chunk)) {
        RIFFIOError(module, "Failed to read chunk length table");
        return RIFFIO_FAIL;
    }
    // Unlike the list and tagged walks, this one leaves moving past the chunk to NIFFIOParseList.
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIOParseUserChunk(NIFFIOPParser parser, NIFFIOChunkContext *ctx)
{
    SHORT user;
    // Only the user id at the start of the data is read, and only for the trace. No callback is
    // called, and the rest is skipped when the list moves on.
    if (!NIFFIOChunkSeekData(ctx->pnf, ctx->pchunk) || !NIFFIOReadSHORT(ctx->pnf, &user)) {
        RIFFIOError("NIFFIOParseUserChunk", "Failed to read user id");
        return RIFFIO_FAIL;
    }
    trace(parser, ctx->nLevel, "userchunk%hd", user);
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIOParseTag(NIFFIOPParser parser, NIFFIOTagContext *ctx)
{
    const char *module = "NIFFIOParseTag";
    trace(parser, -1, " %s", NIFFIOTagName(ctx->ptag->tagid));
    const NIFFIOTagEntry *entry = parser->ptcbtblTags->slots[ctx->ptag->tagid];
    // The first entry whose filter names the enclosing chunk, or is the wildcard, ends the search;
    // if none does, entry is null and the default gets the tag.
    for (; entry; entry = entry->next)
        if (entry->fccChunkFilter == ctx->pchunkParent->fccId || entry->fccChunkFilter == NIFFIO_FOURCC_WILDCARD)
            break;
    if (entry && entry->reader) {
        // Shared by all cooked tags and overwritten by the next one, so the data is good only
        // during the callback.
        void *data = parser->tagBuffer;
        if (!entry->reader(ctx->pnf, data)) {
            RIFFIOError(module, "Failed to read tag structure");
            return RIFFIO_FAIL;
        }
        if (entry->callback) {
            if (!entry->call(entry->callback, ctx, data)) {
                RIFFIOError(module, "Cooked tag callback failed");
                return RIFFIO_FAIL;
            }
            // A registered callback has dealt with the tag, so the default is not called as well.
            return RIFFIO_OK;
        }
    } else if (entry && entry->callback) {
        if (!entry->call(entry->callback, ctx, nullptr)) {
            RIFFIOError(module, "Raw tag callback failed");
            return RIFFIO_FAIL;
        }
        return RIFFIO_OK;
    }
    if (parser->defaultTag && !parser->defaultTag(ctx)) {
        RIFFIOError(module, "Default tag callback failed");
        return RIFFIO_FAIL;
    }
    return RIFFIO_OK;
}

RIFFIOSuccess NIFFIOParseUserTag(NIFFIOPParser parser, NIFFIOTagContext *ctx)
{
    SHORT user;
    // Reads from where NIFFIOTagDescend left the file, without a seek of its own, so nothing may
    // move the position in between.
    if (!NIFFIOReadSHORT(ctx->pnf, &user)) {
        RIFFIOError("NIFFIOParseTag", "Failed to read user id");
        return RIFFIO_FAIL;
    }
    trace(parser, -1, " usertag%hd", user);
    return RIFFIO_OK;
}
